#!/usr/bin/env bash
# Sets up the machine, builds, and runs the gates, then prints each stage's time:
#   setup   the packages and the g++ release build, warnings as errors
#   format  clang-format-16 would change nothing in the project's C++ sources
#   gcc     every test on the g++ build
#   clang   a clang-16 build with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzer
#           coverage, and every test under the sanitizers (LeakSanitizer on)
#   tidy    clang-tidy-16 finds nothing in the project's sources (the tests without the
#           path-sensitive analyzer); clean units are remembered in ~/.cache/tessary-tidy. It
#           starts once the g++ build is made and runs beside format, gcc and clang, whose
#           tests leave the cores idle much of the time; its time is the wait for it after them
#   fuzz    the fuzz targets' sources pass tidy (they are built in the clang tree only), then
#           each target runs on its seed corpus for a while without a crash
#   test.sh [--quick] [CTEST_ARGS...]
#     (none)      every stage: what CI runs
#     --quick     setup and gcc only, for a developer between changes
#     CTEST_ARGS  passed to ctest in both test stages, e.g. -R Vault
# TESSARY_FUZZ_SECONDS sets each fuzz target's run (default 20).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
full=1
case "${1:-}" in
  --quick) full=0; shift ;;
esac
ctest_args=("$@")
jobs=$(nproc)
fuzz_seconds=${TESSARY_FUZZ_SECONDS:-20}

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

# Installs what every stage needs (the formatter included) and makes the g++ build.
setup_stage() { "$root/scripts/setup.sh" tests; }

gcc_stage() {
  ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
}

clang_stage() {
  local build="$root/build-clang"
  source "$root/scripts/ccache-env.sh"
  # -O1 and line tables keep the instrumented build fast and its reports readable.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DTESSARY_SANITIZE=address,undefined \
    -DTESSARY_FUZZ=ON -DTESSARY_WERROR=ON -DTESSARY_BUILD_BENCH=OFF "${ccache_cmake_args[@]}" >/dev/null
  cmake --build "$build"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer \
    LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
}

tidy_log="$root/build/tidy.log"
tidy_pid=
tidy_start() {
  python3 "$root/scripts/tidy.py" "$root/build" >"$tidy_log" 2>&1 &
  tidy_pid=$!
}
tidy_stage() {
  local status=0
  wait "$tidy_pid" || status=$?
  tidy_pid=
  cat "$tidy_log"
  return "$status"
}
# Reports tidy once it has ended, so that a finding does not wait for the slower stages.
tidy_if_ended() {
  if [[ -n "$tidy_pid" ]] && ! kill -0 "$tidy_pid" 2>/dev/null; then stage tidy tidy_stage; fi
}
# A stage that fails stops the run; tidy beside it stops too.
trap '[[ -z "$tidy_pid" ]] || kill "$tidy_pid" 2>/dev/null || true' EXIT

fuzz_stage() {
  python3 "$root/scripts/tidy.py" "$root/build-clang" fuzz
  "$root/scripts/fuzz.sh" "$root/build-clang" "$fuzz_seconds"
}

stage setup setup_stage
if ((full)); then
  tidy_start
  stage format format_stage
fi
stage gcc gcc_stage
if ((full)); then
  tidy_if_ended
  stage clang clang_stage
  if [[ -n "$tidy_pid" ]]; then stage tidy tidy_stage; fi
  stage fuzz fuzz_stage
fi
printf '%s\n' "=== times" "${timings[@]}"
