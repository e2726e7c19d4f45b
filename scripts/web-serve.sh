#!/usr/bin/env bash
# Serves the browser build (build-web/site, made by scripts/web-build.sh) on
# this machine for a person to try: open the address it prints.
#   scripts/web-serve.sh [PORT]      (default 8080; loopback only)
#   MINER_WEB_HOST=0.0.0.0 scripts/web-serve.sh   to reach it from a phone on the same network
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
[ -f "$site/index.html" ] || { echo "web-serve: no $site yet; run scripts/web-build.sh first" >&2; exit 1; }
exec node tests/web/serve.mjs "$site" "${1:-8080}" "${MINER_WEB_HOST:-127.0.0.1}"
