#!/usr/bin/env bash
# Sets everything up, builds and starts the game. Extra arguments go to the game
# (see `build/app/miner --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh --target miner
exec build/app/miner "$@"
