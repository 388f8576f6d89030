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

# What the game draws is waited for, never a set time: a loaded machine
# runs its frames late. Each wait polls screenshots for up to 20 s.
#
# The keyboard picture's home and bottom rows, where every layout here
# differs from the others; the top row is left out as the ground and the
# slashes of the march can reach it.
keyboard_rows() { convert "$1" -crop 300x88+227+344 +repage "$2"; }
# until_picture SHOT NAME: until the keyboard picture is NAME's (the march
# is on, and no slash or falling enemy crosses it). UPDATE_REFERENCE=1
# keeps it as NAME's once the march is on and two shots agree.
until_picture() {
  local reference="$here/expected/keyboard-$2.png" differ=""
  [ "${UPDATE_REFERENCE:-0}" = 1 ] && until_enemy_in_reach
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
    shot "$window" "$1" || fail "screenshot failed"
    keyboard_rows "$1" "$1.keys.png" || fail "cannot crop $1"
    if [ "${UPDATE_REFERENCE:-0}" = 1 ]; then
      [ -f "$1.last.png" ] &&
        [ "$(compare -metric AE "$1.keys.png" "$1.last.png" null: 2>&1)" = 0 ] &&
        { cp "$1.keys.png" "$reference"; return; }
      cp "$1.keys.png" "$1.last.png"
    else
      [ -f "$reference" ] || fail "no reference $reference (UPDATE_REFERENCE=1)"
      differ=$(compare -metric AE -fuzz 8% "$1.keys.png" "$reference" \
        "$1.diff.png" 2>&1 >/dev/null)
      [ "${differ%%.*}" -le 40 ] 2>/dev/null && return
    fi
    sleep 0.2
  done
  fail "the keyboard in $1 is not the $2 one ($differ pixels differ; see $1.diff.png)"
}
# The stretch of the march right of the gauge, and the first stage's
# backdrop there: an enemy there has just come into reach (all of the
# screen right of x = 64) and stays in it for over two seconds of play.
march_strip() { convert "$1" -crop 240x120+390+180 +repage "$2"; }
convert "$(dirname "$game")/Material/Graph/bg0.jpg" -crop 240x120+390+180 \
  +repage "$out/backdrop-strip.png" || fail "cannot read the stage's backdrop"
until_enemy_in_reach() {
  local n=""
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
    shot "$window" "$out/now.png" && march_strip "$out/now.png" "$out/strip.png" &&
      n=$(compare -metric AE -fuzz 10% "$out/strip.png" "$out/backdrop-strip.png" \
        null: 2>&1)
    [ "${n%%.*}" -gt 300 ] 2>/dev/null && return
    sleep 0.1
  done
  fail "no enemy came into reach ($n pixels of the march differ from the backdrop)"
}
# frames_pass: three frames drawn since the call (the enemies march two
# pixels a frame), so the game has read every key sent before it.
frames_pass() {
  local strip
  shot "$window" "$out/now.png" && march_strip "$out/now.png" "$out/then.png" ||
    fail "screenshot failed"
  for strip in 1 2 3; do
    for _ in $(seq 1 200); do
      shot "$window" "$out/now.png" && march_strip "$out/now.png" "$out/strip.png" ||
        fail "screenshot failed"
      [ "$(compare -metric AE "$out/strip.png" "$out/then.png" null: 2>&1)" != 0 ] &&
        break
      sleep 0.05
    done
    cp "$out/strip.png" "$out/then.png"
  done
}
# The kill count's digits, under the frame rate's line.
kills_shown() { convert "$1" -crop 100x34+0+16 +repage "$2"; }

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
  until_picture "$out/$name.png" "$name"
  until_enemy_in_reach
  kills_shown "$out/now.png" "$out/$name.kills-before.png"
  xdotool key "$wrong"
  frames_pass
  kills_shown "$out/now.png" "$out/$name.kills-wrong.png"
  [ "$(compare -metric AE "$out/$name.kills-wrong.png" "$out/$name.kills-before.png" null: 2>&1)" = 0 ] ||
    fail "on $name '$wrong' killed (the kill count changed; see $out/now.png)"
  xdotool key "$right"
  killed=""
  for _ in $(seq 1 100); do
    shot "$window" "$out/now.png" || fail "screenshot failed"
    kills_shown "$out/now.png" "$out/$name.kills-right.png"
    [ "$(compare -metric AE "$out/$name.kills-right.png" "$out/$name.kills-before.png" null: 2>&1)" != 0 ] &&
      { killed=yes; break; }
    sleep 0.2
  done
  [ -n "$killed" ] || fail "on $name '$right' killed nothing within 20 s"

  set_layout "$next"
  until_picture "$out/$name-then-$next.png" "$next"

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
