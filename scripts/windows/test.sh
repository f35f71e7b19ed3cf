#!/usr/bin/env bash
# Builds everything for Windows (scripts/windows/build.sh) and runs every test program once under
# Wine on the offscreen platform, each directly (ctest through Wine starts every test case as a
# process of its own, which is far too slow). Prints each program's counts beside the same
# program's on Linux (from build/, when scripts/test.sh has built it), and exits non-zero when
# any test failed under Wine.
#
#   TUNNIX_WINE_TIMEOUT   seconds one test program may take under Wine (default 900)
#   TUNNIX_SKIP_BUILD=1   run what build-windows/ already holds
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

if [ "${TUNNIX_SKIP_BUILD:-0}" != 1 ]; then
  scripts/windows/build.sh
fi
qt_prefix=$(readlink -f "$(scripts/windows/build-qt.sh | tail -n 1)")
bin=$repo/build-windows/bin
results=$repo/build-windows/test-results
rm -rf "$results"
mkdir -p "$results"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
mingw_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dll=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPREFIX=$repo/build-windows/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$(winpath "$qt_prefix/bin");$(winpath "$mingw_dlls");$(winpath "$pthread_dll")"
export QT_PLUGIN_PATH=$(winpath "$qt_prefix/plugins")
export QT_QPA_PLATFORM=offscreen
# The chat server of a test must not be another machine's.
unset TUNNIX_CHAT_HOST

# One Wine server for the whole run, so every program after the first starts quickly.
wineboot -i >/dev/null 2>&1 || true
# (wineboot may have started it already.)
wineserver -p 2>/dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# "[  PASSED  ] 12 tests.", "[  SKIPPED ] 1 test," and friends, from a Google Test program's summary.
count() {
  local label=$1 file=$2
  { grep -E "^\[ +$label +\] [0-9]+ test" "$file" || true; } | head -n 1 | sed -E 's/.*\] ([0-9]+) .*/\1/;t;s/.*/0/'
}

printf '%-32s %22s   %22s\n' "test program" "Wine: pass fail skip" "Linux: pass fail skip"
total_pass=0 total_fail=0 total_skip=0 linux_pass=0 linux_fail=0 linux_skip=0 broken=()
wine_seconds=0
for program in "$bin"/tunnix_*_tests.exe; do
  name=$(basename "$program" .exe)
  log=$results/$name.log
  status=0
  program_started=$(date +%s)
  timeout "${TUNNIX_WINE_TIMEOUT:-900}" wine "$program" --gtest_color=no >"$log" 2>&1 </dev/null || status=$?
  wine_seconds=$((wine_seconds + $(date +%s) - program_started))
  pass=$(count "PASSED" "$log"); fail=$(count "FAILED" "$log"); skip=$(count "SKIPPED" "$log")
  pass=${pass:-0}; fail=${fail:-0}; skip=${skip:-0}
  if [ "$status" -ne 0 ] && [ "$fail" -eq 0 ]; then
    # A program that ended without its summary (a crash, a time-out) counts as one failure.
    broken+=("$name (exit status $status)")
    fail=1
  fi
  total_pass=$((total_pass + pass)); total_fail=$((total_fail + fail)); total_skip=$((total_skip + skip))
  linux="not built"
  if [ -x "build/bin/$name" ]; then
    linux_log=$results/$name.linux.log
    (cd build/bin && "./$name" --gtest_color=no >"$linux_log" 2>&1 </dev/null) || true
    lp=$(count "PASSED" "$linux_log"); lf=$(count "FAILED" "$linux_log"); ls=$(count "SKIPPED" "$linux_log")
    linux_pass=$((linux_pass + ${lp:-0})); linux_fail=$((linux_fail + ${lf:-0})); linux_skip=$((linux_skip + ${ls:-0}))
    linux=$(printf '%4s %4s %4s' "${lp:-0}" "${lf:-0}" "${ls:-0}")
  fi
  printf '%-32s %12s %4s %4s   %12s\n' "$name" "$pass" "$fail" "$skip" "$linux"
done
printf '%-32s %12s %4s %4s   %12s %4s %4s\n' "all" "$total_pass" "$total_fail" "$total_skip" "$linux_pass" "$linux_fail" "$linux_skip"
echo "windows tests: ${wine_seconds} s under Wine; logs in $results"

if [ "$total_fail" -ne 0 ]; then
  for name in "${broken[@]}"; do echo "did not finish: $name" >&2; done
  for log in "$results"/*.log; do
    [[ $log == *.linux.log ]] || grep -h "^\[  FAILED  \] [A-Za-z]" "$log" >&2 || true
  done
  exit 1
fi
