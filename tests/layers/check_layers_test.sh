#!/usr/bin/env bash
# The layer check against small trees: each case is one include that must fail it (or pass).
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECTED(pass|fail) FILE INCLUDE: FILE (from the tree's top) holds `#include INCLUDE`.
case_() {
  local name="$1" expected="$2" file="$3" include="$4" tree="$work/$1"
  mkdir -p "$tree/src"/{common,device/ui,report/ui,geotag/ui,app/base,platform/qt} "$tree/tests/support" \
    "$tree/tools/demo"
  printf '%s\n' 'Layers, lowest first: common, device, report, geotag.' \
    'Tool windows that open another: `geotag/ui` opens `report/ui`.' \
    'Window classes a tool window borrows: `geotag/ui` uses `device/ui/ListCtrl.h`.' >"$tree/HACKING.md"
  mkdir -p "$(dirname "$tree/$file")"
  printf '#include %s\n' "$include" >"$tree/$file"
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: $file including $include should $expected the check, it did $got" >&2
    failures=$((failures + 1))
  fi
}

# The order of the core folders and the windows.
case_ lower_layer            pass src/geotag/Photo.cpp         '"device/Log.h"'
case_ higher_layer           fail src/device/Log.cpp           '"geotag/Photo.h"'
case_ core_into_window       fail src/geotag/Photo.cpp         '"app/base/ToolWindow.h"'
case_ ui_into_base           pass src/geotag/ui/Dlg.cpp        '"app/base/ToolWindow.h"'
case_ ui_into_main_window    fail src/geotag/ui/Dlg.cpp        '"app/KrvToolDlg.h"'
case_ ui_spaced_include      fail src/geotag/ui/Dlg.cpp        '"app/MenuCommands.h" // x'
case_ base_into_main_window  fail src/app/base/ToolWindow.cpp  '"app/KrvToolDlg.h"'
case_ base_into_tool_window  fail src/app/base/ToolWindow.cpp  '"geotag/ui/Dlg.h"'
case_ main_window_into_ui    pass src/app/MenuCommands.cpp     '"geotag/ui/Dlg.h"'
case_ core_into_tool_window  fail src/geotag/Photo.cpp         '"device/ui/Dlg.h"'

# Which tool window opens which: only the pairs the guide lists.
case_ ui_into_its_own        pass src/geotag/ui/Dlg.cpp        '"geotag/ui/Panel.h"'
case_ ui_opens_listed        pass src/geotag/ui/Dlg.cpp        '"report/ui/ReportDlg.h"'
case_ ui_opens_unlisted      fail src/geotag/ui/Dlg.cpp        '"device/ui/MarkDlg.h"'
case_ ui_borrows_listed      pass src/geotag/ui/Dlg.cpp        '"device/ui/ListCtrl.h"'
case_ ui_borrows_unlisted    fail src/geotag/ui/Dlg.cpp        '"device/ui/ListCtrlImpl.h"'
case_ ui_opens_the_opener    fail src/report/ui/ReportDlg.cpp  '"geotag/ui/Dlg.h"'
case_ ui_opens_unlisted_low  fail src/device/ui/MarkDlg.cpp    '"report/ui/ReportDlg.h"'
case_ core_uses_platform     pass src/device/Log.cpp           '"platform/ZipWriter.h"'
case_ core_into_platform_qt  fail src/device/Log.cpp           '"platform/qt/QtPlatform.h"'
case_ ui_into_platform_qt    pass src/geotag/ui/Dlg.cpp        '"platform/qt/QtPlatform.h"'

# The platform layer: common/ and itself only, its Qt side too.
case_ platform_into_common   pass src/platform/Zip.cpp         '"common/Time.h"'
case_ platform_into_itself   pass src/platform/Zip.cpp         '"platform/AtomicFile.h"'
case_ platform_into_core     fail src/platform/Zip.cpp         '"device/Log.h"'
case_ platform_into_window   fail src/platform/Zip.cpp         '"app/base/ToolWindow.h"'
case_ platform_into_its_qt   fail src/platform/Zip.cpp         '"platform/qt/QtPlatform.h"'
case_ platform_qt_into_core  pass src/platform/qt/Qt.cpp       '"platform/Notifier.h"'
case_ platform_qt_into_main  fail src/platform/qt/Qt.cpp       '"app/KrvToolDlg.h"'
case_ platform_qt_into_base  fail src/platform/qt/Qt.cpp       '"app/base/ToolWindow.h"'
case_ platform_qt_into_ui    fail src/platform/qt/Qt.cpp       '"geotag/ui/Dlg.h"'
case_ platform_qt_into_layer fail src/platform/qt/Qt.cpp       '"geotag/Photo.h"'

# No two files of the platform layer include each other, directly or round a longer circle.
# also_ NAME FILE INCLUDE: one more include in case NAME's tree; circle_ NAME EXPECTED checks it.
also_() {
  local tree="$work/$1" file="$2" include="$3"
  mkdir -p "$(dirname "$tree/$file")"
  printf '#include %s\n' "$include" >>"$tree/$file"
}
circle_() {
  local name="$1" expected="$2" tree="$work/$1"
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: the platform files should $expected the check, they did $got" >&2
    failures=$((failures + 1))
  fi
}
case_ platform_chain pass src/platform/Atomic.cpp '"platform/Replace.h"'
also_ platform_chain src/platform/Atomic.h '"platform/Replace.h"'
also_ platform_chain src/platform/Replace.cpp '"platform/Replace.h"'
also_ platform_chain src/platform/Staged.cpp '"platform/Atomic.h"'
circle_ platform_chain pass
case_ platform_two_way pass src/platform/Atomic.cpp '"platform/Replace.h"'
also_ platform_two_way src/platform/Replace.cpp '"platform/Atomic.h"'
circle_ platform_two_way fail
case_ platform_round_three pass src/platform/Atomic.cpp '"platform/Replace.h"'
also_ platform_round_three src/platform/Replace.h '"platform/Names.h"'
also_ platform_round_three src/platform/Names.cpp '"platform/Atomic.h"'
circle_ platform_round_three fail

# Project headers by their path from src/, in quotes.
case_ dotdot_include         fail src/device/Log.cpp           '"../common/Time.h"'
case_ dotdot_inside_path     fail src/device/Log.cpp           '"device/../geotag/Photo.h"'
case_ dot_include            fail src/device/Log.cpp           '"./Store.h"'
case_ dotdot_in_tests        fail tests/device/log_test.cpp    '"../support/TestSupport.h"'
case_ angle_include          fail src/device/Log.cpp           '<common/Time.h>'
case_ angle_include_spaced   fail src/device/Log.cpp           '  <app/KrvToolDlg.h>'
case_ angle_in_tests         fail tests/device/log_test.cpp    '<device/Log.h>'
case_ angle_test_support     fail tests/device/log_test.cpp    '<support/TestSupport.h>'
case_ angle_system_header    pass src/device/Log.cpp           '<sys/stat.h>'
case_ relative_subfolder     fail src/geotag/Photo.cpp         '"ui/Dlg.h"'
case_ same_folder_header     pass src/geotag/Photo.cpp         '"Photo.h"'
case_ tests_own_folder       pass tests/ui/x_test.cpp          '"ui/fixture.h"'

# And the real tree passes.
"$check" || { echo "FAIL the tree itself does not pass the layer check" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
