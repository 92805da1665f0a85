#!/usr/bin/env bash
# Builds Miltona and runs every test through CTest. Window tests use the offscreen platform,
# so no display is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${MILTONA_BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)"
