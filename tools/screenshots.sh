#!/usr/bin/env bash
# Pictures of the real game for docs/screenshots, made by headless runs:
# the tutorial's input file for the first steps, the bot for the climb.
# With 4x MSAA, which the game leaves out on a software renderer.
#   tools/screenshots.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out=docs/screenshots
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"
"$build/app/miner" --headless --msaa 4 --seconds 28 --data-dir "$data/tutorial" --input tests/app/data/tutorial.txt \
  --screenshot 0.45:"$out/start.png" --screenshot 0.95:"$out/tutorial.png" --screenshot 4:"$out/mining.png" \
  --screenshot 15.5:"$out/cart.png" --screenshot 27.5:"$out/shop.png" >/dev/null
"$build/app/miner" --headless --msaa 4 --autoplay --seconds 891 --data-dir "$data/bot" \
  --screenshot 20:"$out/stack-full.png" --screenshot 96:"$out/win.png" --screenshot 890:"$out/diamond.png" >/dev/null
ls "$out"
