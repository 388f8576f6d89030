#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: min_size_test.sh GAME OUTDIR
# The window's smallest size under a window manager (openbox) on a 1920x1080
# screen: the window that is shown carries a minimum of 320x240 in its
# WM_NORMAL_HINTS, asking it to be 100x100 leaves it at least that large,
# and the hint is still there after Alt+Enter into full screen and back.
# Exits 77 (skipped) when Xvfb, openbox or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "bash scripts/deps.sh --tests" Xvfb xdotool xwininfo xprop openbox
fresh_out "$out"
export XDG_RUNTIME_DIR="$out/runtime"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || exit 1

xvfb_pid="" wm_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && stop_pid "$game_pid"
  [ -n "$wm_pid" ] && stop_pid "$wm_pid"
  [ -n "$xvfb_pid" ] && stop_pid "$xvfb_pid"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$out"/*.err; do
    [ -s "$f" ] && { echo "--- $f"; cat "$f"; }
  done
  exit 1
}

start_xvfb 1920x1080x24 "$out/display" "$out/xvfb.log" -noreset ||
  fail "Xvfb did not start"
start_openbox "$out/openbox.log" || fail "openbox did not start"

"$game" --windowed --settings "$out/settings.ini" >"$out/game.out" \
  2>"$out/game.err" &
game_pid=$!
window=$(game_window "$game_pid") || fail "no game window appeared"

# minimum WINDOW: "W H" of the hint's program-specified minimum, or nothing.
minimum() {
  xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null |
    awk '/minimum size:/ {print $(NF-2), $NF; exit}'
}
# size WINDOW: "W H" as the X server has it.
size() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}'
}
# wait_size WINDOW WANT: waits (up to 10 s) for the size to read WANT.
wait_size() {
  for _ in $(seq 1 100); do
    [ "$(size "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

hint=$(minimum "$window")
[ "$hint" = "320 240" ] ||
  fail "WM_NORMAL_HINTS of the shown window give minimum '$hint', not 320 240"
echo "ok: the shown window's minimum size hint is 320x240"

# Asked through the window manager for less than the minimum, as a drag of
# the border would: the window stops at the minimum (a first request only
# proves a size change arrives at all, so ask for one it may grant first).
wait_size "$window" "1280 960" || fail "the window never reached 1280x960"
xdotool windowsize "$window" 800 600
wait_size "$window" "800 600" || fail "the window did not take 800x600: $(size "$window")"
xdotool windowsize "$window" 100 100
# Nothing changes when the minimum holds, so the wait is for the window
# manager to have answered: a request it does grant comes after.
for _ in $(seq 1 100); do
  read -r w h < <(size "$window")
  [ "$w" -lt 800 ] && break
  sleep 0.1
done
read -r w h < <(size "$window")
[ "$w" -ge 320 ] && [ "$h" -ge 240 ] ||
  fail "asked for 100x100 the window became ${w}x${h}, below 320x240"
[ "$w" -lt 800 ] || fail "the window did not shrink at all (${w}x${h})"
echo "ok: asked for 100x100, the window stops at ${w}x${h}"

# Full screen and back keep the hint.
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key alt+Return
wait_size "$window" "1920 1080" || fail "Alt+Enter did not go full screen: $(size "$window")"
xdotool key alt+Return
wait_size "$window" "1280 960" || fail "Alt+Enter did not come back: $(size "$window")"
hint=$(minimum "$window")
[ "$hint" = "320 240" ] || fail "after full screen and back the minimum is '$hint'"
echo "ok: after full screen and back the minimum is still 320x240"
echo "PASS: the window keeps its minimum size"
