#!/usr/bin/env bash
# Regenerates demo/demo.w3x from demo/demo.j: the script stored as "war3map.j", zlib
# compressed, behind a map header, written by the fixture tool (which uses the
# system's StormLib as an independent writer of the archive format).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target quorvell-fixture
rm -f demo/demo.w3x
build/release/tools/fixture/quorvell-fixture demo/demo.w3x --map-header --compress zlib 'war3map.j=demo/demo.j'
echo "wrote demo/demo.w3x ($(stat -c %s demo/demo.w3x) bytes)"
