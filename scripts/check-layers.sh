#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it.
#   - Core folders: the order is the "Layers" line of HACKING.md, lowest first; none of them
#     (their ui/ folders aside) includes a window header (app/).
#   - Windows: a ui/ folder and the windows' base (app/base/) include core, platform and the
#     base, never the main window (the rest of app/); the base includes no ui/ folder either.
# Usage: check-layers.sh [TOP] (default: the tree this script lies in).
set -euo pipefail
top="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
line="$(grep -m1 '^Layers, lowest first:' "$top/HACKING.md")" || { echo "HACKING.md has no Layers line" >&2; exit 2; }
read -r -a layers <<<"$(echo "${line#*:}" | tr -d '`.' | tr ',' ' ')"
status=0

# includes DIR PATTERN [grep options...]: prints the matching include lines of the sources under DIR.
includes() {
  local dir="$1" pattern="$2"
  shift 2
  grep -rnE --include='*.h' --include='*.cpp' "$@" "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$pattern" "$dir"
}

for ((i = 0; i < ${#layers[@]}; i++)); do
  low="${layers[i]}"
  [ -d "$top/src/$low" ] || { echo "no folder src/$low" >&2; status=1; continue; }
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    high="${layers[j]}"
    if includes "$top/src/$low" "$high/"; then
      echo "src/$low includes src/$high, which lies above it" >&2
      status=1
    fi
  done
  if includes "$top/src/$low" "app/" --exclude-dir=ui; then
    echo "src/$low includes a window header (app/); only its ui/ folder may, and only app/base/" >&2
    status=1
  fi
done

# The windows: ui/ folders and the base see the base, never the main window.
mapfile -t window_dirs < <(find "$top/src" -type d -name ui | sort)
[ -d "$top/src/app/base" ] && window_dirs+=("$top/src/app/base")
for dir in "${window_dirs[@]}"; do
  if includes "$dir" 'app/[^"]*"' | grep -v '#[[:space:]]*include[[:space:]]*"app/base/'; then
    echo "${dir#"$top"/} includes the main window (app/ outside app/base/)" >&2
    status=1
  fi
done
if [ -d "$top/src/app/base" ] && includes "$top/src/app/base" '[a-z]+/ui/'; then
  echo "src/app/base includes a tool window (a ui/ folder)" >&2
  status=1
fi
exit $status
