#!/usr/bin/env bash
# Builds the browser page with Debian's Emscripten and prints its path:
#   build/web/quorvell.html, one file that works opened from disk.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian keeps the node modules Emscripten's tools use (acorn) where node does not look.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build=build/web
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S web -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "${QUORVELL_WEB_JOBS:-2}" >&2
echo "$(pwd)/$build/quorvell.html"
