#!/usr/bin/env bash
# Builds the program and installs it with its map icons and a desktop menu entry under PREFIX
# (default: /usr/local as root, ~/.local otherwise): PREFIX/bin/krv_tool,
# PREFIX/share/krv_tool/icons, PREFIX/share/applications/krv_tool.desktop and the program icon.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/setup.sh"
if [ "$(id -u)" -eq 0 ]; then prefix="${1:-/usr/local}"; else prefix="${1:-$HOME/.local}"; fi
krv_install "${build_pkgs[@]}"
krv_build krv_tool krv_icons
cmake --install "$top/build" --prefix "$prefix"
echo "Installed under $prefix: start KRV_Tool from the desktop's menu, or run $prefix/bin/krv_tool [FOLDER]."
