#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz) and runs each for a bounded
# share of the time: scripts/fuzz.sh [SECONDS, default 60] [more libFuzzer options...]
# The chat target gets half of SECONDS; the WebSocket and chat-server parsers (the frame reader,
# both sides of the handshake, the Redis envelope, the options) share the other half, at least
# 5 s each. Every target runs even after another found something; the script then fails.
# Inputs that crash a target are saved in build-fuzz/fuzz-artifacts/<target>/; rerun one with
#   build-fuzz/bin/tunnix-fuzz-TARGET build-fuzz/fuzz-artifacts/TARGET/crash-...
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

set -e
TUNNIX_WITH_FUZZ=1 scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUNNIX_BUILD_FUZZ=ON -DTUNNIX_BUILD_TESTS=OFF -DTUNNIX_BUILD_BENCH=OFF >/dev/null
parsers=()
targets=$(cmake --build build-fuzz --target help)
for name in websocket-reader websocket-handshake websocket-client-handshake relay-envelope server-options; do
  # The envelope target exists only where the server is built with Redis.
  if grep -q "^tunnix-fuzz-$name:" <<<"$targets"; then parsers+=("$name"); fi
done
cmake --build build-fuzz --target tunnix-fuzz-chat "${parsers[@]/#/tunnix-fuzz-}" -j2
set +e

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
failures=0
# New inputs go to a working corpus in the build folder; the seeds in fuzz/ stay as they are.
run() {
  local name=$1 seeds=$2 time=$3
  shift 3
  mkdir -p "build-fuzz/corpus-$name" "build-fuzz/fuzz-artifacts/$name"
  echo "fuzz: tunnix-fuzz-$name for $time s"
  build-fuzz/bin/tunnix-fuzz-"$name" "build-fuzz/corpus-$name" "$seeds" \
    -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/fuzz-artifacts/$name/" "$@"
  local status=$?
  if ((status != 0)); then
    echo "fuzz: tunnix-fuzz-$name FOUND A FAULT (exit $status); the input is in build-fuzz/fuzz-artifacts/$name/"
    failures=$((failures + 1))
  fi
}

share=$(((seconds / 2) / ${#parsers[@]}))
((share < 5)) && share=5
# The chat page keeps every line it receives, by design, so after every input more memory is held
# than before and libFuzzer's leak check after each input would scan the whole heap every time
# (about 50 inputs a second instead of thousands). LeakSanitizer still checks once at exit.
run chat fuzz/corpus $((seconds - seconds / 2)) -max_len=4096 -detect_leaks=0 "$@"
for name in "${parsers[@]}"; do
  run "$name" "fuzz/corpus-$name" "$share" -max_len=16384 "$@"
done
if ((failures)); then
  echo "fuzz: $failures target(s) found a fault"
  exit 1
fi
echo "fuzz: no target found a fault"
