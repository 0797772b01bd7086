#!/usr/bin/env bash
# Shared set-up of the run and test commands: installs missing Debian packages, makes the
# comma-decimal test locale, configures and builds. Safe to run again; quick when nothing changed.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-webengine-dev qt6-charts-dev
  libexiv2-dev libminizip-dev zlib1g-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-cjk xvfb xauth libxcb1-dev)
# libxcb1-dev (above): the tests' own connection to their private X server (tests/x11/);
# openbox: the window manager the tests under a private X server start (tests/x11/); weston and
# qt6-wayland: the compositor and Qt's platform of the tests under a private Wayland compositor
# (tests/wayland/).
test_pkgs=(gpsbabel libxml2-utils proj-bin libimage-exiftool-perl gdal-bin shapelib unzip locales
  chromium clang-14 libclang-rt-14-dev clang-format-14 openbox weston qt6-wayland)
# Node.js for the page tests: a machine may already carry its own build (with npm inside);
# Debian's packages are only taken when there is none.
command -v node >/dev/null 2>&1 || test_pkgs+=(nodejs)
command -v npm >/dev/null 2>&1 || test_pkgs+=(npm)
# The desktop's opener with its type database, as GNOME has them (the opener tests' stand-in desktop).
test_pkgs+=(xdg-utils libglib2.0-bin shared-mime-info)

krv_missing_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

krv_install() {
  local missing
  missing="$(krv_missing_packages "$@")"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  else
    echo "These Debian packages are missing. Install them, then run this command again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
}

krv_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "The test locale de_DE.UTF-8 is missing: sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8" >&2
    exit 1
  fi
}

# krv_build [targets...]: everything, or only the targets named.
krv_build() {
  local dir="$top/build"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
}
