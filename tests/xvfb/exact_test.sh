#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: exact_test.sh GAME OUTDIR
# What a real window shows is the game's frame, pixel for pixel: the records
# screen, which stands still, is shot from the X server and compared with
# the same frame captured headless, at the window's own size and at twice
# it (the scaler's path).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "bash scripts/deps.sh --tests" Xvfb xdotool import compare convert
fresh_out "$out"
own_home "$out"
export XDG_RUNTIME_DIR="$out/runtime"
export SDL_AUDIODRIVER=dummy
sanitizer_env
cd "$(dirname "$game")" || exit 1

xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && stop_pid "$game_pid"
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

# TAB on the title at frame 30: the records screen, with no records yet.
printf '30 tap 0x0F\n' >"$out/records.keys"
SDL_VIDEODRIVER=dummy "$game" --headless --seed 1 --keys "$out/records.keys" \
  --frames 200 --capture "$out/headless" --capture-frames 150 \
  >/dev/null 2>"$out/headless.err" || fail "the headless run failed"
convert "$out/headless/frame-000150.png" -filter point -resize 200% \
  "$out/headless-2x.png" || fail "convert failed"

export SDL_VIDEODRIVER=x11
# case: screen, what the window is compared with
for c in "1024x768 $out/headless/frame-000150.png" \
         "1920x1080 $out/headless-2x.png"; do
  read -r screen reference <<<"$c"
  start_xvfb "${screen}x24" "$out/display" "$out/xvfb-$screen.log" -noreset ||
    fail "Xvfb did not start"
  "$game" --windowed --seed 1 --keys "$out/records.keys" \
    >"$out/game-$screen.out" 2>"$out/game-$screen.err" &
  game_pid=$!
  window=$(game_window "$game_pid") || fail "$screen: no game window appeared"
  same="" differ="no screenshot"
  # Until the records screen is up (bounded: 20 s).
  for _ in $(seq 1 100); do
    if shot "$window" "$out/window-$screen.png" 2>/dev/null; then
      differ=$(compare -metric AE "$out/window-$screen.png" "$reference" \
        null: 2>&1)
      [ "$differ" = 0 ] && { same=yes; break; }
    fi
    sleep 0.2
  done
  [ -n "$same" ] ||
    fail "$screen: the window never showed the headless frame ($differ pixels differ)"
  echo "PASS: on a $screen screen the window shows the headless frame exactly"
  stop_pid "$game_pid"
  game_pid=""
  stop_pid "$xvfb_pid"
  xvfb_pid=""
done
echo "all checks passed"
