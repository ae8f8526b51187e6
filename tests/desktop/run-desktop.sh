#!/usr/bin/env bash
# The register used as a person uses it: the real executable on an X
# server of its own (Xvfb, no window manager), driven with xdotool through
# the keyboard, as the Tab order of the window and its dialogs defines it;
# the mouse only puts the focus into the goods grid. After every step
# goods.txt is compared byte for byte with the code page 1251 bytes that
# the step must leave. Screenshots of the main window and of both dialogs
# go to the given folder.
#
#     tests/desktop/run-desktop.sh build/ui/zakromnik [screenshot-folder]
#
# Needs xvfb, xdotool, imagemagick (import) and iconv. Exits non-zero at
# the first mismatch; every wait has a time limit.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 path/to/zakromnik [screenshot-folder]" >&2
    exit 2
fi
exe=$(realpath "$1")
shots=$(realpath -m "${2:-desktop-screenshots}")
mkdir -p "$shots"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== $*"; }
fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2
    exit 1
}

# goods: the goods file of the given goods.
source "$(dirname "${BASH_SOURCE[0]}")/../support/goods-file.sh"

# Waits until goods.txt holds exactly the bytes given on standard input.
expect_file() {
    goods "$@" > "$work/expected"
    for _ in $(seq 100); do
        cmp -s "$work/expected" "$work/register/goods.txt" && { echo "   goods.txt as expected"; return 0; }
        sleep 0.1
    done
    echo "expected:" >&2; od -c "$work/expected" >&2
    echo "goods.txt:" >&2; od -c "$work/register/goods.txt" >&2 || true
    fail "goods.txt differs"
}

alive() { kill -0 "$app_pid" 2>/dev/null || fail "the register has ended"; }

# The id of the window with exactly this caption, once it is shown.
visible_window() {
    local id
    id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || true
    [ -n "$id" ] || fail "no window \"$1\""
    echo "$id"
}

# The same, once it also has the keyboard focus, as a dialog takes it when
# it opens (keys typed earlier would go to another window).
window_named() {
    local id
    id=$(visible_window "$1")
    for _ in $(seq 200); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "the window \"$1\" did not get the focus"
}

wait_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window \"$1\" stayed open"
}

settle() { sleep 0.3; }

keys() { xdotool key --delay 60 "$@"; settle; }
typed() { xdotool type --delay 60 -- "$1"; settle; }

# Gives the main window the focus and puts it into the grid with a click
# on the first good's row; Home then makes that row current, whatever the
# click did. The layout fixes where the grid is: 8, 40, under a header row.
focus_grid() {
    alive
    xdotool windowfocus --sync "$main"
    xdotool mousemove --window "$main" 100 76 click 1
    settle
    keys Home
}

shoot() { import -window "$1" "$shots/$2" || fail "no screenshot $2"; echo "   screenshot $shots/$2"; }

# ---- start ---------------------------------------------------------------------

step "start an X server of our own"
start_x_server "$work"
echo "   DISPLAY=$DISPLAY"

step "start the register in a fresh folder with three goods"
mkdir "$work/register"
goods "Чай" "Индия" 0 "Сахар" "Бразилия" 120 "Рис" "Китай" 7 > "$work/register/goods.txt"
(cd "$work/register" && exec "$exe") > "$work/app.log" 2>&1 &
app_pid=$!
main=$(visible_window "Закромник")
# Without a window manager nobody gives the main window the focus: the
# script does, in focus_grid, the way a window manager would (XSetInputFocus).
expect_file "Чай" "Индия" 0 "Сахар" "Бразилия" 120 "Рис" "Китай" 7
# Countries in the list: Индия, Бразилия, Китай.

# ---- goods -------------------------------------------------------------------

step "add a good: a name with blanks in mixed case, a country from the drop-down list, a quantity"
focus_grid
keys Tab Tab space                      # the grid, the country list, "Добавить"
dialog=$(window_named "Редактор товаров")
typed "  зЕЛёНЫЙ чАЙ  "           # Ё and ё keep their case: the rule maps А-Я and а-я only
keys Tab F4 Down Down Return            # the list opens on its first entry: Китай is the third
keys Tab ctrl+a
typed "25"
shoot "$dialog" good-editor.png
keys Tab space                          # "Сохранить"
wait_gone "Редактор товаров"
expect_file "Чай" "Индия" 0 "Сахар" "Бразилия" 120 "Рис" "Китай" 7 "Зелёный чай" "Китай" 25

step "edit it: another name, a country chosen by typing its first letter, another quantity"
focus_grid
keys Down Down Down                     # row 4, the new good
keys Tab Tab Tab space                  # the list, "Добавить", "Редактировать"
window_named "Редактор товаров" > /dev/null
keys ctrl+a
typed " уЛУН "
keys Tab ctrl+a
typed "и"                               # auto-completion chooses Индия
keys Tab ctrl+a
typed "40"
keys Tab space
wait_gone "Редактор товаров"
expect_file "Чай" "Индия" 0 "Сахар" "Бразилия" 120 "Рис" "Китай" 7 "Улун" "Индия" 40

step "delete another good: the first"
focus_grid
keys Tab Tab Tab Tab space              # the list, "Добавить", "Редактировать", "Удалить"
expect_file "Сахар" "Бразилия" 120 "Рис" "Китай" 7 "Улун" "Индия" 40

step "sort by country"
focus_grid
keys End                                # the empty last row: edit and delete are disabled
keys Tab Tab Tab space                  # the list, "Добавить", "Сортировать"
expect_file "Сахар" "Бразилия" 120 "Улун" "Индия" 40 "Рис" "Китай" 7

# ---- countries -----------------------------------------------------------------

step "add a country (nothing is written)"
focus_grid
keys End Tab Tab Tab Tab space          # the list, "Добавить", "Сортировать", "Добавить" of the countries
dialog=$(window_named "Редактор стран")
typed "  пЕРУ "
shoot "$dialog" country-editor.png
keys Tab space
wait_gone "Редактор стран"
expect_file "Сахар" "Бразилия" 120 "Улун" "Индия" 40 "Рис" "Китай" 7

step "rename it (nothing is written)"
focus_grid
keys End Tab End                        # the list, its last entry selected: Перу
keys Tab Tab Tab Tab space              # "Добавить", "Сортировать", "Добавить", "Редактировать"
window_named "Редактор стран" > /dev/null
keys ctrl+a
typed "эКВАДОР"
keys Tab space
wait_gone "Редактор стран"
expect_file "Сахар" "Бразилия" 120 "Улун" "Индия" 40 "Рис" "Китай" 7

step "add a good of the renamed country: the list offers it under its new name"
focus_grid
keys End Tab Tab space
window_named "Редактор товаров" > /dev/null
typed "какао"
keys Tab
typed "э"
keys Tab ctrl+a
typed "3"
keys Tab space
wait_gone "Редактор товаров"
expect_file "Сахар" "Бразилия" 120 "Улун" "Индия" 40 "Рис" "Китай" 7 "Какао" "Эквадор" 3

step "the main window"
xdotool windowfocus --sync "$main"
settle
shoot "$main" main-window.png
alive
echo "all steps passed"
