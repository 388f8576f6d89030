#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: pause_test.sh GAME OUTDIR [LANG]
# Standing still, in a real window under a window manager (openbox):
#  - the first start (no settings file) shows the help screen; a key closes
#    it and the file is there afterwards, so the next start shows none;
#  - focus taken away in the march (another window opened over it) shows the
#    pause overlay and the picture stands still; the state dump of a game
#    ended during the pause is that of a headless replay of the same keys
#    for as many frames, and those frames are no more than ran before the
#    focus went (a game that went on would have run 3 s more);
#  - a key brings it back once the window has the focus again;
#  - the Pause key pauses on purpose and F1 shows the help.
# Screenshots (help-first-start.png, paused.png) are left in OUTDIR, in
# LANG (en by default; the README's are made with en and ja). Exits 77 (skipped) without Xvfb, openbox
# or the X tools.
set -u
game=$1
out=${2:-$(mktemp -d)}
lang=${3:-en}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "bash scripts/deps.sh --tests" Xvfb xdotool xwininfo xprop openbox \
  xmessage import convert
fresh_out "$out"
export XDG_RUNTIME_DIR="$out/runtime" XDG_CONFIG_HOME="$out/config"
export XDG_DATA_HOME="$out/data"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || exit 1

xvfb_pid="" wm_pid="" game_pid="" other_pid=""
cleanup() {
  [ -n "$other_pid" ] && stop_pid "$other_pid"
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

start_xvfb 1024x768x24 "$out/display" "$out/xvfb.log" -noreset ||
  fail "Xvfb did not start"
start_openbox "$out/openbox.log" || fail "openbox did not start"

# What the screen shows, told by a few pixels of the 640x480 window:
# "pause" the overlay's golden frame, "help" the help screen's panel and
# label colours, "play" neither.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
showing() {
  shot "$window" "$out/now.png" || { echo none; return; }
  local border panel
  border=$(pixel "$out/now.png" 141 136)
  panel=$(pixel "$out/now.png" 630 320)
  case "$border|$panel" in
    *"255,230,120"*"|"*) echo pause ;;
    *"|"*"8,8,20"*) echo help ;;
    *) echo play ;;
  esac
}
# wait_for WHAT: up to 20 s for the screen to show WHAT.
wait_for() {
  for _ in $(seq 1 100); do
    [ "$(showing)" = "$1" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
focus_game() {
  xdotool windowactivate --sync "$window" 2>/dev/null
  for _ in $(seq 1 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
start_game() {
  "$game" --windowed --lang "$lang" --seed 7 --settings "$out/settings.ini" \
    --record "$out/keys.txt" --dump-state "$out/dump.json" "$@" \
    >"$out/game.out" 2>"$out/game.err" &
  game_pid=$!
  window=$(game_window "$game_pid") || fail "no game window appeared"
  focus_game || fail "the game's window never had the focus"
}
# SPACE on the title; the march is on once its gauge shows (green up to
# its 150, orange beyond): the title's carousel changes the picture every
# frame, so a change alone does not say the march has begun.
into_march() {
  xdotool key space
  for _ in $(seq 1 100); do
    shot "$window" "$out/march.png" &&
      [ "$(pixel "$out/march.png" 315 268)" = "srgb(55,255,55)" ] &&
      [ "$(pixel "$out/march.png" 365 266)" = "srgb(255,55,0)" ] && return 0
    sleep 0.2
  done
  fail "SPACE on the title did not start the march"
}
end_game() {
  kill -TERM "$game_pid"
  wait "$game_pid"
  game_pid=""
}

# The first start: help, closed by a key, not shown again.
start_game
wait_for help || fail "the first start showed no help screen ($(showing))"
cp "$out/now.png" "$out/help-first-start.png"
xdotool key x
wait_for play || fail "a key did not close the help screen"
end_game
[ -s "$out/settings.ini" ] || fail "no settings file after the first start"
echo "ok: the first start shows the help, a key closes it, the file is kept"

# Focus lost in the march, the game ended during the pause. Timed from
# before the start: a busy machine may run title frames while the window
# waits for the focus.
started=$(date +%s.%N)
start_game
wait_for play || fail "the second start did not show the title ($(showing))"
into_march
xmessage -name other "another window" &
other_pid=$!
lost=$(date +%s.%N)
wait_for pause || fail "focus lost in the march: no pause overlay ($(showing))"
cp "$out/now.png" "$out/paused.png"
# The picture stands still for the next three seconds.
deadline=$(($(date +%s) + 3))
while [ "$(date +%s)" -le "$deadline" ]; do
  shot "$window" "$out/still.png" || fail "screenshot failed"
  cmp -s <(convert "$out/paused.png" rgb:-) <(convert "$out/still.png" rgb:-) ||
    fail "the picture moved during the pause"
done
end_game
frames=$(grep -o '"FrameCount": *[0-9]*' "$out/dump.json" | grep -o '[0-9]*$')
[ -n "$frames" ] || fail "no FrameCount in the dump"
# Frames run before the focus went, with room for a slow start.
before=$(awk -v a="$started" -v b="$lost" 'BEGIN { printf "%d", (b - a) * 60 + 30 }')
[ "$frames" -le "$before" ] ||
  fail "the dump counts $frames frames, more than the $before before the pause"
"$game" --headless --seed 7 --keys "$out/keys.txt" --frames "$frames" \
  --dump-state "$out/replay.json" >/dev/null 2>"$out/replay.err" ||
  fail "the replay failed"
cmp -s "$out/dump.json" "$out/replay.json" ||
  fail "the dump after the pause is not the replay's of its $frames frames"
echo "ok: 3 s without focus: the picture stood still, the dump is frame $frames's"
stop_pid "$other_pid"
other_pid=""

# A key brings it back; Pause pauses and F1 shows the help.
start_game
wait_for play || fail "the title did not show"
into_march
xmessage -name other "another window" &
other_pid=$!
wait_for pause || fail "no pause overlay"
stop_pid "$other_pid"
other_pid=""
focus_game || fail "the window did not get the focus back"
[ "$(showing)" = pause ] || fail "the pause ended with the focus alone"
xdotool key q
wait_for play || fail "a key did not end the pause"
echo "ok: a key brings the game back"
xdotool key Pause
wait_for pause || fail "the Pause key did not pause"
xdotool key Return
wait_for play || fail "a key did not end the Pause key's pause"
xdotool key F1
wait_for help || fail "F1 did not show the help"
xdotool key Escape
wait_for play || fail "a key did not close the help"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
echo "ok: Pause pauses, F1 shows the help"
end_game
echo "PASS: the game stands still while it should"
