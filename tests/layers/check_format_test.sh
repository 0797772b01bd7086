#!/usr/bin/env bash
# The format check against small trees: each case is one file that must fail it (or pass).
set -uo pipefail
check="$1" style="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECTED(pass|fail) FILE TEXT: a tree with the real .clang-format and FILE holding TEXT.
case_() {
  local name="$1" expected="$2" file="$3" text="$4" tree="$work/$1"
  mkdir -p "$tree/src" "$(dirname "$tree/$file")"
  cp "$style" "$tree/.clang-format"
  printf '%s\n' "$text" >"$tree/$file"
  if "$check" "$tree" >"$tree.out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: $file holding \"$text\" should $expected the check, it did $got" >&2
    cat "$tree.out" >&2
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -qx "$file" "$tree.out"; then
    echo "FAIL $name: the check did not name $file" >&2
    cat "$tree.out" >&2
    failures=$((failures + 1))
  fi
}

case_ formatted_source      pass src/common/a.cpp      'int x = 1;'
case_ misformatted_source   fail src/common/a.cpp      'int  x=1;'
case_ misformatted_header   fail src/common/a.h        'int  f( int y );'
case_ misformatted_test     fail tests/ui/a_test.cpp   'int  x=1;'
case_ misformatted_tool     fail tools/demo/a.cpp      'int  x=1;'
case_ misformatted_bench    fail bench/bench_a.cpp     'int  x=1;'
case_ misformatted_fuzz     fail fuzz/fuzz_a.cpp       'int  x=1;'
case_ long_line             fail src/common/a.cpp      "int f() { return $(printf '1 + %.0s' {1..40})1; }"
# The tree's own style, not a default one: 120 columns, the pointer beside its type.
case_ line_of_100_columns   pass src/common/a.cpp      "const int kSum = $(printf '1 + %.0s' {1..20})1;"
case_ pointer_by_the_name   fail src/common/a.cpp      'int *p = nullptr;'
case_ unsorted_includes     fail src/common/a.cpp      $'#include "common/b.h"\n#include "common/a.h"'
case_ build_folder_ignored  pass build/gen/a.cpp       'int  x=1;'
case_ other_text_ignored    pass src/common/notes.txt  'int  x=1;'

exit $((failures > 0))
