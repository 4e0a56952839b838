#!/usr/bin/env bash
# Builds torvane and runs it on the sample data folder in examples/, in a scratch copy so the checkout stays
# clean, then prints each run's Torvane.log and exit code. Arguments name the builds (default: the car Cobra, then
# the packs Stickers.dpk and Jobs.jpk; the jobs pack reads the car file the first run writes).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/require-packages.sh

cmake --preset release >/dev/null
cmake --build --preset release --target torvane -j "$(nproc)"
torvane="$(pwd)/build/release/src/torvane/torvane"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/. "$work/"

[ $# -eq 0 ] && set -- Cobra Stickers.dpk Jobs.jpk
for argument in "$@"; do
  status=0
  (cd "$work" && "$torvane" "$argument") || status=$?
  echo "== torvane $argument (exit code $status); Torvane.log:"
  cat "$work/Torvane.log"
  echo
done
