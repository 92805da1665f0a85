#!/usr/bin/env bash
# Builds the Windows files of the system's calls (src/core/os/*Windows.cpp and the files every
# system shares) with their table tests (tests/os) using Debian's mingw-w64 cross compiler, and
# runs them under Debian's Wine in a Wine prefix of its own, removed afterwards. No Qt for
# Windows is needed: that layer is plain C++ over paths, error numbers and bytes.
# Prints the tests' lines and their closing line "N passed, M failed"; exits non-zero when the
# build or a test fails, or when a line end in the output was turned into CR LF.
# MILTONA_WINDOWS_BUILD_DIR picks the build folder (default: build-windows in the tree).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

build=${MILTONA_WINDOWS_BUILD_DIR:-$root/build-windows}
compiler=x86_64-w64-mingw32-g++-win32
command -v "$compiler" >/dev/null || compiler=x86_64-w64-mingw32-g++
launcher=()
command -v ccache >/dev/null && launcher=(ccache)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# NOMINMAX as src/core/CMakeLists.txt has it for Windows.
flags=(-std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -DNOMINMAX -I"$root/src" -I"$root/tests/os")
sources=()
for source in "$root"/src/core/os/*.cpp "$root"/tests/os/*.cpp; do
  case "$source" in *Posix.cpp) continue ;; esac
  sources+=("$source")
done

mkdir -p "$build"
objects=()
for source in "${sources[@]}"; do
  relative=${source#"$root"/}
  object="$build/${relative//\//_}.o"
  "${launcher[@]}" "$compiler" "${flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
program="$build/tst_systemcalls.exe"
# Linked statically, so that Wine needs no DLL of the compiler's.
"$compiler" -static -o "$program" "${objects[@]}" -lshell32 -lole32 -luuid -ladvapi32

prefix=$(mktemp -d)
finish() {
  WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap finish EXIT
output="$build/output.txt"
status=0
# The two arguments the process table expects back as they were given.
WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 \
  timeout 600 "$wine" "$program" "業務処理簿_令和6年度.dat" "two words" \
  >"$output" 2>"$build/wine.log" || status=$?
cat "$output"

if ! tail -n 1 "$output" | grep -Eq '^[0-9]+ passed, [0-9]+ failed$'; then
  echo "windows-check: the tests did not finish (exit code $status); Wine said:" >&2
  tail -n 20 "$build/wine.log" >&2
  exit 1
fi
if grep -q $'\r' "$output"; then
  echo "windows-check: a line end of the standard output was turned into CR LF" >&2
  exit 1
fi
exit "$status"
