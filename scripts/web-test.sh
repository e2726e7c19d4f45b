#!/usr/bin/env bash
# Builds the game for the browser and plays it in headless Chromium
# (tests/web/browser-test.mjs). Run by the test suite; MINER_SKIP_WEB=1 skips
# it (exit 77, which the suite reports as skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${MINER_SKIP_WEB:-0}" = "1" ]; then
  echo "web: skipped (MINER_SKIP_WEB=1)"
  exit 77
fi
out="${1:-build/web-test}"
scripts/web-build.sh
# Node 20 has a WebSocket client behind a flag; others use their own or node-ws.
flags=()
node --experimental-websocket -e 0 >/dev/null 2>&1 && flags+=(--experimental-websocket)
node "${flags[@]}" tests/web/browser-test.mjs build-web/site "$out"
