#!/usr/bin/env bash
# Installs what the build, the game and the tests need, from Debian's packages.
# Safe to run again: packages already present are not fetched twice.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libstb-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libsndfile1-dev libsqlite3-dev libpcre2-dev libglm-dev nlohmann-json3-dev
  libfmt-dev libcli11-dev fonts-dejavu-core libfreetype-dev libtinygltf-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  default-jdk-headless
  xvfb xauth xdotool imagemagick sox ccache
  valgrind clang-14 libclang-rt-14-dev
)
# The browser build and its test: Debian's emscripten (the libraries it lacks
# are built from Debian's source packages by scripts/web-deps.sh), Chromium
# to play it headless, and a WebSocket client for node where node has none.
# MINER_SKIP_WEB=1 leaves them out.
if [ "${MINER_SKIP_WEB:-0}" != "1" ]; then
  PACKAGES+=(emscripten nodejs node-ws chromium dpkg-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
