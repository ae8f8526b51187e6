# Shell helpers of the scripts that drive the real programs; sourced.

# The goods file of the given goods, three UTF-8 texts each, as code page
# 1251 bytes with CR LF line ends.
goods() {
    while [ $# -gt 0 ]; do
        printf '%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3"
        shift 3
    done | iconv -f UTF-8 -t CP1251
}

# Starts an X server of the script's own, its files in the given folder,
# and points Qt at it at the scale of one; sets xvfb_pid for the script's
# cleanup. The script defines fail.
start_x_server() {
    exec 3> "$1/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    [ -s "$1/display" ] || fail "Xvfb did not start: $(cat "$1/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$1/display")"
    export QT_QPA_PLATFORM=xcb
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
}
