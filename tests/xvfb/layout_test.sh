#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: layout_test.sh GAME OUTDIR
# The letters on French, German and Dvorak keyboards in a real X window, the
# layout set with setxkbmap as a player's desktop would:
#  - the letter table the game reads from the system (--layout-table) is the
#    one it has built in for that layout;
#  - in stage 1 the key that types the shown letter (sent by keysym) kills,
#    the key a US keyboard labels so does not;
#  - the keyboard picture shows the layout's labels (against a reference
#    kept in expected/);
#  - switching the layout while the game runs relabels the next frames.
# UPDATE_REFERENCE=1 writes the references instead of comparing.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "apt-get install xvfb xdotool x11-utils x11-xkb-utils imagemagick" \
  Xvfb xdotool xwininfo setxkbmap import compare convert
fresh_out "$out"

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

# -noreset: an X server resets its keymap when its last client leaves, which
# would undo each setxkbmap at once.
start_xvfb 1024x768x24 "$out/display" "$out/xvfb.log" -noreset
case $? in
  1) fail "Xvfb did not start" ;;
  2) fail "Xvfb did not answer" ;;
esac

export XDG_RUNTIME_DIR="$out/runtime"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || fail "no game folder"

set_layout() {  # NAME: the desktop's layout for the game's name of it
  case $1 in
    fr) setxkbmap fr ;;
    de) setxkbmap de ;;
    dvorak) setxkbmap us -variant dvorak ;;
  esac || fail "setxkbmap $1 failed"
}

# The keyboard picture's home and bottom rows, where every layout here
# differs from the others; the top row is left out as the ground and the
# slashes of the march can reach it.
check_picture() {  # SHOT NAME
  convert "$1" -crop 300x88+227+344 +repage "$1.keys.png" ||
    fail "cannot crop $1"
  local reference="$here/expected/keyboard-$2.png"
  if [ "${UPDATE_REFERENCE:-0}" = 1 ]; then
    cp "$1.keys.png" "$reference"
    return
  fi
  [ -f "$reference" ] || fail "no reference $reference (UPDATE_REFERENCE=1)"
  local differ
  differ=$(compare -metric AE -fuzz 8% "$1.keys.png" "$reference" \
    "$1.diff.png" 2>&1 >/dev/null)
  [ "${differ%%.*}" -le 40 ] 2>/dev/null ||
    fail "the keyboard in $1 is not the $2 one ($differ pixels differ; see $1.diff.png)"
}

wait_window() {
  window=$(game_window "$game_pid") || {
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing a window"
    fail "no game window appeared"
  }
  local mean=0
  for _ in $(seq 1 40); do
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while starting"
    shot "$window" "$out/start.png" || fail "screenshot failed"
    mean=$(convert "$out/start.png" -format '%[fx:mean]' info:)
    awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && return
  done
  fail "the window shows nothing (mean brightness $mean)"
}

# Seed 10 makes entry 6 the first target of stage 1: the Z key of a US
# keyboard, labelled W on French, Y on German and Z (on the / key) on
# Dvorak. The wrong key is the one a US keyboard would have the player press.
#        layout  right wrong     next layout (switched to in the run)
cases=("fr      w     z         de"
       "de      y     z         dvorak"
       "dvorak  z     semicolon fr")
for line in "${cases[@]}"; do
  read -r name right wrong next <<<"$line"
  set_layout "$name"

  "$game" --windowed --layout-table >"$out/$name.table" 2>"$out/$name-table.err" ||
    fail "--layout-table failed on $name"
  "$game" --headless --layout "$name" --layout-table >"$out/$name.built-in" ||
    fail "--layout $name --layout-table failed"
  diff -u "$out/$name.built-in" "$out/$name.table" >"$out/$name.table.diff" ||
    fail "the table read from the system on $name is not the $name one: $(cat "$out/$name.table.diff")"
  label=$(awk '$1 == 6 {print tolower($2)}' "$out/$name.table")
  [ "$label" = "$right" ] || fail "entry 6 on $name reads '$label', not '$right'"

  "$game" --windowed --seed 10 --record "$out/$name.keys" \
    --dump-state "$out/$name.json" >"$out/$name.out" 2>"$out/$name.err" &
  game_pid=$!
  wait_window
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key space  # STAGE01, under the cursor at start
  sleep 1.5          # the first enemies are in reach from about 1 s on
  shot "$window" "$out/$name.png" || fail "screenshot failed"
  check_picture "$out/$name.png" "$name"
  xdotool key "$wrong"
  sleep 0.3
  xdotool key "$right"
  sleep 1.2  # the slash and the falling enemy are gone

  set_layout "$next"
  sleep 0.5
  shot "$window" "$out/$name-then-$next.png" || fail "screenshot failed"
  check_picture "$out/$name-then-$next.png" "$next"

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
  [ "$status" -eq 0 ] || fail "the game exited $status after F12 on $name"
  kills=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Player"]["Kills"])' \
    "$out/$name.json") || fail "no state dump on $name"
  [ "$kills" = 1 ] ||
    fail "on $name '$wrong' then '$right' killed $kills, expected 1 (the second)"
  grep -q "^# layout from the system, letters as --layout $name\$" "$out/$name.keys" ||
    fail "the recording does not note the $name layout"
  grep -q "^# layout from the system, letters as --layout $next\$" "$out/$name.keys" ||
    fail "the recording does not note the switch to $next"
done
echo "PASS: fr, de and dvorak read from the system, killed by their keys, pictured and relabelled"
