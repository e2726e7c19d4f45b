#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer with the address and
# undefined-behaviour sanitizers) in a build folder of their own and runs them.
#
#   scripts/fuzz.sh                     every target for 10 minutes
#   scripts/fuzz.sh DataAsset           one target
#   scripts/fuzz.sh --seconds 60 --runs 100000 --fresh SceneDocument
#   scripts/fuzz.sh --build-only
#
# Options: --build-dir DIR (default build-fuzz), --seconds S (per target),
# --runs N (per target; default unbounded), --fresh (start from the seeds
# alone), --build-only, --no-build. New inputs the fuzzer keeps go to
# DIR/corpus/TARGET; a crash is written to DIR/artifacts/ and ends the run
# non-zero. Add each crash to fuzz/corpus/TARGET once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-fuzz
seconds=600
runs=-1
fresh=0
build=1
run=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) dir="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --fresh) fresh=1; shift ;;
    --build-only) run=0; shift ;;
    --no-build) build=0; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(SceneDocument DataAsset SaveDocument InputScript RichText Model SoundFile SpriteBorder PreferenceFile)

if [ $build -eq 1 ]; then
  cxx=$(command -v clang++-14 || command -v clang++ || true)
  if [ -z "$cxx" ]; then
    echo "fuzz.sh: clang++ is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  fi
  flags=(-DCMAKE_CXX_COMPILER="$cxx")
  if command -v ccache >/dev/null 2>&1; then
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}" CCACHE_NOHASHDIR=1
  fi
  cmake -S fuzz -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "${MINER_JOBS:-$(nproc)}"
fi
[ $run -eq 1 ] || exit 0

# Seeds: the hand-written inputs and past crashes, and the shipped content.
seeds() {
  case "$1" in
    SceneDocument) echo "fuzz/corpus/SceneDocument assets/scenes assets/templates" ;;
    DataAsset) echo "fuzz/corpus/DataAsset assets/resources" ;;
    SaveDocument) echo "fuzz/corpus/SaveDocument" ;;
    InputScript) echo "fuzz/corpus/InputScript" ;;
    RichText) echo "fuzz/corpus/RichText" ;;
    Model) echo "fuzz/corpus/Model assets/models" ;;
    SoundFile) echo "fuzz/corpus/SoundFile assets/sounds" ;;
    SpriteBorder) echo "fuzz/corpus/SpriteBorder" ;;
    PreferenceFile) echo "fuzz/corpus/PreferenceFile" ;;
    *) echo "fuzz.sh: no target named $1" >&2; return 1 ;;
  esac
}
dict() {
  case "$1" in
    InputScript) echo fuzz/input-script.dict ;;
    RichText) echo fuzz/rich-text.dict ;;
    SoundFile) echo fuzz/sound.dict ;;
    *) echo fuzz/json.dict ;;
  esac
}

mkdir -p "$dir/artifacts"
for t in "${targets[@]}"; do
  work="$dir/corpus/$t"
  [ $fresh -eq 1 ] && rm -rf "$work"
  mkdir -p "$work"
  # The sound library's own leaks on damaged files are not counted (see the file).
  leaks=""
  [ "$t" = SoundFile ] && leaks="suppressions=$(pwd)/fuzz/sound-leaks.supp"
  # shellcheck disable=SC2046
  LSAN_OPTIONS="${LSAN_OPTIONS:-}${LSAN_OPTIONS:+:}$leaks" "$dir/fuzz_$t" -runs="$runs" -max_total_time="$seconds" -dict="$(dict "$t")" -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$t-" "$work" $(seeds "$t")
done
