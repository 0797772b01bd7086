#!/usr/bin/env bash
# The layer check against small trees: each case is one include that must fail it (or pass).
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECTED(pass|fail) FILE INCLUDE
case_() {
  local name="$1" expected="$2" file="$3" include="$4" tree="$work/$1"
  mkdir -p "$tree/src"/{common,device,geotag/ui,app/base}
  echo 'Layers, lowest first: common, device, geotag.' >"$tree/HACKING.md"
  mkdir -p "$(dirname "$tree/src/$file")"
  printf '#include "%s"\n' "$include" >"$tree/src/$file"
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: $file including $include should $expected the check, it did $got" >&2
    failures=$((failures + 1))
  fi
}

case_ lower_layer            pass geotag/Photo.cpp         device/Log.h
case_ higher_layer           fail device/Log.cpp           geotag/Photo.h
case_ core_into_window       fail geotag/Photo.cpp         app/base/ToolWindow.h
case_ ui_into_base           pass geotag/ui/Dlg.cpp        app/base/ToolWindow.h
case_ ui_into_main_window    fail geotag/ui/Dlg.cpp        app/KrvToolDlg.h
case_ ui_spaced_include      fail geotag/ui/Dlg.cpp        'app/MenuCommands.h" // x'
case_ base_into_main_window  fail app/base/ToolWindow.cpp  app/KrvToolDlg.h
case_ base_into_tool_window  fail app/base/ToolWindow.cpp  geotag/ui/Dlg.h
case_ main_window_into_ui    pass app/MenuCommands.cpp     geotag/ui/Dlg.h

# And the real tree passes.
"$check" || { echo "FAIL the tree itself does not pass the layer check" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
