#!/usr/bin/env bash
# Builds the window in the checkout's build-run/ (ZAK_BUILD_DIR chooses
# another folder) and starts it in the current folder, where it keeps its
# goods.txt. Without a display it installs Xvfb and says how to start the
# window on it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${ZAK_BUILD_DIR:-$here/build-run}

headless=()
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && headless=(--headless)
bash "$here/scripts/install-deps.sh" --run-only "${headless[@]}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DZAK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zakromnik zakromnik-check

if [[ ${#headless[@]} -gt 0 ]]; then
  echo "There is no display to show the window on." >&2
  echo "On a machine without one, run it under Xvfb:  xvfb-run -a $build/ui/zakromnik" >&2
  exit 1
fi
exec "$build/ui/zakromnik" "$@"
