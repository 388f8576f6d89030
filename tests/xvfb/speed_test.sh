#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: speed_test.sh GAME OUTDIR
# The slower game in a real window: at --speed 75 the frames are paced at
# 45 a second, so 450 frames take 10 s (450 +- 10 frames in 10 s), timed
# from outside by when the game wrote its captures of frames 60 and 510;
# and after N frames of the same keys the state dump at 75 is the dump at
# full speed. Exits 77 (skipped) without Xvfb.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "bash scripts/deps.sh --tests" Xvfb xwininfo
fresh_out "$out"
export XDG_RUNTIME_DIR="$out/runtime" XDG_CONFIG_HOME="$out/config"
export XDG_DATA_HOME="$out/data"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || exit 1

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && stop_pid "$xvfb_pid"; }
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

# Into the march at once and a few letters along, so the game is busy.
printf '0 tap SPACE\n100 tap Q\n200 tap W\n300 tap E\n400 tap SPACE\n' \
  >"$out/play.keys"

# window SPEED NAME FLAGS...: a windowed game of the keys above (ended by
# --frames), timed by its captures.
window() {
  local speed=$1 name=$2
  shift 2
  mkdir -p "$out/$name"
  timeout 120 "$game" --windowed --seed 3 --keys "$out/play.keys" \
    --speed "$speed" --dump-state "$out/$name.json" "$@" \
    >"$out/$name.out" 2>"$out/$name.err" || fail "the $name run failed"
}

# The pace: the frames between the two captures, by their files' times.
# A machine too busy for a frame's slot makes a run slower, never faster,
# so a slow run is tried again, twice at most.
for attempt in 1 2 3; do
  window 75 paced --frames 520 --capture "$out/paced" --capture-frames 60,510
  seconds=$(stat -c %.9Y "$out/paced/frame-000060.png" "$out/paced/frame-000510.png" |
    awk 'NR == 1 {a = $1} NR == 2 {printf "%.3f", $1 - a}')
  frames=$(awk -v s="$seconds" 'BEGIN { printf "%.1f", 450 * 10 / s }')
  awk -v f="$frames" 'BEGIN { exit !(f >= 440 && f <= 460) }' && break
  awk -v f="$frames" 'BEGIN { exit !(f > 460) }' &&
    fail "at --speed 75, $frames frames in 10 s: too fast"
  echo "attempt $attempt: $frames frames in 10 s (450 frames took $seconds s)"
done
awk -v f="$frames" 'BEGIN { exit !(f >= 440 && f <= 460) }' ||
  fail "at --speed 75, $frames frames in 10 s, not 450 +- 10"
echo "ok: --speed 75 shows $frames frames in 10 s (450 took $seconds s)"

# The same game frame for frame: 75 against 100, and against headless.
window 100 full --frames 520
cmp -s "$out/paced.json" "$out/full.json" ||
  fail "the dump after 520 frames at 75 is not the dump at full speed"
"$game" --headless --seed 3 --keys "$out/play.keys" --speed 75 --frames 520 \
  --dump-state "$out/headless.json" >/dev/null 2>"$out/headless.err" ||
  fail "the headless run failed"
cmp -s "$out/paced.json" "$out/headless.json" ||
  fail "the dump after 520 frames at 75 is not the headless dump"
echo "ok: after 520 frames the dump at 75 is the dump at 100 and headless"
echo "PASS: the slower game is the same game, slower"
