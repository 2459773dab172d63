#!/usr/bin/env bash
# Builds the Windows program and writes the release zip:
#   build/dist/quorvell-<version>.zip holding quorvell.exe, quorvell-scan.exe, our Storm.dll,
#   the browser page quorvell.html and README.txt.
# The binaries are checked first: they may import only DLLs that every Windows has.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/win32 # the win32 preset's folder
out=build/dist
version=$(sed -n 's/^project(Quorvell VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
  echo "dist: no version in CMakeLists.txt" >&2
  exit 1
fi

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target quorvell quorvell-scan storm_dll

exe=$build/app/quorvell.exe
scanner=$build/tools/quorvell-scan.exe
dll=$build/storm/Storm.dll
tests/app/imports-test.sh i686-w64-mingw32-objdump "$exe" "$scanner" "$dll"
page=$(scripts/web.sh)

name=quorvell-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$exe" "$scanner" "$dll" "$page" "$stage/$name/"
# Without their symbols: the users need none (the exports go by ordinal and stay).
i686-w64-mingw32-strip --strip-unneeded "$stage/$name/quorvell.exe" "$stage/$name/quorvell-scan.exe" \
  "$stage/$name/Storm.dll"
# Windows line ends and a UTF-8 mark, for the people who open it in Notepad.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' dist/README.txt; } >"$stage/$name/README.txt"

mkdir -p "$out"
zip_file=$(pwd)/$out/$name.zip
rm -f "$zip_file"
(cd "$stage" && zip -q -X -r "$zip_file" "$name")
echo "dist: $out/$name.zip"
unzip -l "$zip_file"
