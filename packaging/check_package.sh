#!/usr/bin/env bash
# Checks a built Debian package: check_package.sh PACKAGE.deb
# Its files (through check_layout.sh on the unpacked tree), its control fields (dependencies
# from shlibdeps, the options file kept as a conffile, no maintainer scripts that would enable
# the service) and lintian, which must report no errors. Warnings are printed, not fatal.
set -euo pipefail

deb=${1:?usage: check_package.sh PACKAGE.deb}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tunnix-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
problems=0
problem() {
  echo "check_package: $*" >&2
  problems=$((problems + 1))
}

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
bash "$here/check_layout.sh" "$work/root" /usr games || problems=$((problems + 1))
[ ! -e "$work/root/usr/bin/tunnix" ] || problem "the game is in /usr/bin as well as /usr/games"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 libc6; do
  grep -q "\\b$library\\b" <<< "$depends" || problem "Depends lacks $library: $depends"
done
# The game and the chat server speak WebSocket through the project's own layer.
! grep -q "libqt6websockets6" <<< "$depends" || problem "Depends names libqt6websockets6: $depends"
grep -qx "/etc/default/tunnix-chat-server" "$work/control/conffiles" 2>/dev/null \
  || problem "/etc/default/tunnix-chat-server is not a conffile"
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || problem "unexpected maintainer script $script"
done
# Nothing in the package may point back at the folder it was built in.
if grep -rlF "$(cd "$here/.." && pwd)" "$work/root" > "$work/leaks"; then
  problem "files name the source folder: $(tr '\n' ' ' < "$work/leaks")"
fi

echo "check_package: contents of $(basename "$deb"):"
dpkg-deb -c "$deb" | awk '{ print "  " $6 }' | grep -v '/$' | grep -v '/share/tunnix/' || true
echo "  ($(dpkg-deb -c "$deb" | grep -c '/share/tunnix/.*[^/]$') files under /usr/share/tunnix/)"
echo "check_package: Depends: $depends"

if command -v lintian > /dev/null; then
  lintian_status=0
  lintian --fail-on error --display-info "$deb" > "$work/lintian.txt" 2>&1 || lintian_status=$?
  echo "check_package: lintian says:"
  sed 's/^/  /' "$work/lintian.txt"
  [ "$lintian_status" -eq 0 ] || problem "lintian reports errors (status $lintian_status)"
  echo "check_package: lintian errors: $(grep -c '^E:' "$work/lintian.txt" || true)," \
    "warnings: $(grep -c '^W:' "$work/lintian.txt" || true)"
else
  problem "lintian is not installed"
fi

if [ "$problems" -ne 0 ]; then
  echo "check_package: $problems problem(s) in $deb" >&2
  exit 1
fi
echo "check_package: $deb is complete"
