#!/usr/bin/env bash
# Builds the release and the sanitizer presets, runs every test in both, then runs every fuzz target over its
# seed corpus for a bounded time. Ends with one "tests: N passed, N failed, N skipped" line.
#
# The outside test files (public suites of the formats read) are taken from QUORREL_CORPORA_DIR, by default
# ../shared/corpora beside the checkout; without them the tests that need them skip and the fuzz targets start
# from the project's own seeds only.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
corpora=$(realpath -m "${QUORREL_CORPORA_DIR:-$source_dir/../shared/corpora}")
cd "$source_dir"
bash scripts/require-packages.sh

jobs=$(nproc)
passed=0
failed=0
skipped=0
skipped_for_corpora=0

run_preset() {
  local preset=$1
  cmake --preset "$preset" -DQUORREL_CORPORA_DIR="$corpora" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  local log junit
  log=$(mktemp)
  junit=$(mktemp)
  local status=0
  ctest --preset "$preset" -j "$jobs" --output-junit "$junit" 2>&1 | tee "$log" || status=1
  local summary
  summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -1 || true)
  if [ -z "$summary" ]; then
    rm -f "$log" "$junit"
    echo "ctest ($preset) printed no summary" >&2
    exit 1
  fi
  # The total counts skipped tests as well; ctest lists them, one a line, under "did not run".
  local total fails skips corpus_skips
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  fails=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
  skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  # Each test that skips for want of the outside files prints this reason once in its output.
  corpus_skips=$(grep -c "outside test files not found at" "$junit" || true)
  rm -f "$log" "$junit"
  passed=$((passed + total - fails - skips))
  failed=$((failed + fails))
  skipped=$((skipped + skips))
  skipped_for_corpora=$((skipped_for_corpora + corpus_skips))
  return $status
}

status=0
run_preset release || status=1
run_preset asan || status=1

# Fuzz targets: each runs over its own seeds and, where one exists, the outside corpus of its format.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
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

if [ "$skipped_for_corpora" -gt 0 ]; then
  echo "$skipped_for_corpora tests skipped: no outside test files at $corpora;" \
    "put them there or run QUORREL_CORPORA_DIR=<folder> bash scripts/test.sh"
fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit $status
