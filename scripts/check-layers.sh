#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it. The order is the "Layers"
# line of HACKING.md, lowest first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
line="$(grep -m1 '^Layers, lowest first:' "$top/HACKING.md")" || { echo "HACKING.md has no Layers line" >&2; exit 2; }
read -r -a layers <<<"$(echo "${line#*:}" | tr -d '`.' | tr ',' ' ')"
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  low="${layers[i]}"
  [ -d "$top/src/$low" ] || { echo "no folder src/$low" >&2; status=1; continue; }
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    high="${layers[j]}"
    if grep -rn --include='*.h' --include='*.cpp' "#include \"$high/" "$top/src/$low"; then
      echo "src/$low includes src/$high, which lies above it" >&2
      status=1
    fi
  done
done
exit $status
