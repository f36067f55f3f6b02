#!/usr/bin/env bash
# Sets up the machine, builds, and runs every gate CI runs, then prints each stage's time:
#   format  clang-format-16 would change nothing in the project's C++ sources
#   gcc     the g++ release build, warnings as errors, and every test
#   test.sh [CTEST_ARGS...]   CTEST_ARGS are passed to ctest, e.g. -R Vault
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ctest_args=("$@")
jobs=$(nproc)

timings=()
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  "$@"
  timings+=("$(printf '%-7s %4ds' "$name" $((SECONDS - start)))")
}

format_stage() {
  git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format-16 --dry-run --Werror)
}

gcc_stage() {
  "$root/scripts/setup.sh" tests
  ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
}

stage format format_stage
stage gcc gcc_stage
printf '%s\n' "=== times" "${timings[@]}"
