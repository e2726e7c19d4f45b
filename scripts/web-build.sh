#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten into build-web/,
# and gathers what a web server needs into build-web/site/ (the page, its
# JavaScript and WebAssembly, and the packed content).
#   scripts/web-build.sh          release build
#   MINER_WEB_CACHE=DIR           where the libraries are built and kept
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in emcc emcmake node; do
  command -v "$tool" >/dev/null || { echo "web-build: $tool is missing (scripts/setup.sh --web installs it)" >&2; exit 1; }
done
prefix=$(scripts/web-deps.sh | tail -1)

# Links at -O2 run the toolchain's JavaScript optimiser, which needs acorn
# from Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DMINER_WEB_PREFIX="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DMINER_WERROR=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" >/dev/null
cmake --build build-web -j "${MINER_JOBS:-$(nproc)}" --target miner

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp build-web/app/miner.html "$site/index.html"
cp build-web/app/miner.js build-web/app/miner.wasm build-web/app/miner.data "$site/"
echo "web-build: $site is ready ($(du -sh "$site" | cut -f1)); scripts/web-serve.sh serves it"
