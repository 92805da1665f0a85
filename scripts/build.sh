#!/usr/bin/env bash
# Configures (once) and builds the tree. MILTONA_BUILD_DIR picks the build folder,
# MILTONA_CMAKE_ARGS adds CMake options (for example -DMILTONA_SANITIZE=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${MILTONA_BUILD_DIR:-$root/build}
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja ${MILTONA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
