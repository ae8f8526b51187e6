#!/usr/bin/env bash
# Builds the register and runs all its tests. Extra arguments go to CMake,
# e.g. -DZAK_SANITIZE=ON; ZAK_BUILD_DIR chooses the build folder, ZAK_JOBS
# how many compilers and tests run at once (by default one per processor).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${ZAK_BUILD_DIR:-$here/build}
jobs=${ZAK_JOBS:-$(nproc)}

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
cmake --build "$build" -j"$jobs"
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 || status=$?
# CTest names a skipped test only; what it said, such as "needs root: ...",
# is in CTest's log.
log=$build/Testing/Temporary/LastTest.log
if [[ -f $log ]]; then
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^needs root: / { print "Skipped " name ": " $0 }' "$log"
fi
exit "$status"
