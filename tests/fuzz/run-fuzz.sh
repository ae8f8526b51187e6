#!/usr/bin/env bash
# Builds the goods-file fuzzer with clang in its own build folder and runs it
# for SECONDS (default 60) on a fresh copy of the seeds. Ends non-zero when
# it finds an input that fails, and says where that input is.
#   tests/fuzz/run-fuzz.sh [SECONDS]
# ZAK_FUZZ_BUILD_DIR chooses the build folder (default build-fuzz);
# ZAK_FUZZ_JOBS > 1 runs that many fuzzing processes (libFuzzer's -fork).
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${ZAK_FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAK_FUZZ=ON -DZAK_BUILD_UI=OFF -DZAK_BUILD_BENCH=OFF \
  -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" --target goods_file_fuzz -j"$(nproc)"

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
rm -rf "$corpus"
mkdir -p "$corpus" "$findings"
cp "$here"/seeds/* "$corpus"/
cp "$here"/regressions/* "$corpus"/ 2>/dev/null || true

jobs=()
if [ "${ZAK_FUZZ_JOBS:-1}" -gt 1 ]; then jobs=(-fork="$ZAK_FUZZ_JOBS"); fi

before=$(ls "$findings" | wc -l)
status=0
"$build/tests/fuzz/goods_file_fuzz" -max_total_time="$seconds" -max_len=8192 -dict="$here/goods.dict" \
  -artifact_prefix="$findings/" -print_final_stats=1 "${jobs[@]}" "$corpus" || status=$?

if [ "$status" -ne 0 ]; then
  echo "run-fuzz: the fuzzer ended with $status; the failing input is in $findings:" >&2
  ls -t "$findings" | head -n "$(( $(ls "$findings" | wc -l) - before ))" | sed "s|^|  $findings/|" >&2
  echo "run-fuzz: copy it into $here/regressions/ so that fuzz.replay keeps it." >&2
fi
exit "$status"
