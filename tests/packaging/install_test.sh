#!/usr/bin/env bash
# Installs the build into a scratch folder with DESTDIR, checks the layout, and runs what was
# installed the way a player's machine would: the game from its own bin folder, with a bare
# environment and the scratch folder as working directory, so that nothing of the build folder
# can help it find its files. The game must pass its asset check and paint a frame.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
source_dir=${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tunnix-install.XXXXXX")"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "install_test: $*" >&2
  exit 1
}

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr > "$scratch/install.log" \
  || { cat "$scratch/install.log"; fail "cmake --install failed"; }
bash "$source_dir/packaging/check_layout.sh" "$root" /usr

# Nothing of the build folder is on the path, in the library path or in the programs.
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
environment=(HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" PATH=/usr/bin:/bin
  QT_QPA_PLATFORM=offscreen TUNNIX_CHAT_HOST=127.0.0.1)
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!name:-}" ] && environment+=("$name=${!name}")
done
if command -v readelf > /dev/null; then
  for program in tunnix tunnix-chat-server; do
    if readelf -d "$root/usr/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
      fail "$program keeps the build folder in its library search path"
    fi
  done
fi
cd "$scratch"

run_game() {
  env -i "${environment[@]}" "$@" timeout 120 "$root/usr/bin/tunnix" \
    > "$scratch/game.out" 2> "$scratch/game.err"
}

# The installed game finds its assets in ../share/tunnix, checks them, opens and paints.
status=0
run_game TUNNIX_EXIT_AFTER_FIRST_FRAME=1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$scratch/game.out" "$scratch/game.err" >&2
  fail "the installed game exited with status $status instead of painting a frame"
fi
grep -qxF "tunnix: first frame painted with the assets in $root/usr/share/tunnix" "$scratch/game.out" \
  || { cat "$scratch/game.out" >&2; fail "the game did not report a frame painted with the installed assets"; }

# A broken installation is named as such, with both places searched.
mv "$root/usr/share/tunnix/audio/intro.mp3" "$scratch/intro.mp3"
status=0
run_game TUNNIX_EXIT_AFTER_FIRST_FRAME=1 || status=$?
[ "$status" -eq 1 ] || fail "with the music missing the game exited with $status, not 1"
grep -qF "missing asset intro.mp3 (looked for $root/usr/share/tunnix/audio/intro.mp3)" "$scratch/game.err" \
  || { cat "$scratch/game.err" >&2; fail "the missing file was not named with its place"; }
grep -qF "looked in $root/usr/bin/assets, then $root/usr/share/tunnix" "$scratch/game.err" \
  || { cat "$scratch/game.err" >&2; fail "the places searched were not named"; }
mv "$scratch/intro.mp3" "$root/usr/share/tunnix/audio/intro.mp3"

# The installed server takes the options of the installed defaults file, as the unit passes
# them; a free port is asked for last so that a server already on 1974 does not get in the way.
# shellcheck disable=SC1091  # the file is made by the installation above
OPTIONS="$(. "$root/etc/default/tunnix-chat-server" && printf '%s' "$OPTIONS")"
# shellcheck disable=SC2086  # the options are words, as systemd splits $OPTIONS
env -i "${environment[@]}" "$root/usr/bin/tunnix-chat-server" $OPTIONS --port 0 > "$scratch/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 300); do
  grep -q "listening on ws://127.0.0.1:" "$scratch/server.out" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "listening on ws://127.0.0.1:" "$scratch/server.out" \
  || { cat "$scratch/server.out" >&2; fail "the installed chat server did not listen with the packaged options"; }

# systemd reads the unit without a complaint (it only warns about unknown keys, so any output
# fails). It checks that the program exists, so the copy it reads points into the scratch tree.
if command -v systemd-analyze > /dev/null; then
  mkdir -p "$scratch/unit"
  sed "s#^ExecStart=/usr/bin/#ExecStart=$root/usr/bin/#" "$root/usr/lib/systemd/system/tunnix-chat-server.service" \
    > "$scratch/unit/tunnix-chat-server.service"
  systemd-analyze verify --man=no "$scratch/unit/tunnix-chat-server.service" > "$scratch/verify.log" 2>&1 \
    || { cat "$scratch/verify.log" >&2; fail "systemd-analyze does not accept the unit"; }
  [ ! -s "$scratch/verify.log" ] || { cat "$scratch/verify.log" >&2; fail "systemd-analyze warns about the unit"; }
else
  echo "install_test: systemd-analyze is not installed, so the unit's syntax was not checked"
fi
echo "install_test: the installed game painted a frame from $root/usr/share/tunnix"
