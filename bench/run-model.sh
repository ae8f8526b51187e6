#!/usr/bin/env bash
# Builds the model benchmark in Release in its own build folder and runs it.
# Arguments go to the benchmark: [GOODS [COUNTRIES]], 1000000 and 200 by
# default. TMPDIR chooses where the register is made. The benchmark and the
# tools it runs all run on one core (ZAK_BENCH_CPU, 0 by default): the
# figures are those of the model's own work, whatever the machine has.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZAK_BENCH_BUILD_DIR:-$here/build-bench}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZAK_BUILD_UI=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
log="$build/model_bench-build.log"
cmake --build "$build" -j"$(nproc)" --target model_bench zakromnik-check >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
exec taskset -c "${ZAK_BENCH_CPU:-0}" "$build/bench/model_bench" "$@"
