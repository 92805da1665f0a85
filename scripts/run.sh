#!/usr/bin/env bash
# Builds Miltona and starts it. Arguments are passed on (for example --data-dir DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "${MILTONA_BUILD_DIR:-$root/build}/bin/miltona" "$@"
