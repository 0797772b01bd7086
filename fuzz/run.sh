#!/usr/bin/env bash
# fuzz/run.sh [SECONDS] [TARGET...]: builds the fuzz targets (clang, libFuzzer, ASan+UBSan) in
# build-fuzz/, makes their seed corpora from the demo device and runs each target for SECONDS
# (default 5: the smoke run of the test command) on its corpus, which grows in build-fuzz/corpus/.
# Targets are named without the fuzz_ prefix (log_loader, gpx_import, ...); default all.
# Findings (crash-*, leak-*, timeout-*) land in build-fuzz/findings/<target>/; any finding fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-5}"
shift || true
build="${KRV_FUZZ_BUILD:-$top/build-fuzz}"
cxx="${KRV_FUZZ_CXX:-clang++-14}"

mkdir -p "$build"
# Quiet unless the build fails; then its last lines say why.
if ! { [ -f "$build/build.ninja" ] || cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx"; } \
    >"$build/build.log" 2>&1 || ! cmake --build "$build" -j "${KRV_FUZZ_JOBS:-$(nproc)}" >>"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "fuzz build failed (whole log: $build/build.log)" >&2
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$top"/fuzz/fuzz_*.cpp; do
    n="$(basename "$f" .cpp)"
    targets+=("${n#fuzz_}")
  done
fi

seeds="$build/seeds"
if [ ! -d "$seeds" ] || [ "$build/krv_fuzz_seeds" -nt "$seeds" ]; then
  rm -rf "$seeds"
  "$build/krv_fuzz_seeds" "$seeds" >/dev/null
fi

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  log="$build/findings/$t.log"
  # The seeds join the growing corpus; -max_len leaves room for a whole GPX or LOG seed.
  if "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "$seeds/$t" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz_$t: ${seconds} s, $runs runs, no finding"
  else
    echo "fuzz_$t: FINDING (see $log and $findings/)" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
done
exit $status
