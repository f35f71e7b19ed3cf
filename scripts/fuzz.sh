#!/usr/bin/env bash
# Builds the chat fuzz target with clang and libFuzzer (in build-fuzz) and runs it for a bounded
# time: scripts/fuzz.sh [SECONDS, default 60] [more libFuzzer options...]
# Inputs that crash it are saved in build-fuzz/fuzz-artifacts/; rerun one with
#   build-fuzz/bin/tunnix-fuzz-chat build-fuzz/fuzz-artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

TUNNIX_WITH_FUZZ=1 scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUNNIX_BUILD_FUZZ=ON -DTUNNIX_BUILD_TESTS=OFF -DTUNNIX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target tunnix-fuzz-chat -j2

# New inputs go to a working corpus in the build folder; the seeds in fuzz/corpus stay as they are.
mkdir -p build-fuzz/corpus-chat build-fuzz/fuzz-artifacts
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
# The chat page keeps every line it receives, by design, so after every input more memory is held
# than before and libFuzzer's leak check after each input would scan the whole heap every time
# (about 50 inputs a second instead of thousands). LeakSanitizer still checks once at exit.
exec build-fuzz/bin/tunnix-fuzz-chat build-fuzz/corpus-chat fuzz/corpus \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -detect_leaks=0 \
  -artifact_prefix=build-fuzz/fuzz-artifacts/ "$@"
