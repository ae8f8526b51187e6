#!/usr/bin/env bash
# The window under a real Wayland compositor: weston, headless, with its
# debug protocol on, so that weston-debug can print its scene graph. The
# register starts with QT_QPA_PLATFORM=wayland and no X display; its
# top-level window titled "Закромник" must appear among the compositor's
# views. SIGTERM then ends it within a few seconds, either by the signal
# itself or by an exit with status 0, leaving goods.txt as it was, and it
# writes nothing on standard error throughout.
#
#     tests/wayland/run-wayland.sh build/ui/zakromnik
#
# Needs weston and qt6-wayland. Exits non-zero at the first failure.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
weston_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    for log in weston.log app.err scene; do
        [ -s "$work/$log" ] && sed "s/^/  $log: /" "$work/$log" >&2
    done
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/goods-file.sh"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=wayland-zakromnik-test
unset DISPLAY

echo "== start weston, headless"
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --debug \
    --log="$work/weston.log" 2> /dev/null &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start"

echo "== start the register on it"
mkdir "$work/register"
goods "Чай" "Индия" 5 > "$work/register/goods.txt"
cp "$work/register/goods.txt" "$work/goods.before"
# Under LeakSanitizer: Qt's Wayland platform and libwayland-client leave
# their allocations at exit, which are not the register's; the other tests
# check the register's own.
(cd "$work/register" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" QT_QPA_PLATFORM=wayland exec "$exe") \
  > "$work/app.out" 2> "$work/app.err" &
app_pid=$!

echo "== its top-level window appears"
shown=""
for _ in $(seq 150); do
    kill -0 "$app_pid" 2>/dev/null || fail "the register has ended"
    timeout 5 weston-debug scene-graph > "$work/scene" 2> /dev/null || true
    if grep -q "role xdg_toplevel, PID $app_pid, .*top-level window 'Закромник' of zakromnik" "$work/scene"; then
        shown=yes
        break
    fi
    sleep 0.2
done
[ -n "$shown" ] || fail "no top-level window 'Закромник' in weston's scene"
grep "PID $app_pid" "$work/scene" | sed 's/^[[:space:]]*/   /'

echo "== SIGTERM ends it"
kill -TERM "$app_pid"
status=""
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" && status=0 || status=$?; break; }
    sleep 0.1
done
app_pid_ended=$app_pid
app_pid=""
[ -n "$status" ] || { app_pid=$app_pid_ended; fail "still running 10 s after SIGTERM"; }
[ "$status" = 0 ] || [ "$status" = 143 ] || fail "ended with status $status"
echo "   status $status"
cmp -s "$work/goods.before" "$work/register/goods.txt" || fail "goods.txt changed"
[ ! -s "$work/app.err" ] || fail "the register wrote on standard error"
echo "passed"
