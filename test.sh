#!/usr/bin/env bash
# Builds the register and runs all its tests. Extra arguments go to CMake,
# e.g. -DZAK_SANITIZE=ON; ZAK_BUILD_DIR chooses the build folder, ZAK_JOBS
# how many compilers and tests run at once (by default one per processor).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${ZAK_BUILD_DIR:-$here/build}
jobs=${ZAK_JOBS:-$(nproc)}

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZAK_WERROR=ON "$@"
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
