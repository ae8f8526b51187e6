#!/usr/bin/env bash
# Builds the window benchmark in Release in its own build folder and runs it
# offscreen on one core (ZAK_BENCH_CPU, 0 by default). Arguments go to the
# benchmark: [GOODS [COUNTRIES]].
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZAK_BENCH_BUILD_DIR:-$here/build-bench-ui}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
log="$build/ui_bench-build.log"
cmake --build "$build" -j"$(nproc)" --target ui_bench >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen exec taskset -c "${ZAK_BENCH_CPU:-0}" "$build/bench/ui_bench" "$@"
