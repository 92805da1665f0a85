#!/usr/bin/env bash
# Smoke test of the real program in a real X server: starts the built miltona under Xvfb with
# a fresh data folder, sees the intro window, presses "スタート" with the mouse, sees the
# office window and the help window (the help window in front, showing the manual), closes
# both as a user would, and expects the program to end by itself with exit code 0 and its
# lock file gone.
#
# Usage: smoke-test.sh MILTONA X11_WINDOW_TOOL
# Exit code 77 (skipped) when Xvfb is not installed.
set -euo pipefail

miltona=$1
x11_window=$2

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed, so the program cannot be started in a real X server" \
    "(scripts/deps.sh installs the package xvfb)."
  exit 77
fi
if ! command -v xdotool >/dev/null 2>&1; then
  echo "FAIL: xdotool is not installed (scripts/deps.sh installs it)." >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
miltona_pid=
cleanup() {
  if [ -n "$miltona_pid" ]; then kill -9 "$miltona_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/miltona.log" ]; then
    echo "--- output of miltona ---" >&2
    cat "$work/miltona.log" >&2
  fi
  if [ -s "$work/xvfb.log" ]; then
    echo "--- output of Xvfb ---" >&2
    cat "$work/xvfb.log" >&2
  fi
  exit 1
}

# Xvfb picks a free display itself and writes its number to the given descriptor, so parallel
# runs never fight over a display number.
# -noreset: a server that resets when its last client leaves (xdotool's probes) drops a client
# that connects meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# The display number can arrive before the server takes connections; wait until it does.
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no connections"

# Visible windows whose whole title is $1, one id per line.
visible() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

# Waits up to 15 s for exactly one visible window titled $1 and prints its id.
wait_for_window() {
  local ids
  for _ in $(seq 150); do
    ids=$(visible "$1")
    if [ -n "$ids" ]; then
      [ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "more than one window titled $1"
      echo "$ids"
      return 0
    fi
    kill -0 "$miltona_pid" 2>/dev/null || fail "miltona ended while waiting for the window $1"
    sleep 0.1
  done
  fail "no window titled $1 appeared"
}

wait_until_gone() {
  for _ in $(seq 100); do
    [ -z "$(visible "$1")" ] && return 0
    sleep 0.1
  done
  fail "the window $1 did not go away"
}

data="$work/data"
env -u MILTONA_HELP_DIR QT_QPA_PLATFORM=xcb MILTONA_DATA_DIR="$data" \
  "$miltona" >"$work/miltona.log" 2>&1 &
miltona_pid=$!

intro=$(wait_for_window "ミルトナ")
echo "intro window shown"
[ -f "$data/miltona.lock" ] || fail "the data folder was not taken for this run"

# "スタート" sits at 12795, 9415 twips, 1500 x 800: its middle is 903, 654 pixels.
xdotool mousemove --window "$intro" 903 654 click 1

office=$(wait_for_window "事務所登録")
echo "office window shown"
# The manual's own title: the help window found index.html beside the program.
browser=$(wait_for_window "ミルトナ 操作説明書")
echo "help window shown"
wait_until_gone "ミルトナ"
echo "intro window gone"

# No other window (a message box, a second office window) came up.
all=$(xdotool search --onlyvisible --name '.' 2>/dev/null | sort)
expected=$(printf '%s\n%s\n' "$office" "$browser" | sort)
[ "$all" = "$expected" ] || fail "unexpected windows: $(for w in $all; do xdotool getwindowname "$w"; done | tr '\n' ',')"

"$x11_window" above "$browser" "$office" || fail "the help window is not in front of the office window"
echo "help window in front of the office window"

# Closing the office window leaves the help window, and the program, running.
"$x11_window" close "$office"
wait_until_gone "事務所登録"
kill -0 "$miltona_pid" 2>/dev/null || fail "miltona ended while the help window was still open"

# Closing the last window ends the program.
"$x11_window" close "$browser"
for _ in $(seq 100); do
  kill -0 "$miltona_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$miltona_pid" 2>/dev/null; then
  fail "miltona did not end after its last window was closed"
fi
status=0
wait "$miltona_pid" || status=$?
miltona_pid=
[ "$status" -eq 0 ] || fail "miltona ended with exit code $status"
[ ! -e "$data/miltona.lock" ] || fail "the lock file was left behind"
echo "program ended cleanly"
echo "smoke test passed"
