#!/usr/bin/env bash
# Builds KRV_Tool and starts it on a generated demo device (build/demo/KRV505). The program
# starts minimised into the notification area where the desktop has one (click the icon).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/setup.sh"
krv_install "${build_pkgs[@]}"
krv_build
demo="$top/build/demo"
# (Re)made when missing or incomplete; an existing device keeps the user's changes.
[ -f "$demo/KRV505/SYS/SYS.BIN" ] || "$top/build/krv_make_demo" "$demo"
cd "$demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$top/build/krv_tool"
fi
exec "$top/build/krv_tool"
