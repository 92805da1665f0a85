#!/usr/bin/env bash
# Fails when a C++ source of the repository is not formatted as .clang-format says; prints the
# places. Format with: clang-format -i FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
