#!/usr/bin/env bash
# Checks the production code of model/, ui/ and tools/ against the tree's
# .clang-format and .clang-tidy; any finding fails. The build folder
# (default: build) must hold compile_commands.json, which any configured
# build writes.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
cd "$here"

mapfile -t sources < <(ls model/*.cpp model/*.h ui/*.cpp ui/*.h tools/*.cpp tools/*.h)
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

echo "clang-tidy: the .cpp files of model/, ui/ and tools/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$here/(model|ui|tools)/[^/]*\.cpp$" >"$log" 2>&1 || true
if grep -E '(warning|error):' "$log"; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: clean"
