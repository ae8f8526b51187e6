#!/usr/bin/env bash
# install-deps.sh run by a user whom sudo does not let in, on a machine
# that lacks packages: one line names them for an administrator, and it
# exits with 1 without trying apt-get. The lack is made by a dpkg-query
# that knows no package, first on the path; the user is uid 65534, who
# runs copies of the scripts (the checkout may be in a folder only root
# can enter).
#
#     tests/setup/no-sudo.sh
#
# Needs root, to run the script as that user; run by another user it says
# so and exits with 77, which CTest counts as skipped.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root: to run the set-up as a user whom sudo does not let in"
    exit 77
fi
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; sed 's/^/  install-deps: /' "$work/err" >&2 || true; exit 1; }

mkdir "$work/bin" "$work/scripts"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
cp "$scripts/install-deps.sh" "$scripts/apt-get-waiting.sh" "$work/scripts"
chmod -R a+rX "$work"
chmod 755 "$work/bin/dpkg-query"
status=0
(cd /tmp && setpriv --reuid=65534 --regid=65534 --clear-groups env PATH="$work/bin:$PATH" \
    bash "$work/scripts/install-deps.sh" --run-only < /dev/null > "$work/out" 2> "$work/err") || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
[ ! -s "$work/out" ] || fail "it wrote on standard output: $(cat "$work/out")"
[ "$(wc -l < "$work/err")" -eq 1 ] || fail "not one line on standard error"
expected="Missing packages; ask an administrator to install them: apt-get install build-essential cmake g++ pkg-config qt6-base-dev qt6-translations-l10n fonts-dejavu-core libzip-dev libtinyxml2-dev"
[ "$(cat "$work/err")" = "$expected" ] || fail "not the line that names the packages"
echo "told in one line; passed"
