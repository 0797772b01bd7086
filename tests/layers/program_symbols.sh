#!/usr/bin/env bash
# The installed program carries no test code: none of the test hooks (app/TestHooks) and none of
# the test seams' setters (*TestSeam.cpp) is linked into it.
# Usage: program_symbols.sh PROGRAM TEST_PROGRAM (TEST_PROGRAM, the variant with the test hooks,
# shows that the symbols are read at all).
set -uo pipefail
program="$1" test_program="$2"
test_code='InstallTestScriptFromEnvironment|TestEvent\(|SetPhotoRenameFault|SetConversionWorkHookForTest|ForTest\('

program_symbols="$(nm -C --defined-only "$program")" || { echo "cannot read the symbols of $program" >&2; exit 2; }
test_symbols="$(nm -C --defined-only "$test_program")" || { echo "cannot read the symbols of $test_program" >&2; exit 2; }
if ! grep -qE 'InstallTestScriptFromEnvironment' <<<"$test_symbols"; then
  echo "the test program $test_program shows no test hook: its symbols are not what they seem" >&2
  exit 2
fi
if found="$(grep -E "$test_code" <<<"$program_symbols")"; then
  echo "the installed program $program carries test code:" >&2
  echo "$found" >&2
  exit 1
fi
exit 0
