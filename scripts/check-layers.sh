#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it.
#   - Core folders: the order is the "Layers" line of HACKING.md, lowest first; none of them
#     (their ui/ folders aside) includes a window header (app/) or the Qt side of the platform
#     layer (platform/qt/).
#   - The platform layer lies below all of them: platform/, its Qt side too, includes nothing of
#     src/ but common/ and platform/.
#   - Windows: a ui/ folder and the windows' base (app/base/) include core, platform and the
#     base, never the main window (the rest of app/); the base includes no ui/ folder either.
#     A ui/ folder includes another ui/ folder only where the "Tool windows that open another"
#     line of HACKING.md lists the pair ("geotag/ui opens report/ui"), or the one header that a
#     "Window classes a tool window borrows" line names ("a/ui uses b/ui/Class.h"; HACKING.md has
#     none: a window part two tool windows share lives in app/base/); a core folder includes none.
#   - Project headers are named by their path from src/ in quotes: no "../" or "./" (nor, under
#     src/, a path relative to the including folder, such as "ui/Dlg.h" from geotag/), and no
#     <common/Time.h>, which the checks above would not see.
# Usage: check-layers.sh [TOP] (default: the tree this script lies in).
set -euo pipefail
top="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
line="$(grep -m1 '^Layers, lowest first:' "$top/HACKING.md")" || { echo "HACKING.md has no Layers line" >&2; exit 2; }
read -r -a layers <<<"$(echo "${line#*:}" | tr -d '`.' | tr ',' ' ')"
status=0
work_loop="$(mktemp)"
trap 'rm -f "$work_loop"' EXIT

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
  if includes "$top/src/$low" '[a-z]+/ui/' --exclude-dir=ui; then
    echo "src/$low includes a tool window (a ui/ folder); only the windows may" >&2
    status=1
  fi
  if includes "$top/src/$low" "platform/qt/" --exclude-dir=ui; then
    echo "src/$low includes the Qt side of the platform layer (platform/qt/); only its ui/ folder may" >&2
    status=1
  fi
done

# The platform layer: common/ and itself only.
if [ -d "$top/src/platform" ]; then
  if includes "$top/src/platform" '[^"]*/' | grep -vE '#[[:space:]]*include[[:space:]]*"(common|platform)/'; then
    echo "src/platform includes src/ above common/ (it may include common/ and platform/ only)" >&2
    status=1
  fi
  if includes "$top/src/platform" "platform/qt/" --exclude-dir=qt; then
    echo "src/platform includes its Qt side (platform/qt/), which only the windows link" >&2
    status=1
  fi
  # No circle of files: a file's .h and .cpp are one node, each include an edge (tsort finds loops).
  if ! { includes "$top/src/platform" 'platform/[^"]+\.h"' || true; } | sed -E \
    -e "s|^$top/src/platform/([^:]+)\.(h\|cpp):[0-9]+:[^\"]*\"platform/([^\"]+)\.h\".*|\1 \3|" |
    tsort >/dev/null 2>"$work_loop"; then
    echo "src/platform has files that include each other in a circle:" >&2
    sed -n 's/^tsort: //p' "$work_loop" | grep -v 'input contains a loop' >&2
    status=1
  fi
fi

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

# Which tool window opens which: "Tool windows that open another: `a/ui` opens `b/ui`, ...".
openings=()
if line="$(grep -m1 '^Tool windows that open another:' "$top/HACKING.md")"; then
  IFS=',' read -r -a pairs <<<"$(echo "${line#*:}" | tr -d '`.')"
  for pair in "${pairs[@]}"; do
    read -r opener verb opened rest <<<"$pair"
    if [ "$verb" != opens ] || [ -z "$opened" ] || [ -n "$rest" ]; then
      echo "HACKING.md: \"$pair\" is not \"<folder>/ui opens <folder>/ui\"" >&2
      exit 2
    fi
    openings+=("$opener>$opened")
  done
fi
# A window class one tool window's folder lends another: "Window classes a tool window borrows:
# `a/ui` uses `b/ui/Class.h`, ...". Only that header, not the rest of b/ui.
borrowed=()
if line="$(grep -m1 '^Window classes a tool window borrows:' "$top/HACKING.md")"; then
  IFS=',' read -r -a pairs <<<"$(echo "${line#*:}" | tr -d '`' | sed -E 's/\.$//')"
  for pair in "${pairs[@]}"; do
    read -r user verb header rest <<<"$pair"
    if [ "$verb" != uses ] || [ -z "$header" ] || [ -n "$rest" ]; then
      echo "HACKING.md: \"$pair\" is not \"<folder>/ui uses <folder>/ui/<header>\"" >&2
      exit 2
    fi
    borrowed+=("$user>$header")
  done
fi
for dir in "${window_dirs[@]}"; do
  own="${dir#"$top"/src/}"
  [ "$own" = app/base ] && continue
  while IFS= read -r hit; do
    opened="$(echo "$hit" | sed -E 's/^[^"]*"([a-z]+\/ui)\/.*/\1/')"
    [ "$opened" = "$own" ] && continue
    header="$(echo "$hit" | sed -E 's/^[^"]*"([^"]+)".*/\1/')"
    allowed=no
    for pair in "${openings[@]}"; do [ "$pair" = "$own>$opened" ] && allowed=yes; done
    for pair in "${borrowed[@]}"; do [ "$pair" = "$own>$header" ] && allowed=yes; done
    [ $allowed = yes ] && continue
    echo "$hit" >&2
    echo "src/$own includes the tool window $opened, which HACKING.md does not let it open" >&2
    status=1
  done < <(includes "$dir" '[a-z]+/ui/' || true)
done

# How project headers are named: by their path from src/ (or from tests/, tools/ for the tests'
# support/ and the demo/ generator), in quotes.
mapfile -t src_dirs < <(find "$top/src" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
project_dirs=("${src_dirs[@]}")
[ -d "$top/tests/support" ] && project_dirs+=(support)
[ -d "$top/tools/demo" ] && project_dirs+=(demo)
project="$(IFS='|'; echo "${project_dirs[*]}")"
for d in src tests bench fuzz tools; do
  [ -d "$top/$d" ] || continue
  if includes "$top/$d" '(\./|\.\./|[^"]*/\.\.?/)'; then
    echo "$d/ includes a header through ./ or ../ (name it by its path from src/)" >&2
    status=1
  fi
  if grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($project)/" "$top/$d"; then
    echo "$d/ includes a project header in angle brackets (write it in quotes)" >&2
    status=1
  fi
done
if [ ${#src_dirs[@]} -gt 0 ] &&
  includes "$top/src" '[^"]*/' | grep -vE "#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${src_dirs[*]}"))/"; then
  echo "src/ names a header relative to the including folder (name it by its path from src/)" >&2
  status=1
fi
exit $status
