#!/usr/bin/env bash
# Builds and starts the game. When nothing listens on the chat port yet, the local chat server
# is started beside it and stopped when the game exits.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tunnix tunnix-chat-server

host="${TUNNIX_CHAT_HOST:-127.0.0.1}"
server_pid=""
if [ "$host" = 127.0.0.1 ] || [ "$host" = localhost ]; then
  if ! (exec 3<>/dev/tcp/127.0.0.1/1974) 2>/dev/null; then
    build/bin/tunnix-chat-server --address 127.0.0.1 --port 1974 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true' EXIT
    # Give the server a moment to listen, so the game's first connection finds it.
    for _ in $(seq 1 50); do
      (exec 3<>/dev/tcp/127.0.0.1/1974) 2>/dev/null && break
      sleep 0.1
    done
  fi
fi

build/bin/tunnix
