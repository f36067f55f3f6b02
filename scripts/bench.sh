#!/usr/bin/env bash
# Builds and runs the benchmarks (never part of the tests). Each prints its figures side by side.
#   bench.sh [NAME...]   run only the named benchmarks (see bench/*/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" bench
shopt -s nullglob
for bench in "$root"/build/bench/*; do
  [[ -x "$bench" && -f "$bench" ]] || continue
  name=$(basename "$bench")
  if (($#)) && [[ ! " $* " == *" $name "* ]]; then continue; fi
  echo "== $name"
  "$bench"
done
