#!/usr/bin/env bash
# Builds the browser page with Debian's Emscripten and prints its path:
#   build/web/quorvell.html, one file that works opened from disk.
# The build's own output goes to standard error; standard output is the path alone.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null; then
  echo "web: Emscripten is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
# Debian keeps the node modules Emscripten's tools use (acorn) where node does not look.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build=build/web
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S web -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" -j "$(nproc)" >&2
echo "$(pwd)/$build/quorvell.html"
