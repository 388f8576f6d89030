#!/bin/bash
# Usage: window_test.sh GAME OUTDIR
# Starts the game with --windowed on a private Xvfb display, waits for its
# window, takes a screenshot, checks that a second copy is refused with exit
# code 255, types a key, presses Alt+Enter twice, then quits with F12 and
# expects exit code 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
for tool in Xvfb xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (apt-get install xvfb xdotool x11-utils)"
    exit 77
  fi
done
rm -rf "$out"
mkdir -p "$out/runtime"
chmod 700 "$out/runtime"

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
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3, so
# parallel runs never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
  3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
  display=$(tr -dc '0-9' <"$out/display" 2>/dev/null)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.05
done
[ -n "$display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$display"
for _ in $(seq 1 100); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.05
done
xwininfo -root >/dev/null 2>&1 || fail "Xvfb did not answer"

# The lock lives in a runtime folder of our own, so parallel runs of this
# test or a game on the desktop do not interfere.
export XDG_RUNTIME_DIR="$out/runtime"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# A sanitizer build of the game reports system libraries' own leaks at exit.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Mesa is built without frame pointers: only the slow unwinder sees whose
# leak it is.
export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
cd "$(dirname "$game")" || fail "no game folder"

"$game" --windowed --record "$out/keys.txt" >"$out/game.out" 2>"$out/game.err" &
game_pid=$!

window=""
for _ in $(seq 1 200); do
  window=$(xwininfo -root -children 2>/dev/null |
           awk '/Sorvelin/ && /640x480/ {print $1; exit}')
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing a window"
  sleep 0.05
done
[ -n "$window" ] || fail "no 640x480 game window appeared"
# The window opens before the pictures are loaded: wait (up to 20 s on a
# slow or sanitizer build) until it shows a drawn frame.
if command -v import >/dev/null && command -v convert >/dev/null; then
  mean=0
  for _ in $(seq 1 40); do
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while starting"
    import -window root "$out/screen.png" || fail "screenshot failed"
    mean=$(convert "$out/screen.png" -crop 640x480+192+144 -format '%[fx:mean]' info:)
    awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && break
  done
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' ||
    fail "the window shows nothing (mean brightness $mean)"
else
  sleep 2  # no screenshot tools: give it time to draw
fi

# A second copy is refused at once.
"$game" --windowed --frames 1 >"$out/second.out" 2>"$out/second.err"
second=$?
[ "$second" -eq 255 ] || fail "second copy exited $second, expected 255"
grep -q "already running" "$out/second.err" ||
  fail "second copy gave no clear message"

xdotool windowfocus "$window" 2>/dev/null
xdotool key --delay 0 k  # down and up within a few milliseconds
sleep 0.3
kill -0 "$game_pid" 2>/dev/null || fail "the game died after a key"
# Alt+Enter to full screen and back. With no window manager on the virtual
# display nobody resizes the window, but the game must keep running and
# drawing through both changes of size.
xdotool key --delay 0 alt+Return
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the game died going full screen"
xdotool key --delay 0 alt+Return
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the game died leaving full screen"
if command -v import >/dev/null && command -v convert >/dev/null; then
  import -window root "$out/after.png" || fail "screenshot failed"
  mean=$(convert "$out/after.png" -crop 640x480+192+144 -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' ||
    fail "after Alt+Enter the window shows nothing (mean brightness $mean)"
fi
xdotool keydown F12
sleep 0.1
xdotool keyup F12

status=""
for _ in $(seq 1 200); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid"
    status=$?
    break
  fi
  sleep 0.05
done
[ -n "$status" ] || fail "the game did not quit within 10 s of F12"
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited $status after F12, expected 0"
grep -q "down K" "$out/keys.txt" || fail "the key K never reached the game"
grep -q "down F12" "$out/keys.txt" || fail "F12 never reached the game"
echo "PASS: window shown, key seen, Alt+Enter twice, second copy refused, F12 quit"
