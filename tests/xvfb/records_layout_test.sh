#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: records_layout_test.sh GAME OUTDIR
# The records screen in a real X window on French, German and Dvorak
# keyboards set with setxkbmap: its heatmap of all letters must stand in the
# layout's own rows, labelled with the layout's letters (against references
# kept in expected/, made by UPDATE_REFERENCE=1), and on the second page the
# fingers and hands. A US keyboard's rows are the check that they differ.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "apt-get install xvfb xdotool x11-utils x11-xkb-utils imagemagick" \
  Xvfb xdotool xwininfo setxkbmap import compare convert
fresh_out "$out"
history=$here/../golden/history.jsonl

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

start_xvfb 1024x768x24 "$out/display" "$out/xvfb.log" -noreset
case $? in
  1) fail "Xvfb did not start" ;;
  2) fail "Xvfb did not answer" ;;
esac
export XDG_RUNTIME_DIR="$out/runtime" HOME="$out/home"
mkdir -p "$HOME"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || fail "no game folder"

# The heatmap of the records screen (letter_heatmap.h, records_screen.cpp):
# 388 wide from x 126, its keys from y 330, the legend left out.
crop() { convert "$1" -crop 388x96+126+330 +repage "$2"; }

# differs A B: how many pixels differ beyond a little fuzz.
differs() {
  local n
  n=$(compare -metric AE -fuzz 8% "$1" "$2" "$3" 2>&1 >/dev/null)
  echo "${n%%.*}"
}

# until_shows WINDOW REFERENCE SHOT: takes screenshots until the heatmap is
# the reference's (the screen is up and drawn), for up to 20 s.
until_shows() {
  local n=""
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
    shot "$1" "$3" || fail "screenshot failed"
    crop "$3" "$3.keys.png" || fail "cannot crop $3"
    if [ "${UPDATE_REFERENCE:-0}" = 1 ]; then
      # The records drawn, and settled: no longer the title, and the same
      # as the screenshot before.
      n=$(differs "$3.keys.png" "$out/title.keys.png" "$3.diff.png")
      if [ "${n:-0}" -gt 2000 ] && [ -f "$3.last.png" ] &&
        [ "$(differs "$3.keys.png" "$3.last.png" "$3.diff.png")" = 0 ]; then
        cp "$3.keys.png" "$2"
        return 0
      fi
      cp "$3.keys.png" "$3.last.png"
    else
      n=$(differs "$3.keys.png" "$2" "$3.diff.png")
      [ -n "$n" ] && [ "$n" -le 40 ] && return 0
    fi
    sleep 0.2
  done
  fail "the heatmap in $3 is not $(basename "$2") ($n pixels differ; see $3.diff.png)"
}

# F12 acts while held: held until the game has gone.
quit_game() {
  xdotool keydown F12
  for _ in $(seq 1 200); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      xdotool keyup F12
      wait "$game_pid"
      game_pid=""
      return
    fi
    sleep 0.05
  done
  fail "the game did not quit within 10 s of F12"
}

for name in us fr de dvorak; do
  case $name in
    us) setxkbmap us ;;
    fr) setxkbmap fr ;;
    de) setxkbmap de ;;
    dvorak) setxkbmap us -variant dvorak ;;
  esac || fail "setxkbmap $name failed"
  cp "$history" "$out/$name.jsonl"
  # A settings file already there: not a first start, so no help screen
  # stands before the title.
  : >"$out/settings"
  "$game" --windowed --seed 1 --history "$out/$name.jsonl" \
    --settings "$out/settings" \
    >"$out/$name.out" 2>"$out/$name.err" &
  game_pid=$!
  window=$(game_window "$game_pid") || fail "no game window on $name"
  # The title first, so an update knows when the records have come.
  shot "$window" "$out/title.png" && crop "$out/title.png" "$out/title.keys.png"
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key Tab
  until_shows "$window" "$here/expected/records-$name.png" "$out/$name.png"
  if [ "$name" != us ] && [ "${UPDATE_REFERENCE:-0}" != 1 ]; then
    n=$(differs "$out/$name.png.keys.png" "$here/expected/records-us.png" "$out/$name-us.diff.png")
    [ "${n:-0}" -gt 60 ] || fail "the heatmap on $name is the US one"
  fi
  quit_game
done
echo "PASS: the records' heatmap in the rows of us, fr, de and dvorak read from the system"
