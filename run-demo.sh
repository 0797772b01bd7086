#!/usr/bin/env bash
# Builds what the demo needs (the program, the demo-device generator, the map icons) and starts
# the program on a generated demo device (build/demo/KRV505), named on its command line. The
# program starts minimised into the notification area where the desktop has one (click the icon).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/setup.sh"
krv_install "${build_pkgs[@]}"
krv_build krv_tool krv_make_demo krv_icons
demo="$top/build/demo"
# (Re)made when missing or incomplete; an existing device keeps the user's changes.
[ -f "$demo/KRV505/SYS/SYS.BIN" ] || "$top/build/krv_make_demo" "$demo"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$top/build/krv_tool" "$demo"
fi

# No display: a virtual one of our own, on the first free display number, ended with the program.
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start on :$n" >&2; exit 1; }
  sleep 0.1
done
echo "No display: the program runs on the virtual display :$n (Xvfb, process $xvfb)."
echo "Stop it with Ctrl+C here, or: kill $xvfb (the program ends with its display)."
DISPLAY=":$n" "$top/build/krv_tool" "$demo"
