#!/usr/bin/env bash
# What a screen reader gets from the register: the real executable on an X
# server of its own, with a session bus of its own (dbus-run-session) that
# starts the accessibility bus, read by an AT-SPI client (screen_reader.py,
# pyatspi) as Orca reads the desktop, and driven with xdotool.
#
#     tests/atspi/run-atspi.sh build/ui/zakromnik
#
# Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 path/to/zakromnik" >&2
    exit 2
fi
exe=$(realpath "$1")
here=$(dirname "${BASH_SOURCE[0]}")

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

source "$here/../support/goods-file.sh"
start_x_server "$work"

mkdir "$work/register"
goods "Чай" "Индия" 70 "Печенье овсяное с изюмом и мёдом" "Россия" 2000000 "Рис" "Китай" 5 \
    > "$work/register/goods.txt"

# Qt speaks to the accessibility bus whether or not a screen reader has
# asked for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
dbus-run-session -- /usr/bin/python3 "$here/screen_reader.py" "$exe" "$work/register" || status=$?
[ "$status" -eq 0 ] || { sed 's/^/  app: /' "$work/app.log" >&2; fail "the screen reader heard otherwise (status $status)"; }
echo "all checks passed"
