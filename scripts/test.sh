#!/usr/bin/env bash
# Sets up and builds everything, then runs every test. Ends with CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" tests
cd "$root/build"
exec ctest --output-on-failure --parallel "$(nproc)" "$@"
