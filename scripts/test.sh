#!/usr/bin/env bash
# Sets everything up and runs every test: the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzz run, and the Windows build under Wine. Builds
# come from CMakePresets.json.
#   QUORVELL_FUZZ_SECONDS   seconds per fuzz target (default 20)
#   QUORVELL_SKIP_WINE=1    leave out the Windows build (quicker local runs)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
summary=()
status=0 # a failing stage is noted and the others still run
run_ctest() { # run_ctest NAME CTEST-ARGS...
  local name=$1 log
  shift
  log=$(mktemp)
  set +e
  ctest "$@" --output-on-failure 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1 || true)
  summary+=("$name: ${line:-no summary}")
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
}

echo "== native build (ASan + UBSan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
run_ctest native --preset asan -j "$jobs"

echo "== native release build (tools, benchmarks)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

echo "== fuzz targets (clang, libFuzzer)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
run_ctest fuzz --preset fuzz -j "$jobs"

if [ -z "${QUORVELL_SKIP_WINE:-}" ]; then
  echo "== Windows build (MinGW-w64 i686) under Wine"
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$jobs"
  # shellcheck source=scripts/wine-env.sh
  source scripts/wine-env.sh
  trap wine_env_stop EXIT
  run_ctest wine --preset win32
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
echo "$passed passed, $failed failed"
exit "$status"
