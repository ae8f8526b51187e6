#!/usr/bin/env bash
# Installs with apt-get whatever the build and the tests need and the
# machine lacks. Quiet when everything is there. gnumeric is for the tests
# only: its ssconvert opens the spreadsheets that zakromnik-check writes.
set -euo pipefail

packages=(
  build-essential cmake g++ pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev fonts-dejavu-core
  libzip-dev libtinyxml2-dev
  xvfb xauth xdotool x11-apps imagemagick
  clang libclang-rt-14-dev clang-format clang-tidy
  util-linux strace acl
  dpkg-dev file desktop-file-utils appstream lintian
  qt6-translations-l10n qt6-wayland weston python3
  dbus at-spi2-core python3-pyatspi
  gnumeric
)
# --run-only: what run.sh needs to build and start the window; with
# --headless also Xvfb, for the xvfb-run that run.sh suggests when there
# is no display (xvfb-run needs xauth, which xvfb only recommends).
# --package: what the Debian package is made with, the same build and
# dpkg-dev and file, with which CPack finds its dependencies.
run_only=(build-essential cmake g++ pkg-config qt6-base-dev qt6-translations-l10n fonts-dejavu-core
  libzip-dev libtinyxml2-dev)
if [[ "${1:-}" == "--run-only" ]]; then
  packages=("${run_only[@]}")
  [[ "${2:-}" == "--headless" ]] && packages+=(xvfb xauth)
elif [[ "${1:-}" == "--package" ]]; then
  packages=("${run_only[@]}" dpkg-dev file)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

source "$(dirname "${BASH_SOURCE[0]}")/apt-get-waiting.sh"
if ! apt_get_allowed; then
    echo "Missing packages; ask an administrator to install them: apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >&2
