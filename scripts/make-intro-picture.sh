#!/usr/bin/env bash
# Draws Miltona's title picture (resources/intro.jpg, 1024 x 768) and its icon
# (resources/miltona.png, 256 x 256) with the small Qt program in tools/make-pictures.
# The pictures are committed; run this only to change them. Needs the Qt development
# packages and the Noto CJK fonts that scripts/deps.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2046
g++ -std=c++20 -O2 -fPIC -Wall -Wextra \
  $(pkg-config --cflags Qt6Gui) \
  "$root/tools/make-pictures/make-pictures.cpp" \
  $(pkg-config --libs Qt6Gui) \
  -o "$work/make-pictures"

QT_QPA_PLATFORM=offscreen "$work/make-pictures" "$root/resources"
ls -l "$root/resources/intro.jpg" "$root/resources/miltona.png"
