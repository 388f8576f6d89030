#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: screens_test.sh GAME OUTDIR
# The window on screens a new player has: it opens at 2x on 1920x1080 and
# at 4x on 3840x2160; full screen fills the display, letterboxed, both on a
# bare X server (nobody there resizes windows) and under a window manager
# (openbox). Screenshots are left in OUTDIR. Exits 77 (skipped) when Xvfb or
# the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "bash scripts/deps.sh --tests" Xvfb xdotool xwininfo import convert
fresh_out "$out"
own_home "$out"
export XDG_RUNTIME_DIR="$out/runtime"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || exit 1

xvfb_pid="" wm_pid="" game_pid=""
stop_all() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  xvfb_pid="" wm_pid="" game_pid=""
}
trap stop_all EXIT
failures=0
fail() {
  echo "FAIL: $*"
  for f in "$out"/*.err; do
    [ -s "$f" ] && { echo "--- $f"; cat "$f"; }
  done
  failures=$((failures + 1))
}

# start_screen WxH [wm]: a private X server of that size, with openbox on it
# if asked. -noreset: otherwise the server starts over whenever its last
# client leaves (the probe below), and a game connecting then is cut off.
start_screen() {
  start_xvfb "${1}x24" "$out/display" "$out/xvfb-$1-${2:-}.log" -noreset
  if [ "${2:-}" = wm ]; then
    start_openbox "$out/openbox.log"
  fi
}

# The game's window as "WxH+X+Y", once it has drawn a frame (up to 20 s).
game_geometry() {
  local geometry=""
  for _ in $(seq 1 200); do
    kill -0 "$game_pid" 2>/dev/null || return 1
    local id
    id=$(xdotool search --onlyvisible --class sorvelin 2>/dev/null | tail -n1)
    if [ -n "$id" ]; then
      geometry=$(xwininfo -id "$id" 2>/dev/null |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
             /Width:/ {w=$NF} /Height:/ {h=$NF}
             END {if (w) printf "%sx%s+%s+%s", w, h, x, y}')
      [ -n "$geometry" ] && break
    fi
    sleep 0.1
  done
  echo "$geometry"
}

# mean_of AREA: the screen's mean brightness there (0-1), e.g. 320x1080+0+0.
mean_of() { convert "$out/screen.png" -crop "$1" +repage -format '%[fx:mean]' info:; }

# Waits until the centre of the screen shows the title, then keeps it.
shoot() {
  for _ in $(seq 1 40); do
    sleep 0.5
    import -window root "$out/screen.png" 2>/dev/null || continue
    awk -v m="$(mean_of "$1")" 'BEGIN { exit !(m > 0.02) }' && break
  done
  cp "$out/screen.png" "$out/$2.png"
}

# Window sizes: the largest whole scale that fits with room to spare.
for case in "1920x1080 1280x960" "3840x2160 2560x1920" "1024x768 640x480"; do
  set -- $case
  start_screen "$1"
  "$game" --windowed >"$out/game.out" 2>"$out/window-$1.err" &
  game_pid=$!
  geometry=$(game_geometry)
  case "$geometry" in
    "$2"+*) echo "ok: a $1 screen opens a $2 window" ;;
    *) fail "on a $1 screen the window is '$geometry', expected $2" ;;
  esac
  stop_all
done

# The start-up question: readable on a 4K screen (asked in a window of the
# game's own, scaled as the game's will be), the system's box elsewhere;
# Escape answers No and Return answers Yes.
# ask WxH KEY QUESTION_SIZE GAME_GEOMETRY (QUESTION_SIZE "box": the
# system's own, smaller than the game's question window)
ask() {
  start_screen "$1"
  "$game" --lang en >"$out/game.out" 2>"$out/ask-$1-$2.err" &
  game_pid=$!
  local id="" size=""
  for _ in $(seq 1 200); do
    read -r id size < <(xwininfo -root -tree 2>/dev/null | awk '
      /"Screen settings"/ {
        for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) size = $i
        print $1, size; exit }')
    [ -n "$id" ] && break
    sleep 0.05
  done
  if [ -z "$id" ]; then
    fail "no question on a $1 screen"
  else
    size=${size%%+*}
    if [ "$3" = box ]; then
      [ "${size%%x*}" -lt 1000 ] || fail "the system box was expected, not $size"
    elif [ "$size" != "$3" ]; then
      fail "the question on a $1 screen is $size, expected $3"
    fi
    # Listed is not yet shown: a key sent before it is mapped is lost.
    for _ in $(seq 1 100); do
      xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && break
      sleep 0.1
    done
    # A key that comes before the question listens is lost; a player
    # presses again. (A sanitizer build takes its time to listen.)
    for _ in $(seq 1 10); do
      xdotool windowfocus "$id" 2>/dev/null
      xdotool key "$2"
      for _ in $(seq 1 40); do
        xwininfo -root -tree 2>/dev/null | grep -q '"Screen settings"' || break 2
        sleep 0.1
      done
    done
    geometry=$(game_geometry)
    case "$geometry" in
      "$4"*) echo "ok: $1, $2 to a $size question: the game opens $geometry" ;;
      *) fail "$1, $2 to the question: the game is '$geometry', expected $4" ;;
    esac
  fi
  stop_all
}
ask 3840x2160 Escape 1600x600 2560x1920
ask 1920x1080 Escape box 1280x960
ask 1920x1080 Return box 1920x1080+0+0

# Told to end while it asks (its own window, the system's box): the
# program ends, the game does not start.
for screen in 3840x2160 1920x1080; do
  start_screen "$screen"
  "$game" >"$out/game.out" 2>"$out/ask-term-$screen.err" &
  game_pid=$!
  for _ in $(seq 1 200); do
    xwininfo -root -tree 2>/dev/null | grep -q '"スクリーン設定"' && break
    sleep 0.05
  done
  kill -TERM "$game_pid"
  ended=""
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
  if [ -n "$ended" ]; then
    echo "ok: SIGTERM at the question on $screen ends the program"
  else
    fail "SIGTERM at the question on $screen did not end the program"
  fi
  stop_all
  # SDL shows its box from a child process, which outlives a killed game
  # until the display goes, holding the lock a little longer.
  for _ in $(seq 1 300); do
    flock -n "$out/runtime/"*.lock true 2>/dev/null && break
    sleep 0.1
  done
done

# Full screen, with and without a window manager: the window covers the
# display from its corner and the title sits whole in its middle, with
# black bars beside it.
for wm in none wm; do
  start_screen 1920x1080 "$wm"
  "$game" --fullscreen --lang en >"$out/game.out" 2>"$out/full-$wm.err" &
  game_pid=$!
  # A window manager may take a moment to make it full screen.
  for _ in $(seq 1 50); do
    geometry=$(game_geometry)
    [ "$geometry" = 1920x1080+0+0 ] && break
    sleep 0.2
  done
  if [ "$geometry" != "1920x1080+0+0" ]; then
    fail "full screen ($wm) is '$geometry', expected 1920x1080+0+0"
  else
    # The game stands still while it lacks the focus; a player clicks it
    # (through the window manager when there is one).
    id=$(xdotool search --onlyvisible --name Sorvelin 2>/dev/null | tail -n1)
    if [ "$wm" = wm ]; then
      xdotool windowactivate "$id" 2>/dev/null
    else
      xdotool windowfocus "$id" 2>/dev/null
    fi
    shoot 1280x960+320+60 "fullscreen-$wm"
    centre=$(mean_of 1280x960+320+60)
    left=$(mean_of 320x1080+0+0)
    right=$(mean_of 320x1080+1600+0)
    # The title's bottom line is drawn: the whole picture, not its corner.
    bottom=$(mean_of 1280x60+320+960)
    if awk -v c="$centre" -v l="$left" -v r="$right" -v b="$bottom" \
      'BEGIN { exit !(c > 0.05 && l < 0.002 && r < 0.002 && b > 0.02) }'; then
      echo "ok: full screen ($wm) fills the display, letterboxed"
    else
      fail "full screen ($wm): centre $centre, bars $left $right, bottom $bottom"
    fi
  fi
  stop_all
done

# Alt+Enter on a bare X server: into full screen and back to the window.
start_screen 1920x1080
"$game" --windowed >"$out/game.out" 2>"$out/toggle.err" &
game_pid=$!
geometry=$(game_geometry)
id=$(xdotool search --onlyvisible --class sorvelin 2>/dev/null | tail -n1)
xdotool windowfocus --sync "$id" 2>/dev/null
toggled=""
for want in 1920x1080+0+0 1280x960; do
  xdotool key alt+Return
  # Until the window has the size asked for (bounded: 20 s); a slow
  # machine takes its time to go full screen and back.
  for _ in $(seq 1 100); do
    geometry=$(game_geometry)
    case "$geometry" in "$want"*) break ;; esac
    sleep 0.2
  done
  case "$geometry" in
    "$want"*) toggled="$toggled $geometry" ;;
    *) fail "after Alt+Enter the window is '$geometry', expected $want" ;;
  esac
done
echo "ok: Alt+Enter:$toggled"
stop_all

[ "$failures" -eq 0 ] || exit 1
echo "PASS: window scales and full screen"
