# Shell helpers of the scripts that drive the real programs; sourced.

# The goods file of the given goods, three UTF-8 texts each, as code page
# 1251 bytes with CR LF line ends.
goods() {
    while [ $# -gt 0 ]; do
        printf '%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3"
        shift 3
    done | iconv -f UTF-8 -t CP1251
}

# A UTF-8 locale for the programs the scripts start, whatever the caller's
# (a root shell often has none): in the C locale Qt writes a window's old
# X caption property (WM_NAME), by which xdotool finds windows, as bytes
# that are no Cyrillic, and xdotool types the Cyrillic texts it is given
# in the locale's character set.
export LC_ALL=C.UTF-8

# Starts an X server of the script's own, its files in the given folder,
# and points Qt at it at the scale of one; sets xvfb_pid for the script's
# cleanup. The script defines fail. The server takes the first display
# number from :100 up, away from the low numbers of the user's own
# sessions, that no server has locked (/tmp/.XN-lock: servers started the
# usual way); on a number that another server holds all the same (started
# with -displayfd, as this one, which locks none) Xvfb fails at once,
# leaving that server as it was, and the next number is tried.
start_x_server() {
    local number
    for number in $(seq 100 199); do
        [ -e "/tmp/.X$number-lock" ] && continue
        : > "$1/display"
        exec 3> "$1/display"
        Xvfb ":$number" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$1/xvfb.log" 2>&1 &
        xvfb_pid=$!
        exec 3>&-
        for _ in $(seq 100); do
            [ -s "$1/display" ] && break
            kill -0 "$xvfb_pid" 2> /dev/null || break
            sleep 0.1
        done
        if [ -s "$1/display" ]; then
            export DISPLAY=":$number"
            export QT_QPA_PLATFORM=xcb
            unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
            return 0
        fi
        kill -0 "$xvfb_pid" 2> /dev/null && fail "Xvfb did not start: $(cat "$1/xvfb.log")"
        wait "$xvfb_pid" || true
    done
    fail "Xvfb found no free display from :100 to :199: $(cat "$1/xvfb.log")"
}
