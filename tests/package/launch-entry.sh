#!/usr/bin/env bash
# Starts the register the way a desktop launcher starts it from its entry:
# the Exec line split into words with the field codes dropped, a bare
# environment (a home, a path, the display), and a working folder that is
# either / or the home folder. Each start gets a scratch home.
#
# From either folder the register must keep its goods in the user's data
# folder: ~/.local/share/zakromnik is made on the first start, nothing is
# written to the working folder, and goods put there beforehand are the
# ones the window keeps (its sort saves them, sorted, to that file).
#
#     tests/package/launch-entry.sh path/to/zakromnik.desktop
#
# Runs on the display in DISPLAY (check-installed.sh starts one). Needs xdotool and
# iconv. Exits non-zero at the first failure; every wait has a limit.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "${DISPLAY:-}" ]; then
    echo "usage: DISPLAY=:N $0 path/to/zakromnik.desktop" >&2
    exit 2
fi
entry=$1

home=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "$home" ]; then rm -rf "$home"; fi
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -n "$home" ] && [ -f "$home/app.log" ] && sed 's/^/  app: /' "$home/app.log" >&2
    exit 1
}

# goods: the goods file of the given goods.
source "$(dirname "${BASH_SOURCE[0]}")/../support/goods-file.sh"

exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
[ -n "$exec_line" ] || fail "no Exec line in $entry"
read -ra words <<< "$exec_line"
command=()
for word in "${words[@]}"; do
    [[ $word == %? ]] || command+=("$word")
done
echo "   Exec=$exec_line"

# Starts the entry's command from the given folder with the scratch home,
# and waits for the window with the given caption.
start() {
    (cd "$1" && exec env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        XAUTHORITY="${XAUTHORITY:-}" "${command[@]}") > "$home/app.log" 2>&1 &
    app_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1) || true
    [ -n "$window" ] || fail "no window \"$2\""
}

stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# Waits until the file holds exactly the bytes given on standard input.
expect_file() {
    cat > "$home/expected"
    for _ in $(seq 100); do
        cmp -s "$home/expected" "$1" && return 0
        sleep 0.1
    done
    echo "expected:" >&2; od -c "$home/expected" >&2
    echo "$1:" >&2; od -c "$1" >&2 || true
    fail "$1 differs"
}

# Sorts the register by country with the keyboard, as a person does: a
# click on the first good's row puts the focus into the grid (under its
# header row at 8, 40), End goes to the empty last row, and Tab reaches
# "Сортировать" past the country list and "Добавить".
sort_by_country() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 100 76 click 1
    sleep 0.3
    xdotool key --delay 60 End Tab Tab Tab space
}

launch_from() {
    local where=$1
    home=$(mktemp -d)
    local folder=$where
    [ "$where" = home ] && folder=$home
    local data=$home/.local/share/zakromnik
    local before=absent
    [ -e "$folder/goods.txt" ] && before=$(sha256sum < "$folder/goods.txt")

    # With no goods.txt yet the register says "File not found" before its
    # window shows, as it does in any folder.
    echo "== from $where: the first start makes the register's folder"
    start "$folder" "Ошибка"
    [ -d "$data" ] || fail "no folder $data"
    stop

    echo "== from $where: the goods kept there are the ones the window shows and saves"
    goods "Чай" "Индия" 5 "Рис" "Бразилия" 7 > "$data/goods.txt"
    start "$folder" "Закромник"
    sort_by_country
    goods "Рис" "Бразилия" 7 "Чай" "Индия" 5 | expect_file "$data/goods.txt"
    stop

    local after=absent
    [ -e "$folder/goods.txt" ] && after=$(sha256sum < "$folder/goods.txt")
    [ "$before" = "$after" ] || fail "the start folder's goods.txt was written"
    echo "   kept in $data; $folder/goods.txt untouched"
    rm -rf "$home"
    home=""
}

launch_from /
launch_from home
