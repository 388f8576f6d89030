#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Faults of the machine around the game, through the real binary:
#   faults_test.sh no-audio GAME    no sound device: plays silently, one line,
#                                   the same game as with the dummy driver
#   faults_test.sh no-display GAME  no display: a clear line and exit 255,
#                                   at once, whatever video driver is asked
#   faults_test.sh minimised GAME   a window minimised under Xvfb: frames stop
#                                   and the CPU rests until it is restored
#   faults_test.sh frozen-display GAME  the display server stops answering:
#                                   a stop signal still ends the game, 128+n
# (A second copy refused with 255 is covered by tests/xvfb.)
# Exits 77 (skipped) when a tool it needs is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
game=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
  echo "all checks passed"
  exit 0
}
# A private runtime folder per run: the one-copy lock lives there.
runtime() { mkdir -p "$scratch/rt-$1" && chmod 700 "$scratch/rt-$1" && echo "$scratch/rt-$1"; }
lines() { grep -c . "$1" || true; }
cd "$(dirname "$game")" || exit 1

no_audio() {
  # Windowed (not headless, which never opens a device) under the dummy video
  # driver; the autoplay plays into the first march, sounds and all.
  local frames=480 args=(--windowed --autoplay --seed 1)
  local -a runs=(dummy nonexistent)
  [ -e /proc/asound/cards ] || runs+=(unset)  # no sound card on this machine
  for run in "${runs[@]}"; do
    (
      export XDG_RUNTIME_DIR; XDG_RUNTIME_DIR=$(runtime "$run")
      if [ "$run" = unset ]; then unset SDL_AUDIODRIVER; else export SDL_AUDIODRIVER=$run; fi
      SDL_VIDEODRIVER=dummy exec "$game" "${args[@]}" --frames $frames \
        --dump-state "$scratch/$run.json" >"$scratch/$run.out" 2>"$scratch/$run.err"
    ) &
    pids+=($!)
  done
  local i=0
  for run in "${runs[@]}"; do
    wait "${pids[$i]}"; local code=$?; i=$((i + 1))
    check "$run: exit 0 (got $code)" test "$code" -eq 0
    if [ "$run" = dummy ]; then
      check "dummy: nothing on stderr" test "$(lines "$scratch/dummy.err")" -eq 0
      continue
    fi
    check "$run: exactly one line, saying it plays silently" \
      bash -c "[ \$(grep -c . '$scratch/$run.err') -eq 1 ] && grep -q 'no audio device.*silently' '$scratch/$run.err'"
    check "$run: the same game as with a sound device (state dump)" \
      cmp -s "$scratch/dummy.json" "$scratch/$run.json"
  done
  pids=()
  cat "$scratch"/*.err
  check "the dummy run reached the march" \
    python3 -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(d['Scene'] != 2 or d['Player']['Kills'] < 1)" "$scratch/dummy.json"
  finish
}

no_display() {
  for driver in x11 auto wayland; do
    for answer in --windowed ""; do
      local name="$driver${answer:+-windowed}"
      (
        export XDG_RUNTIME_DIR; XDG_RUNTIME_DIR=$(runtime "$name")
        unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
        [ "$driver" = auto ] || export SDL_VIDEODRIVER=$driver
        exec timeout 20 "$game" $answer --frames 5 >"$scratch/$name.out" 2>"$scratch/$name.err"
      )
      local code=$?
      check "$name: exit 255 (got $code)" test "$code" -eq 255
      check "$name: one line that names the display" \
        bash -c "[ \$(grep -c . '$scratch/$name.err') -eq 1 ] && grep -qi 'display' '$scratch/$name.err'"
      sed "s/^/  $name: /" "$scratch/$name.err"
    done
  done
  finish
}

# The CPU of the game's own thread, the one that runs the scenes and rests
# while the window is hidden. The mixing thread goes on playing the music
# the player still hears; under sanitizers it alone takes about 4 % of a
# core, which says nothing of whether the game rests.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat" 2>/dev/null; }

# window_up NAME: a private Xvfb (its pid in xvfb_pid) and the game's
# environment for a window on it: its own runtime folder, settings already
# there (not the user's, and not a first start, whose help screen would
# take the first key), no sound device.
window_up() {
  for tool in Xvfb xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  . "$here/../xvfb/xvfb_lib.sh"
  start_xvfb 1024x768x24 "$scratch/display" "$scratch/xvfb.log" ||
    { echo "FAILED: Xvfb did not start"; exit 1; }
  pids+=("$xvfb_pid")
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  # A real X window loads GL drivers whose allocations outlive their
  # unloading; in a sanitizer build only memory errors count for this run.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  XDG_RUNTIME_DIR=$(runtime "$1"); export XDG_RUNTIME_DIR
  export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
  mkdir -p "$XDG_CONFIG_HOME/sorvelin" "$XDG_DATA_HOME"
  : >"$XDG_CONFIG_HOME/sorvelin/settings.ini"
}

# game_shown PID: the id of the game's 640x480 window once it is mapped (up
# to 10 s), or nothing.
game_shown() {
  local window=""
  for _ in $(seq 1 200); do
    window=$(xwininfo -root -children 2>/dev/null |
             awk '/Sorvelin/ && /640x480/ {print $1; exit}')
    [ -n "$window" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  echo "$window"
}

minimised() {
  window_up min

  # Taps of harmless letters mark moments: --record writes the frame each
  # was seen on.
  "$game" --windowed --seed 1 --record "$scratch/keys.txt" \
    >"$scratch/min.out" 2>"$scratch/min.err" &
  local game_pid=$!
  pids+=($game_pid)
  local window; window=$(game_shown $game_pid)
  [ -n "$window" ] || { echo "FAILED: no game window"; cat "$scratch/min.err"; exit 1; }
  xdotool windowfocus "$window" 2>/dev/null
  # drawing: until two shots of the window differ (the title's carousel
  # moves every frame), up to 20 s: the game is playing, not still loading
  # or waiting to be shown again.
  drawing() {
    local last="" now=""
    for _ in $(seq 1 200); do
      now=$(timeout 20 import -window "$window" rgb:- 2>/dev/null | md5sum)
      [ -n "$last" ] && [ "$now" != "$last" ] && return 0
      last=$now
      sleep 0.1
    done
    return 1
  }
  drawing || { echo "FAILED: the game never drew its title"; exit 1; }
  # Each mark is timed before and after its key reaches the X server; the
  # frames between two marks are held against the least and the most time
  # that can have passed between them, which on a busy machine is more than
  # the second slept.
  local -A before after
  mark() {
    before[$1]=$EPOCHREALTIME
    xdotool keydown "$1"
    after[$1]=$EPOCHREALTIME
    sleep 0.1
    xdotool keyup "$1"
  }
  # between A B least|most: the seconds from mark A to mark B.
  between() {
    if [ "$3" = least ]; then
      awk -v b="${before[$2]}" -v a="${after[$1]}" 'BEGIN { printf "%.2f", b - a }'
    else
      awk -v b="${after[$2]}" -v a="${before[$1]}" 'BEGIN { printf "%.2f", b - a }'
    fi
  }
  local hz; hz=$(getconf CLK_TCK)
  mark q
  local c0; c0=$(cpu_ticks $game_pid)
  sleep 1
  local running=$(( $(cpu_ticks $game_pid) - c0 ))
  mark w

  # Minimise. Without a window manager nobody acts on an iconify request
  # (xdotool windowminimize), so the window is also unmapped, as a window
  # manager does when it iconifies one: the game sees it hidden.
  xdotool windowminimize "$window" 2>/dev/null
  xdotool windowunmap "$window"
  # Until the game has seen it hidden: a fifth of a second without a tick
  # of CPU (up to 10 s; a game that never rests is caught below).
  local t0 t1
  for _ in $(seq 1 50); do
    t0=$(cpu_ticks $game_pid)
    sleep 0.2
    t1=$(cpu_ticks $game_pid)
    [ "$t1" = "$t0" ] && break
  done
  c0=$(cpu_ticks $game_pid)
  sleep 3
  local resting=$(( $(cpu_ticks $game_pid) - c0 ))
  xdotool windowmap "$window"
  xdotool windowfocus "$window" 2>/dev/null
  drawing || { echo "FAILED: the game did not draw again once restored"; exit 1; }
  mark e
  sleep 1
  mark r
  # F12 acts while held: held until the game has gone.
  xdotool keydown F12
  local code=""
  for _ in $(seq 1 100); do
    if ! kill -0 $game_pid 2>/dev/null; then wait $game_pid; code=$?; break; fi
    sleep 0.05
  done
  xdotool keyup F12
  check "the game quit on F12 after being restored (exit ${code:-none})" test "${code:-1}" -eq 0
  frame() { awk -v k="$(echo "$1" | tr a-z A-Z)" '$2 == "down" && $3 == k {print $1; exit}' "$scratch/keys.txt"; }
  local fq fw fe fr
  fq=$(frame q); fw=$(frame w); fe=$(frame e); fr=$(frame r)
  echo "frames at the marks: q $fq, w $fw (1 s later), minimised 3.5 s, e $fe, r $fr (1 s later)"
  local least1 most1 least2 most2
  least1=$(between q w least) most1=$(between q w most)
  least2=$(between e r least) most2=$(between e r most)
  echo "CPU ticks (of $hz a second): running 1 s: $running, minimised 3 s: $resting"
  if [ -z "$fq" ] || [ -z "$fw" ] || [ -z "$fe" ] || [ -z "$fr" ]; then
    check "every mark reached the game" false
    cat "$scratch/keys.txt"
    finish
  fi
  local span; span=$(between w e most)
  check "frames advance at 60 a second while shown ($fw - $fq in ${least1}..${most1}s, $fr - $fe in ${least2}..${most2}s: 45..75 a second)" \
    awk -v a=$((fw - fq)) -v b=$((fr - fe)) -v s="$least1" -v S="$most1" \
      -v t="$least2" -v T="$most2" \
      'BEGIN { exit !(a >= 45 * s && a <= 75 * S && b >= 45 * t && b <= 75 * T) }'
  check "frames stood still while minimised ($((fe - fw)) frames in ${span}s, of which 3.5 s minimised)" \
    awk -v f=$((fe - fw)) -v s="$span" 'BEGIN { exit !(f < 60 * (s - 3.0)) }'
  check "CPU near zero while minimised ($resting ticks in 3 s: < 3 %)" \
    awk -v r="$resting" -v hz="$hz" 'BEGIN { exit !(r / hz < 0.03 * 3) }'
  finish
}

# The server stopped (SIGSTOP), the game's next call that waits for its
# answer never returns: the frame loop cannot see a stop request, so the
# game must end on its own grace. Waited for up to a minute.
frozen_display() {
  window_up frozen
  local signal
  for signal in TERM INT; do
    "$game" --windowed --seed 1 >"$scratch/frozen.out" 2>"$scratch/frozen.err" &
    local game_pid=$!
    pids+=($game_pid)
    [ -n "$(game_shown $game_pid)" ] ||
      { echo "FAILED: no game window"; cat "$scratch/frozen.err"; exit 1; }
    kill -STOP "$xvfb_pid"
    kill -"$signal" $game_pid
    local code=""
    for _ in $(seq 1 600); do
      if ! kill -0 $game_pid 2>/dev/null; then wait $game_pid; code=$?; break; fi
      sleep 0.1
    done
    kill -CONT "$xvfb_pid"
    local want=$((128 + $(kill -l "$signal")))
    check "SIG$signal with the display frozen: exit $want (got ${code:-none: still running after 60 s})" \
      test "${code:-0}" -eq "$want"
    check "SIG$signal: one line saying it ended the game" \
      bash -c "[ \$(grep -c . '$scratch/frozen.err') -eq 1 ] && grep -q 'ending it now' '$scratch/frozen.err'"
    kill -KILL $game_pid 2>/dev/null
    wait $game_pid 2>/dev/null
  done
  finish
}

case "$mode" in
  no-audio) no_audio ;;
  no-display) no_display ;;
  minimised) minimised ;;
  frozen-display) frozen_display ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
