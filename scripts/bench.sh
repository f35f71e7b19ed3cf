#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench) and runs all of them: frame, start-up, window,
# memory, CPU in a real window, and chat throughput. The Google Benchmark table comes first; the one-line figures follow it, the
# frame line last. Extra arguments go to the benchmark program, e.g. --benchmark_filter=chat.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
jobs="${TUNNIX_BENCH_JOBS:-2}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNNIX_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target tunnix-bench tunnix -j "$jobs"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Qt's notes about the offscreen platform (no raise(), no runtime dir) say nothing about speed.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false}"
cd "$build/bin"
output="$(./tunnix-bench "$@" 2> >(grep -v -e 'XDG_RUNTIME_DIR' -e 'does not support' >&2))"
printf '%s\n' "$output"
echo
echo "Figures:"
printf '%s\n' "$output" | grep -E '^(startup|window|memory|cpu|chat|frame) '
