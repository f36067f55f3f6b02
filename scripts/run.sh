#!/usr/bin/env bash
# Sets up and builds what Tessary needs, then starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" app
exec "$root/build/bin/tessary" "$@"
