#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that everything lands in its standard
# place, and that the installed miltona finds the installed manual.
#
# Usage: install-test.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" || {
  cat "$prefix/install.log" >&2
  fail "cmake --install failed"
}

for file in \
  bin/miltona \
  bin/miltona-ledger \
  share/miltona/help/index.html \
  share/miltona/help/style.css \
  share/applications/miltona.desktop \
  share/icons/hicolor/256x256/apps/miltona.png; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/miltona" ] || fail "bin/miltona is not executable"
[ -x "$prefix/bin/miltona-ledger" ] || fail "bin/miltona-ledger is not executable"

desktop="$prefix/share/applications/miltona.desktop"
for line in \
  '[Desktop Entry]' \
  'Type=Application' \
  'Name=Miltona' \
  'Name[ja]=税理士業務処理簿' \
  'Exec=miltona' \
  'Icon=miltona' \
  'Categories=Office;Finance;'; do
  grep -qxF "$line" "$desktop" || fail "miltona.desktop lacks the line $line"
done

# The icon is a 256 x 256 PNG: the size is in the IHDR chunk, bytes 17 to 24.
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/256x256/apps/miltona.png" | tr -d ' \n')
[ "$size" = "0000010000000100" ] || fail "the icon is not 256 x 256 (IHDR $size)"

# Started from the installation, with nothing in the environment pointing at the manual, the
# program finds the installed one.
usage=$(env -u MILTONA_HELP_DIR "$prefix/bin/miltona" --help)
echo "$usage" | grep -qxF "操作説明書: $prefix/share/miltona/help/index.html" ||
  fail "the installed miltona does not find the installed manual: $usage"
"$prefix/bin/miltona-ledger" --help >/dev/null || fail "the installed miltona-ledger does not run"

echo "install test passed"
