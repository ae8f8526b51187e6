#!/usr/bin/env bash
# The installed package as its users' desktop sees it: the version the
# programs report (with no display), the desktop entry and the AppStream
# metainfo through Debian's validators, and the entry's Exec line started
# as a launcher starts it (launch-entry.sh, on an X server of its own).
#
#     tests/package/check-installed.sh [PREFIX]        PREFIX: /usr
#
# Needs the package installed, desktop-file-utils, appstream, xvfb and
# xdotool. Exits non-zero at the first failure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${1:-/usr}
entry=$prefix/share/applications/zakromnik.desktop
metainfo=$prefix/share/metainfo/ru.zakromnik.zakromnik.metainfo.xml

fail() { echo "FAILED: $*" >&2; exit 1; }

# start_x_server
source "$here/../support/goods-file.sh"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== the installed programs report the package's version, with no display"
version=$(dpkg-query -W -f='${Version}' zakromnik)
for program in zakromnik zakromnik-check; do
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version) ||
        fail "$program --version exited with $?"
    echo "   $said"
    [ "$said" = "$program $version" ] || fail "$program --version: \"$said\", not \"$program $version\""
done

echo "== the desktop entry and the metainfo pass Debian's validators"
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"

echo "== the entry's Exec line, as a launcher runs it"
start_x_server "$work"
bash "$here/launch-entry.sh" "$entry"
