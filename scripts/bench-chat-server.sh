#!/usr/bin/env bash
# Builds the chat server and its load generator in Release (build-bench) and measures the server
# on this machine, over loopback only: idle connections, one line to a crowd, fan-out, a chatting
# client's own lines, a flooder, a client that never reads, and two instances through Redis.
# One summary line per case. Arguments go to tunnix-chat-load: case names to run only some of
# them, or --server PATH to measure another build of the server (for example today's main).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
jobs="${TUNNIX_BENCH_JOBS:-2}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNNIX_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target tunnix-chat-server tunnix-chat-load -j "$jobs"

server=("--server" "$build/bin/tunnix-chat-server")
for argument in "$@"; do
  [ "$argument" = --server ] && server=()
done
echo "# $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the run"
"$build/bin/tunnix-chat-load" "${server[@]}" "$@"
