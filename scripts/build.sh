#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DMINER_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags+=(-DMINER_SANITIZE=ON -DMINER_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  shift
fi

# A compiler cache, where the machine has one, makes rebuilds of other trees cheap.
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}" CCACHE_NOHASHDIR=1
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
# MINER_JOBS bounds the compile jobs when several builds share one machine.
cmake --build "$dir" -j "${MINER_JOBS:-$(nproc)}" "$@"
