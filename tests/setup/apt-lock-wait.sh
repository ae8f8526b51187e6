#!/usr/bin/env bash
# The set-up scripts' apt_get on a busy machine: while another process
# holds dpkg's front-end lock (an fcntl lock, as apt-get takes it) it says
# that it waits, and once the lock is released, three seconds on, it runs
# and succeeds. "apt-get check" takes the lock and changes nothing.
#
#     tests/setup/apt-lock-wait.sh
#
# Needs root (the lock file is root's) and python3; run by another user
# it says so and exits with 77, which CTest counts as skipped.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root: the package lock it holds is root's file"
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/apt-get-waiting.sh"
work=$(mktemp -d)
holder=""
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; sed 's/^/  apt_get: /' "$work/err" >&2 || true; exit 1; }

python3 -c '
import fcntl, sys, time
with open("/var/lib/dpkg/lock-frontend", "w") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    print("held", flush=True)
    time.sleep(3)
' > "$work/held" &
holder=$!
for _ in $(seq 100); do [ -s "$work/held" ] && break; sleep 0.1; done
[ -s "$work/held" ] || fail "the lock could not be taken"
apt_locked || fail "the held lock is not seen"

start=$(date +%s)
apt_get -qq check > "$work/out" 2> "$work/err" || fail "apt_get failed with $?"
took=$(($(date +%s) - start))
grep -q "^Waiting for the package lock" "$work/err" || fail "it did not say that it waits"
((took >= 2)) || fail "it went on after $took s, with the lock held"
wait "$holder"
holder=""
echo "waited $took s, then ran; passed"
