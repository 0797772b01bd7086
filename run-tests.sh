#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (core, windows, peer tools, pages).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/setup.sh"
krv_install "${build_pkgs[@]}" "${test_pkgs[@]}"
krv_test_locale
[ -x "$top/tests/pages/setup.sh" ] && "$top/tests/pages/setup.sh"
krv_build
cd "$top/build"
ctest -j "$(nproc)" --output-on-failure --timeout 600 "$@"
# A smoke run of every fuzz target (clang, libFuzzer, ASan+UBSan), a few seconds each; a longer
# run is `fuzz/run.sh SECONDS`.
"$top/fuzz/run.sh" 5
