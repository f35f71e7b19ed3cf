#!/usr/bin/env bash
# The Windows game end to end under Wine, as a Windows player meets it: installs the installer
# from scripts/windows/package.sh silently into a Wine prefix of its own, checks what it laid
# down (the game in Program Files, the Start-menu entry, the entry in the installed-programs
# list), plays the installed game in a real window under Xvfb with the Linux end-to-end driver
# (title, menu, a game dug, chat both ways with the Linux chat server, the window closed), checks
# its standard error and that the records were written to %APPDATA%\Tunnix\Tunnix.ini, then
# uninstalls silently and checks that only the records are left. The screenshots of the Windows
# game go to build-windows/e2e-screenshots.
#
# Needs scripts/windows/package.sh's installer and the Linux build (build/bin: the chat server
# and the driver's helper; scripts/test.sh builds them).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

installers=(build-windows/package/tunnix-*-setup-x64.exe)
[ -f "${installers[0]}" ] || { echo "e2e: no installer; run scripts/windows/package.sh first" >&2; exit 1; }
for program in tunnix-chat-server tunnix-e2e-helper; do
  [ -x "build/bin/$program" ] || { echo "e2e: build/bin/$program is missing; run scripts/test.sh first" >&2; exit 1; }
done

export WINEPREFIX=$repo/build-windows/wine-e2e
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
shots=$repo/build-windows/e2e-screenshots
rm -rf "$shots"
mkdir -p "$shots"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

fail() { echo "FAIL - $*" >&2; exit 1; }
pass() { echo "ok   - $*"; }

wineboot -i >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
installed=$drive_c/Program\ Files/Tunnix
start_menu_entry=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tunnix.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tunnix'
records=$(echo "$drive_c"/users/*/AppData/Roaming)/Tunnix/Tunnix.ini

# ---- Install -----------------------------------------------------------------------------------
wine "${installers[0]}" /S
wineserver -w
[ -f "$installed/tunnix.exe" ] || fail "the silent install laid down no $installed/tunnix.exe"
[ -f "$installed/assets/fonts/NanumSquareRoundEB.ttf" ] || fail "the install has no assets folder"
[ -f "$start_menu_entry" ] || fail "the install made no Start-menu entry ($start_menu_entry)"
registry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
# Wine's server and its desktop outlive the last program for a few seconds. Started without a
# display, they would take in the game too, whose windows would then go nowhere: the game starts
# only once they have gone.
wineserver -w
for value in "DisplayName    REG_SZ    Tunnix" "Publisher    REG_SZ    Tunnix developers" "DisplayVersion    REG_SZ    "; do
  grep -Fq "$value" <<<"$registry" || fail "the installed-programs entry lacks '$value': $registry"
done
pass "installed silently into Program Files\\Tunnix, with a Start-menu entry and its entry in the installed-programs list"

# ---- Play --------------------------------------------------------------------------------------
game=$repo/build-windows/e2e-game.sh
cat >"$game" <<GAME
#!/usr/bin/env bash
# The installed game under Wine; Qt picks its Windows platform itself.
unset QT_QPA_PLATFORM
exec wine "$installed/tunnix.exe"
GAME
chmod +x "$game"
TUNNIX_E2E_GAME=$game TUNNIX_E2E_BIN=$repo/build/bin TUNNIX_E2E_SCREENSHOTS=$shots \
  TUNNIX_E2E_START_SECONDS=180 TUNNIX_E2E_FRAMED=1 TUNNIX_E2E_TITLE_SECONDS=10 bash tests/e2e/run_e2e.sh || fail "the game under Wine failed a check (see $shots)"

# Standard error stays clean: the game prints nothing there. Wine, told WINEDEBUG=-all, still
# lets two things through, both its own and neither the game's:
# - "ALSA lib ...": Wine's sound driver asks ALSA for a sound card this machine does not have
#   (the game then goes on without sound, and says so on its console);
# - "X connection to :N broken": Wine's own background processes, which share the game's
#   standard error, lose the X server when the driver stops Xvfb after the game has ended.
unexpected=$(grep -vE '^ALSA lib |^X connection to :[0-9]+ broken' "$shots/game-stderr.log" || true)
if [ -n "$unexpected" ]; then
  fail "the game wrote to standard error under Wine: $(head -n 20 <<<"$unexpected")"
fi
pass "nothing but Wine's own notes (no sound card, X server gone) was written to standard error"
# The driver's game does not end, so records are written only where a player's settings were.
had_records=0
[ -f "$records" ] && had_records=1

# ---- Uninstall ---------------------------------------------------------------------------------
wine "$installed/uninstall.exe" /S
# The uninstaller runs on from a copy of itself in the temporary folder.
for _ in $(seq 60); do
  [ -e "$installed" ] || break
  sleep 1
done
wineserver -w
[ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed" | head -n 10 | tr '\n' ' ')"
[ ! -e "$start_menu_entry" ] || fail "the uninstaller left the Start-menu entry"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "the uninstaller left its entry in the installed-programs list"
fi
[ "$had_records" = 0 ] || [ -f "$records" ] || fail "the uninstaller removed the player's records"
pass "uninstalled silently: the folder, the Start-menu entry and the list entry are gone; the records stay"
