#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite.
#   scripts/test.sh              normal build
#   scripts/test.sh --sanitize   address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  export ASAN_OPTIONS="${ASAN_OPTIONS:-handle_segv=0:detect_leaks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
scripts/build.sh "$@"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
