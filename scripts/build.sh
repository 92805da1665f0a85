#!/usr/bin/env bash
# Configures (once) and builds the tree. MILTONA_BUILD_DIR picks the build folder,
# MILTONA_CMAKE_ARGS adds CMake options (for example -DMILTONA_SANITIZE=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${MILTONA_BUILD_DIR:-$root/build}
# CMake's automatic moc does not notice a header added to a target by a changed CMakeLists.txt
# in an existing build folder; forget its stamps then, so new windows get their meta-objects.
if [ -f "$build/build.ninja" ] &&
  [ -n "$(find "$root" -path "$build" -prune -o -name CMakeLists.txt -newer "$build/build.ninja" -print -quit)" ]; then
  find "$build" -path '*_autogen/timestamp' -delete
fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja ${MILTONA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
