#!/usr/bin/env bash
# check-function-size.sh NATIVE_BUILD [WIN32_BUILD]: no function of the product is longer
# than 100 lines (clang-tidy's readability-function-size, over each build's compile
# database). Portable sources are read in the native build, Windows sources (win/, app/,
# *_win.cpp) in the MinGW one when it is given. Exit status 1 names each long function.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$1 win32=${2:-}
config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 100}]}'
tidy() { clang-tidy --quiet -checks='-*,readability-function-size' -config="$config" "$@" 2>/dev/null; }

mapfile -t product < <(git ls-files 'base/*.cpp' 'win/*.cpp' 'storm/*.cpp' 'map/*.cpp' 'scan/*.cpp' \
  'deep/*.cpp' 'tools/*.cpp' 'app/*.cpp')
portable=() windows=()
for f in "${product[@]}"; do
  case $f in
    win/* | app/* | *_win.cpp) windows+=("$f") ;;
    *) portable+=("$f") ;;
  esac
done

report=$(mktemp)
trap 'rm -f "$report"' EXIT
tidy -p "$native" "${portable[@]}" >>"$report" || true
if [ -n "$win32" ] && [ ${#windows[@]} -gt 0 ]; then
  gcc_include=/usr/lib/gcc/i686-w64-mingw32/$(ls /usr/lib/gcc/i686-w64-mingw32 | grep posix | head -1)/include/c++
  tidy -p "$win32" --extra-arg=--target=i686-w64-mingw32 --extra-arg="-isystem$gcc_include" \
    --extra-arg="-isystem$gcc_include/i686-w64-mingw32" --extra-arg=-isystem/usr/i686-w64-mingw32/include \
    "${windows[@]}" >>"$report" || true
fi
if grep -E 'readability-function-size|error:' "$report"; then
  echo "function size: the functions above are over 100 lines (or did not parse)"
  exit 1
fi
echo "function size: ${#portable[@]} portable and $([ -n "$win32" ] && echo ${#windows[@]} || echo 0) Windows sources, no function over 100 lines"
