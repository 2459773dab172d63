#!/usr/bin/env bash
# Sets everything up and runs every test: the format check, the native build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the release build, the browser page
# in headless Chromium, a short fuzz run, the Windows build under Wine, and the function
# size check. Builds come from
# CMakePresets.json.
#   QUORVELL_FUZZ_SECONDS   seconds per fuzz target (default 20)
#   QUORVELL_SKIP_WINE=1    leave out the Windows build (quicker local runs)
#
# Every stage runs whatever happened before it. A stage that fails, in its build or its
# tests, is named in the summary, and the script then ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
summary=()
status=0

# note_failure NAME WHAT: a failed stage, for the summary.
note_failure() {
  summary+=("$1: $2 FAILED")
  status=1
}

# build_preset NAME PRESET: configure and build one preset; false when either fails.
build_preset() {
  local name=$1 preset=$2
  if ! cmake --preset "$preset" >/dev/null; then
    note_failure "$name" "configure"
    return 1
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    note_failure "$name" "build"
    return 1
  fi
}

# run_ctest NAME CTEST-ARGS...: one ctest run, its count in the summary.
run_ctest() {
  local name=$1 log rc line
  shift
  log=$(mktemp)
  set +e
  ctest "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1 || true)
  rm -f "$log"
  if [ "$rc" -ne 0 ]; then
    summary+=("$name: ${line:-no test summary} FAILED")
    status=1
  else
    summary+=("$name: ${line:-no test summary}")
  fi
}

# test_preset NAME PRESET [CTEST-ARGS...]: ctest on one preset.
test_preset() {
  local name=$1 preset=$2
  shift 2
  run_ctest "$name" --preset "$preset" "$@"
}

echo "== format (clang-format)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if clang-format --dry-run -Werror "${sources[@]}"; then
  summary+=("format: ${#sources[@]} files as .clang-format writes them")
else
  note_failure format "clang-format check (run: clang-format -i FILE...)"
fi

echo "== native build (ASan + UBSan)"
if build_preset native asan; then
  test_preset native asan -j "$jobs"
fi

echo "== native release build (the scanner, tools, benchmarks)"
release_built=""
if build_preset release release; then
  summary+=("release: built")
  release_built=1
fi

echo "== browser page (WebAssembly, headless Chromium)"
if ! scripts/web.sh; then
  note_failure web "build (scripts/web.sh)"
elif [ -z "$release_built" ]; then
  note_failure web "tests (they compare with the release build's quorvell-scan)"
else
  run_ctest web --test-dir build/web --output-on-failure -j "$jobs"
fi

echo "== fuzz targets (clang, libFuzzer)"
if build_preset fuzz fuzz; then
  test_preset fuzz fuzz -j "$jobs"
fi

if [ -z "${QUORVELL_SKIP_WINE:-}" ]; then
  echo "== Windows build (MinGW-w64 i686) under Wine"
  if build_preset wine win32; then
    # shellcheck source=scripts/wine-env.sh
    source scripts/wine-env.sh
    trap wine_env_stop EXIT
    test_preset wine win32
  fi
fi

echo "== function size (clang-tidy)"
if [ -f build/asan/compile_commands.json ]; then
  win32_build=""
  if [ -z "${QUORVELL_SKIP_WINE:-}" ] && [ -f build/win32/compile_commands.json ]; then
    win32_build=build/win32
  fi
  if tests/layout/check-function-size.sh build/asan $win32_build; then
    summary+=("function size: no product function over 100 lines")
  else
    note_failure "function size" "check"
  fi
fi

echo "== summary"
printf '%s\n' "${summary[@]}"
passed=0 failed=0
for s in "${summary[@]}"; do
  if [[ $s =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
done
stages_failed=$(printf '%s\n' "${summary[@]}" | grep -c 'FAILED$' || true)
echo "$passed tests passed, $failed failed; $stages_failed stages failed"
exit "$status"
