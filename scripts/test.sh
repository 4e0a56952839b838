#!/usr/bin/env bash
# Builds the release and the sanitizer presets, runs every test in both, then runs every fuzz target over its
# seed corpus for a bounded time. Ends with one "tests: N passed, N failed" line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/require-packages.sh

jobs=$(nproc)
passed=0
failed=0

run_preset() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  local log
  log=$(mktemp)
  local status=0
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log" || status=1
  local summary
  summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -1 || true)
  rm -f "$log"
  if [ -z "$summary" ]; then
    echo "ctest ($preset) printed no summary" >&2
    exit 1
  fi
  local total fails
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  fails=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - fails))
  failed=$((failed + fails))
  return $status
}

status=0
run_preset release || status=1
run_preset asan || status=1

# Fuzz targets: each runs over its own seeds and, where one exists, the outside corpus of its format.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
corpora="$(pwd)/../shared/corpora"
for binary in build/fuzz/fuzz/fuzz_*; do
  [ -x "$binary" ] || continue
  reader=${binary##*/fuzz_}
  seeds=()
  [ -d "fuzz/corpus/$reader" ] && seeds+=("fuzz/corpus/$reader")
  [ -d "$corpora/$reader" ] && seeds+=("$corpora/$reader")
  # A second reader of a format (3ds_names) starts from that format's outside files too.
  [ "${reader%_names}" != "$reader" ] && [ -d "$corpora/${reader%_names}" ] && seeds+=("$corpora/${reader%_names}")
  scratch=$(mktemp -d)
  echo "== fuzz_$reader over ${seeds[*]:-no seeds}"
  if "$binary" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$scratch" "${seeds[@]}" >"$scratch.log" 2>&1; then
    passed=$((passed + 1))
  else
    tail -40 "$scratch.log"
    failed=$((failed + 1))
    status=1
  fi
  rm -rf "$scratch" "$scratch.log"
done

echo "tests: $passed passed, $failed failed"
exit $status
