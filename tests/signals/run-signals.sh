#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT on the real executable under an X server of its
# own (Xvfb, no window manager), driven with xdotool: each closes the window
# as its close box does and the program exits 0; an open dialog is
# cancelled first; a save under way ends first, so goods.txt holds the whole
# new register and no temporary is left. A signal during the load or while
# the start-up message box is open ends the program with 0 before the
# window shows, having written nothing. Then a window started with
# descriptor 2, or 0, 1 and 2, closed saves as usual.
#
#     tests/signals/run-signals.sh build/ui/zakromnik build/tools/zakromnik-check
#
# Needs xvfb, xdotool and iconv. Exits non-zero at the first mismatch;
# every wait has a time limit.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 path/to/zakromnik path/to/zakromnik-check" >&2
    exit 2
fi
exe=$(realpath "$1")
check=$(realpath "$2")

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -CONT "$app_pid" 2>/dev/null && kill -KILL "$app_pid" 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== $*"; }
fail() {
    echo "FAILED: $*" >&2
    [ -n "${dir:-}" ] && [ -f "$dir.log" ] && sed 's/^/  app: /' "$dir.log" >&2
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/goods-file.sh"

visible_window() {
    local id
    id=$(timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || true
    [ -n "$id" ] || fail "no window \"$1\""
    echo "$id"
}

settle() { sleep 0.3; }
keys() { xdotool key --delay 60 "$@"; settle; }

# Into the grid of the main window, on its first row (see run-desktop.sh).
focus_grid() {
    xdotool windowfocus --sync "$main"
    xdotool mousemove --window "$main" 100 76 click 1
    settle
    keys Home
}

# A fresh register folder named $1 holding the goods that follow.
make_register() {
    dir="$work/$1"
    mkdir "$dir"
    shift
    goods "$@" > "$dir/goods.txt"
}

# Starts the program in $dir with every signal at its default action (a
# background job of a script would ignore SIGINT); arguments are
# redirections for it.
launch() {
    (cd "$dir" && eval 'exec env --default-signal "$exe"' "$@") > "$dir.log" 2>&1 &
    app_pid=$!
}

# Launches it and waits for its window.
start() {
    launch "$@"
    main=$(visible_window "Закромник")
}

# A register folder named $1 holding a million goods, whose load and save
# take long enough to be caught in.
make_large_register() {
    dir="$work/$1"
    mkdir "$dir"
    awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "Good %d\r\nLand %d\r\n%d\r\n", i, (i * 7919) % 211, i }' \
        > "$dir/goods.txt"
}

# Whether the program is reading goods.txt: a descriptor of it open on the
# file is past its start (the one-window lock's stays at 0).
loading() {
    local fd
    for fd in /proc/"$app_pid"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$dir/goods.txt" ] || continue
        awk '$1 == "pos:" && $2 > 0 { found = 1 } END { exit !found }' "/proc/$app_pid/fdinfo/${fd##*/}" 2>/dev/null &&
            return 0
    done
    return 1
}

# Waits for the window's process to end and checks that it exited 0.
ended_with_0() {
    for _ in $(seq 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the window is still running"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the window exited with $status"
    echo "   exited 0"
}

only_goods_file() {
    local names
    names=$(ls -A "$dir")
    [ "$names" = "goods.txt" ] || fail "the folder holds: $names"
}

same_file() { cmp -s "$1" "$dir/goods.txt" || fail "goods.txt differs from $1"; echo "   goods.txt as expected"; }

step "start an X server of our own"
start_x_server "$work"

for signal in TERM HUP INT; do
    step "SIG$signal on an idle window"
    make_register "idle-$signal" "Чай" "Индия" 3 "Рис" "Китай" 7
    cp "$dir/goods.txt" "$dir.expected"
    start
    kill -"$signal" "$app_pid"
    ended_with_0
    same_file "$dir.expected"
    only_goods_file
done

step "SIGTERM with the good editor open: the dialog is cancelled, nothing is saved"
make_register dialog "Чай" "Индия" 3
cp "$dir/goods.txt" "$dir.expected"
start
focus_grid
keys Tab Tab space                      # the grid, the country list, "Добавить"
visible_window "Редактор товаров" > /dev/null
xdotool type --delay 60 -- "Kofe"
settle
kill -TERM "$app_pid"
ended_with_0
same_file "$dir.expected"
only_goods_file

for signal in TERM HUP INT; do
    step "SIG$signal with the start-up box open: the program ends with 0, nothing written"
    dir="$work/box-$signal"
    mkdir "$dir"                        # no goods.txt: the load tells so in a box
    launch
    visible_window "Ошибка" > /dev/null
    kill -"$signal" "$app_pid"
    ended_with_0
    [ -z "$(ls -A "$dir")" ] || fail "the folder holds: $(ls -A "$dir")"
done

step "SIGTERM during the load of a million goods: the program ends with 0"
make_large_register load
cp "$dir/goods.txt" "$dir.expected"
launch
deadline=$((SECONDS + 30))
until loading; do [ "$SECONDS" -lt "$deadline" ] || fail "no load began"; done
kill -STOP "$app_pid"
loading || fail "the load ended before the program could be stopped in it"
kill -TERM "$app_pid"
kill -CONT "$app_pid"
ended_with_0
same_file "$dir.expected"
only_goods_file

step "SIGTERM while the sort of a million goods is being saved"
make_large_register save
"$check" --sort "$dir/goods.txt" > "$dir.expected"
cmp -s "$dir.expected" "$dir/goods.txt" && fail "the sort would change nothing"
start
focus_grid
keys End Tab Tab Tab                    # the empty last row, the list, "Добавить", "Сортировать"
xdotool key space
# The save's temporary appears beside goods.txt; stopped then, the window
# is stopped inside the save, and the signal comes while it is unfinished.
shopt -s dotglob nullglob
saving=""
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
    entries=("$dir"/*)
    [ "${#entries[@]}" -gt 1 ] && { saving=yes; break; }
done
[ -n "$saving" ] || fail "no save began"
kill -STOP "$app_pid"
[ "$(ls -A "$dir" | wc -l)" -gt 1 ] || fail "the save ended before the window could be stopped in it"
echo "   stopped in the save beside: $(ls -A "$dir" | grep -v '^goods.txt$' | tr '\n' ' ')"
shopt -u dotglob nullglob
kill -TERM "$app_pid"
kill -CONT "$app_pid"
ended_with_0
same_file "$dir.expected"
only_goods_file

export QT_LOGGING_RULES="*.debug=true"  # much for standard error to say
for closed in "2>&-" "0<&- 1>&- 2>&-"; do
    step "started with $closed: a save writes the goods and nothing else"
    make_register "closed-${#closed}" "Чай" "Индия" 3 "Рис" "Бразилия" 7
    goods "Рис" "Бразилия" 7 "Чай" "Индия" 3 > "$dir.expected"
    # shellcheck disable=SC2086  # the redirections, one word each
    start $closed
    focus_grid
    keys End Tab Tab Tab space          # "Сортировать"
    for _ in $(seq 100); do cmp -s "$dir.expected" "$dir/goods.txt" && break; sleep 0.1; done
    kill -TERM "$app_pid"
    ended_with_0
    same_file "$dir.expected"
    only_goods_file
done
unset QT_LOGGING_RULES

echo "all steps passed"
