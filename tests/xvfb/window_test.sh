#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: window_test.sh GAME OUTDIR
# Starts the game with --windowed on a private Xvfb display, waits for its
# window, takes a screenshot, checks that a second copy is refused with a
# message box and exit code 255, types a key, presses Alt+Enter twice, then
# quits with F12 and expects exit code 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "apt-get install xvfb xdotool x11-utils imagemagick" Xvfb xdotool \
  xwininfo import convert
fresh_out "$out"
own_home "$out"

fail() {
  echo "FAIL: $*"
  for f in "$out"/*.err "$out"/xvfb.log; do
    [ -s "$f" ] && { echo "--- $f"; cat "$f"; }
  done
  exit 1
}

xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && stop_pid "$game_pid"
  [ -n "$xvfb_pid" ] && stop_pid "$xvfb_pid"
}
trap cleanup EXIT

start_xvfb 1024x768x24 "$out/display" "$out/xvfb.log"
case $? in
  1) fail "Xvfb did not start" ;;
  2) fail "Xvfb did not answer" ;;
esac

export XDG_RUNTIME_DIR="$out/runtime"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || fail "no game folder"

"$game" --windowed --record "$out/keys.txt" >"$out/game.out" 2>"$out/game.err" &
game_pid=$!

window=$(game_window "$game_pid") || {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing a window"
  fail "no game window appeared"
}
size=$(xwininfo -id "$window" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}')
[ "$size" = 640x480 ] || fail "the game window is $size, not 640x480"
# The window opens before the pictures are loaded: wait (up to 20 s on a
# slow or sanitizer build) until it shows a drawn frame.
mean=0
for _ in $(seq 1 40); do
  sleep 0.5
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended while starting"
  shot root "$out/screen.png" || fail "screenshot failed"
  mean=$(convert "$out/screen.png" -crop 640x480+192+144 -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && break
done
awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' ||
  fail "the window shows nothing (mean brightness $mean)"

# A second copy is refused before it asks anything: a box says why (the
# player may have started it from a menu, with no terminal to read), and
# closing the box ends it with 255.
"$game" >"$out/second.out" 2>"$out/second.err" &
second_pid=$!
box=""
for _ in $(seq 1 200); do
  # xdotool's search cannot match the box's UTF-8 name; xwininfo lists it.
  box=$(xwininfo -root -tree 2>/dev/null |
        awk '/"起動できません"|"Cannot start"/ {print $1; exit}')
  [ -n "$box" ] && break
  kill -0 "$second_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$box" ] || fail "the second copy showed no message box"
xwininfo -root -tree | grep -q '"スクリーン設定"\|"Screen settings"' &&
  fail "the second copy asked the full-screen question"
grep -q "already running" "$out/second.err" ||
  fail "second copy gave no clear message on the terminal"
xdotool windowfocus --sync "$box" key Return 2>/dev/null ||
  xdotool key Return
second=""
for _ in $(seq 1 100); do
  if ! kill -0 "$second_pid" 2>/dev/null; then
    wait "$second_pid"
    second=$?
    break
  fi
  sleep 0.05
done
[ -n "$second" ] || { stop_pid "$second_pid"; fail "the message box did not close on Return"; }
[ "$second" -eq 255 ] || fail "second copy exited $second, expected 255"

# goes_on WHAT: the game lives on and has drawn two more frames (the
# title's carousel moves every frame), so it has read what was sent before;
# a busy machine is waited for (up to 20 s a frame).
goes_on() {
  local frame
  shot root "$out/then.png" || fail "screenshot failed"
  for frame in 1 2; do
    for _ in $(seq 1 200); do
      kill -0 "$game_pid" 2>/dev/null || fail "the game died $1"
      shot root "$out/now.png" || fail "screenshot failed"
      cmp -s "$out/now.png" "$out/then.png" || break
      sleep 0.1
    done
    cmp -s "$out/now.png" "$out/then.png" && fail "the game stopped drawing $1"
    mv "$out/now.png" "$out/then.png"
  done
}
xdotool windowfocus "$window" 2>/dev/null
xdotool key --delay 0 k  # down and up within a few milliseconds
goes_on "after a key"
# Alt+Enter to full screen and back. With no window manager on the virtual
# display nobody resizes the window, but the game must keep running and
# drawing through both changes of size.
xdotool key --delay 0 alt+Return
goes_on "going full screen"
xdotool key --delay 0 alt+Return
goes_on "leaving full screen"
shot root "$out/after.png" || fail "screenshot failed"
mean=$(convert "$out/after.png" -crop 640x480+192+144 -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' ||
  fail "after Alt+Enter the window shows nothing (mean brightness $mean)"
# F12 acts while held: held until the game has gone.
xdotool keydown F12
status=""
for _ in $(seq 1 200); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid"
    status=$?
    break
  fi
  sleep 0.05
done
xdotool keyup F12
[ -n "$status" ] || fail "the game did not quit within 10 s of F12"
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited $status after F12, expected 0"
grep -q "down K" "$out/keys.txt" || fail "the key K never reached the game"
grep -q "down F12" "$out/keys.txt" || fail "F12 never reached the game"
echo "PASS: window shown, key seen, Alt+Enter twice, second copy refused, F12 quit"
