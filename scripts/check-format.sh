#!/usr/bin/env bash
# Fails when a C++ file of the tree (src/, tests/, bench/, fuzz/, tools/) differs from what
# clang-format makes of it with the tree's .clang-format, and names those files. Only clang-format
# 14 judges: other versions lay out some lines otherwise. `clang-format-14 -i FILE` mends a file.
# Usage: check-format.sh [TOP] (default: the tree this script lies in). KRV_CLANG_FORMAT names the
# program when it is not clang-format-14 or clang-format on PATH.
set -euo pipefail
top="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
[ -f "$top/.clang-format" ] || { echo "$top has no .clang-format" >&2; exit 2; }

tool="${KRV_CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q 'version 14\.'; then
      tool="$candidate"
      break
    fi
  done
fi
[ -n "$tool" ] || { echo "no clang-format 14 on PATH (Debian: clang-format-14)" >&2; exit 2; }

dirs=()
for d in src tests bench fuzz tools; do [ -d "$top/$d" ] && dirs+=("$top/$d"); done
[ ${#dirs[@]} -gt 0 ] || { echo "$top has none of src/ tests/ bench/ fuzz/ tools/" >&2; exit 2; }
mapfile -d '' files < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || exit 0

# --dry-run -Werror reports each place that would change as "FILE:LINE:COL: error: ..." and fails.
if report="$(printf '%s\0' "${files[@]}" | xargs -0 "$tool" --style=file --dry-run -Werror 2>&1)"; then
  exit 0
fi
differing="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | sed -E 's/:[0-9]+:[0-9]+: error$//' | sort -u)"
if [ -z "$differing" ]; then
  echo "$tool failed:" >&2
  echo "$report" >&2
  exit 2
fi
echo "These files differ from .clang-format ($tool -i FILE mends one):" >&2
sed "s#^$top/##" <<<"$differing" >&2
exit 1
