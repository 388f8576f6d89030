#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: audio-report.sh [--game GAME] [--tool AUDIOREPORT] [--frames N]
#                        [--seed N] [--out DIR] [--check]
# Plays the game by itself in a window on a private Xvfb display with its
# sound written to files by SDL's disk driver, then prints what a listener
# would notice: clipping, how loud the effects sit against the music in the
# march and in the boss fight, each tune's loudness, range and spectrum, the
# melody against the band, and the effects' timing.
#
# Three copies play the same game at once: the whole mix, the music alone
# (the effects replaced by silence) and the effects alone (no music), so the
# two can be measured apart. The scenes' frames come from headless runs of
# the same game, which is frame for frame the same with a fixed seed.
#
# --frames defaults to the first stage's march and boss fight (about two
# minutes); --check exits non-zero when the mix clips or a figure is out of
# its limits. Exits 77 when Xvfb is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$root/build/sorvelin
tool=""
frames=6960
seed=1
out=""
check=()
while [ $# -gt 0 ]; do
  case $1 in
    --game) game=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --check) check=(--check); shift ;;
    *) echo "audio-report.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
[ -n "$tool" ] || tool=$(dirname "$game")/tools/audioreport/audioreport
material=$(dirname "$game")/Material
for need in "$game" "$tool"; do
  [ -x "$need" ] || { echo "audio-report.sh: $need is not built" >&2; exit 2; }
done
[ -d "$material" ] || { echo "audio-report.sh: no $material" >&2; exit 2; }
if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (apt-get install xvfb)"
  exit 77
fi
[ -n "$out" ] || out=$(mktemp -d)
rm -rf "$out"
mkdir -p "$out"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A display of its own for each copy: the game stands still while its
# window is not focused, and with no window manager only the window under
# the pointer is.
start_display() {
  local log=$1
  display=""
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp \
    3>"$log.display" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$log.display" ] && display=$(tr -dc '0-9' <"$log.display")
    [ -n "$display" ] && break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "audio-report.sh: Xvfb did not start" >&2; exit 1; }
}

# One folder per copy: its own Material (the pictures shared), its own lock.
for run in mix music effects; do
  mkdir -p "$out/$run/Material/SE" "$out/$run/Material/BGM" "$out/$run/runtime"
  chmod 700 "$out/$run/runtime"
  ln -s "$material/Graph" "$out/$run/Material/Graph"
  cp "$material"/SE/*.wav "$out/$run/Material/SE/"
  cp "$material"/BGM/*.mp3 "$out/$run/Material/BGM/"
done
for f in "$out"/music/Material/SE/*.wav; do
  "$tool" silence "$f" "$f"
done
rm -f "$out"/effects/Material/BGM/*.mp3

declare -A game_pids
for run in mix music effects; do
  start_display "$out/xvfb-$run.log"
  (
    cd "$out/$run"
    DISPLAY=":$display" XDG_RUNTIME_DIR="$out/$run/runtime" \
      SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
      SDL_DISKAUDIOFILE="$out/$run.raw" \
      "$game" --windowed --seed "$seed" --autoplay --frames "$frames" \
      >"$out/$run.log" 2>&1
  ) &
  pids+=($!)
  game_pids[$run]=$!
done

# Meanwhile find where the first march and boss fight begin and end, by
# bisecting on the state of headless runs ("scene stage" after N frames).
state_at() {
  "$game" --headless --seed "$seed" --autoplay --frames "$1" \
    --dump-state "$out/probe.json" >/dev/null 2>&1
  sed -n 's/^{"FrameCount":[0-9]*,"Scene":\([0-9]*\),"Stage":\([0-9]*\).*/\1 \2/p' \
    "$out/probe.json"
}
# The first frame in (lo, hi] at which `test SCENE STAGE` holds; it must
# hold from there on.
first_frame() {
  local lo=$1 hi=$2 test=$3 mid
  while [ $((hi - lo)) -gt 1 ]; do
    mid=$(((lo + hi) / 2))
    # shellcheck disable=SC2046
    if $test $(state_at "$mid"); then hi=$mid; else lo=$mid; fi
  done
  echo "$hi"
}
marching() { [ "$1" -ge 2 ] || [ "$2" -gt 0 ]; }
fighting() { [ "$1" -ge 3 ] || [ "$2" -gt 0 ]; }
fought() { [ "$1" -lt 2 ] || [ "$2" -gt 0 ]; }
march_from=$(first_frame 0 "$frames" marching)
boss_from=$(first_frame "$march_from" "$frames" fighting)
boss_to=$(first_frame "$boss_from" "$frames" fought)
if [ "$boss_to" -ge "$frames" ]; then
  echo "audio-report.sh: the first boss fight is not over by frame $frames;" \
    "give more --frames" >&2
  exit 1
fi

status=0
for run in mix music effects; do
  wait "${game_pids[$run]}" || status=$?
done
if [ "$status" -ne 0 ]; then
  echo "audio-report.sh: a game run failed" >&2
  tail -n 5 "$out"/*.log >&2
  exit 1
fi

"$tool" report --material "$material" --frames "$frames" \
  --mix "$out/mix.raw" --music "$out/music.raw" --effects "$out/effects.raw" \
  --march "$march_from" "$boss_from" --boss "$boss_from" "$boss_to" \
  "${check[@]}"
