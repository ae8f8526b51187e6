# apt_get: apt-get, as root or through sudo, that first waits up to five
# minutes for the package locks which another apt-get or dpkg holds (a
# desktop's automatic updates run just so), and says so. apt-get's own
# DPkg::Lock::Timeout covers the dpkg lock only, not the one of
# "apt-get update", and waits without a word under -qq. Sourced.

apt_lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
apt_lock_wait=${ZAK_APT_LOCK_WAIT:-300}

# Whether a process holds one of the locks: /proc/locks, which any user
# may read, names each locked file by its inode.
apt_locked() {
    local file inode
    for file in "${apt_lock_files[@]}"; do
        inode=$(stat -c %i "$file" 2> /dev/null) || continue
        grep -q ":$inode " /proc/locks && return 0
    done
    return 1
}

# Whether apt_get may run apt-get: as root, or through a sudo that lets
# this user in (asking for the password once where there is a terminal).
apt_get_allowed() {
    [[ $(id -u) -eq 0 ]] && return 0
    command -v sudo > /dev/null || return 1
    if [[ -t 0 ]]; then sudo -v; else sudo -n true 2> /dev/null; fi
}

apt_get() {
    local sudo=() waited=0
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    while apt_locked && ((waited < apt_lock_wait)); do
        ((waited == 0)) && echo "Waiting for the package lock, which another apt-get or dpkg holds..." >&2
        sleep 1
        waited=$((waited + 1))
    done
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=60 "$@"
}
