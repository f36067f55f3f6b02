#!/usr/bin/env bash
# Runs every fuzz target of a TESSARY_FUZZ build on its seed corpus (fuzz/corpus/<target>) for
# a number of seconds each, two at a time; fails on the first crash, leak or sanitizer report.
# What a target finds new goes to a working corpus beside the build, never into the seeds; a
# crashing input is kept as BUILD/fuzz-artifacts/crash-*.
#   fuzz.sh BUILD_DIR SECONDS [TARGET...]    e.g. fuzz.sh build-clang 600 fuzz_proc_stat
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$program")"); done
fi
mkdir -p "$build/fuzz-artifacts"

fuzz_one() {
  local target=$1 seeds="$root/fuzz/corpus/${1#fuzz_}" corpus="$build/fuzz-corpus/${1#fuzz_}"
  mkdir -p "$corpus"
  if "$build/fuzz/$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" >"$build/fuzz-artifacts/$target.log" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-artifacts/$target.log" |
      grep -o '[0-9]*$') runs, no finding"
  else
    echo "$target: FAILED" >&2
    tail -n 60 "$build/fuzz-artifacts/$target.log" >&2
    return 1
  fi
}
export -f fuzz_one
export root build seconds
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'fuzz_one {}'
