#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: boxes_test.sh GAME OUTDIR
# Every box the game shows waits for a person, who may end the game instead:
# the second copy's "already running" box and the start-up question each end
# on TERM, INT and HUP with 128 + the signal's number, and take their box
# with them; a game killed outright leaves no box and no process behind.
# All under the POSIX locale (no LANG), where each box must show the same
# text as under a UTF-8 one.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "apt-get install xvfb x11-utils imagemagick util-linux" Xvfb xwininfo import compare flock
fresh_out "$out"

failures=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

xvfb_pid=""
holder=""
cleanup() {
  [ -n "$holder" ] && stop_pid "$holder"
  [ -n "$xvfb_pid" ] && stop_pid "$xvfb_pid"
}
trap cleanup EXIT

start_xvfb 1024x768x24 "$out/display" "$out/xvfb.log" || { echo "FAIL: Xvfb"; exit 1; }
export XDG_RUNTIME_DIR="$out/runtime"
export SDL_AUDIODRIVER=dummy
cd "$(dirname "$game")" || exit 1

# box_of NAMES: the id of a shown window whose name matches (xdotool cannot
# match the boxes' UTF-8 names; xwininfo lists them).
box_of() {
  xwininfo -root -tree 2>/dev/null | awk -v names="$1" '$0 ~ names {print $1; exit}'
}
# family PID: the process and every one it started, as they are now.
family() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do family "$child"; done
}
alive_of() {
  local pid left=""
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && left="$left $pid"; done
  echo "$left"
}

# show KIND NAME LOCALE...: starts the game so that it shows its box, in
# the background (pid in shown), and waits for the box (id in box).
show() {
  local kind=$1 names=$2; shift 2
  # Only what a desktop session would give, LANG and LC_* left unset (and
  # start_xvfb's bus that is not there, so SDL forks no child to launch one).
  env -i PATH="$PATH" HOME="$out" DISPLAY="$DISPLAY" \
    DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" SDL_AUDIODRIVER=dummy \
    SDL_VIDEODRIVER=x11 "$@" "$game" >"$out/$kind.out" 2>"$out/$kind.err" &
  shown=$!
  box=""
  for _ in $(seq 1 400); do
    box=$(box_of "$names")
    [ -n "$box" ] && return 0
    kill -0 "$shown" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

running='"起動できません"|"Cannot start"'
question='"スクリーン設定"|"Screen settings"'

# The lock held as a first copy holds it: a second copy meets only the lock.
# Its settings and history are its own: never the user's, and not those
# of the boxes' runs, whose start-up question needs a home the game has not
# started from yet.
mkdir -p "$out/first-home"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$out/first-home" \
  SDL_VIDEODRIVER=dummy "$game" --windowed --frames 1 >/dev/null 2>&1
lock=$(ls "$XDG_RUNTIME_DIR"/*.lock)
hold() {
  (exec 9<"$lock" && flock -x 9 && exec sleep 600) &
  holder=$!
  for _ in $(seq 1 400); do flock -n "$lock" true || return 0; sleep 0.05; done
  return 1
}

for kind in running question; do
  names=$running
  if [ "$kind" = running ]; then
    hold || { echo "FAIL: the lock could not be held"; exit 1; }
  else
    names=$question
    stop_pid "$holder"
    holder=""
  fi
  # The same box under a UTF-8 locale and under the POSIX one.
  if show "$kind-utf8" "$names" LC_ALL=C.UTF-8; then
    shot "$box" "$out/$kind-utf8.png"
    stop_pid "$shown"
    for posix in LANG= LANG=C LC_ALL=POSIX; do
      show "$kind-$posix" "$names" "$posix"
      check "$kind: a box with $posix" test -n "$box"
      shot "$box" "$out/$kind-$posix.png"
      check "$kind: with $posix it reads as under a UTF-8 locale" \
        compare -metric AE "$out/$kind-utf8.png" "$out/$kind-$posix.png" "$out/$kind-diff.png" 2>/dev/null
      stop_pid "$shown"
    done
  else
    check "$kind: a box under a UTF-8 locale" false
  fi
  for signal in TERM INT HUP KILL; do
    if ! show "$kind-$signal" "$names"; then
      check "$kind, $signal: the box is shown" false
      stop_pid "$shown"
      continue
    fi
    procs=$(family "$shown")
    kill "-$signal" "$shown"
    status=""
    for _ in $(seq 1 200); do
      if ! kill -0 "$shown" 2>/dev/null; then
        wait "$shown"
        status=$?
        break
      fi
      sleep 0.05
    done
    [ -n "$status" ] || stop_pid "$shown"
    want=$((128 + $(kill -l "$signal")))
    check "$kind, $signal: the game ends with $want (got ${status:-none})" test "${status:-0}" -eq "$want"
    # What it started goes with it: a few seconds at most.
    left=""
    for _ in $(seq 1 100); do
      # shellcheck disable=SC2086  # a list of numbers
      left=$(alive_of $procs)
      [ -z "$left" ] && [ -z "$(box_of "$names")" ] && break
      sleep 0.05
    done
    check "$kind, $signal: no process of the game is left (${left:-none})" test -z "$left"
    check "$kind, $signal: the box is gone" test -z "$(box_of "$names")"
    # shellcheck disable=SC2086
    [ -n "$left" ] && kill -KILL $left 2>/dev/null
  done
done
if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
