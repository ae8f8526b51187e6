# Shell helpers of the scripts that drive the real programs; sourced.

# The goods file of the given goods, three UTF-8 texts each, as code page
# 1251 bytes with CR LF line ends.
goods() {
    while [ $# -gt 0 ]; do
        printf '%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3"
        shift 3
    done | iconv -f UTF-8 -t CP1251
}
