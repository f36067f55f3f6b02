#!/usr/bin/env bash
# Sets up the machine, builds, and runs the gates, then prints each stage's time:
#   format  clang-format-16 would change nothing in the project's C++ sources
#   setup   the packages and the g++ release build, warnings as errors
#   gcc     every test on the g++ build
#   tidy    clang-tidy-16 finds nothing in the project's sources
#   clang   a clang-16 build with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzer
#           coverage, and every test under the sanitizers (LeakSanitizer on)
#   fuzz    each fuzz target runs on its seed corpus for a while without a crash
#   test.sh [--quick | --all] [CTEST_ARGS...]
#     (none)      setup, format, gcc, clang and fuzz: what CI runs
#     --quick     setup and gcc only, for a developer between changes
#     --all       every stage, tidy too (it joins CI once the whole tree is clean under it)
#     CTEST_ARGS  passed to ctest in both test stages, e.g. -R Vault
# TESSARY_FUZZ_SECONDS sets each fuzz target's run (default 20).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
format=1 all=0
case "${1:-}" in
  --quick) format=0; shift ;;
  --all) all=1; shift ;;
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

tidy_stage() { python3 "$root/scripts/tidy.py" "$root/build"; }

fuzz_stage() { "$root/scripts/fuzz.sh" "$root/build-clang" "$fuzz_seconds"; }

stage setup setup_stage
if ((format)); then stage format format_stage; fi
stage gcc gcc_stage
if ((format)); then
  if ((all)); then stage tidy tidy_stage; fi
  stage clang clang_stage
  stage fuzz fuzz_stage
fi
printf '%s\n' "=== times" "${timings[@]}"
