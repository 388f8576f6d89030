#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: audio-report.sh [--game GAME] [--tool AUDIOREPORT] [--frames N]
#                        [--seed N] [--out DIR] [--check]
# Plays a whole game by itself in a window on a private Xvfb display with
# its sound written to files by SDL's disk driver, then prints what a
# listener would notice: clipping and true peak, each scene's loudness and
# the effects against the music in it, the steps at the scene changes, each
# tune's loudness, range, balance and air, and the effects' level and
# timing.
#
# Three copies play the same game at once: the whole mix, the music alone
# (effects at volume 0) and the effects alone (music at volume 0), so the
# two can be measured apart. Each writes a sound log (SORVELIN_SOUND_LOG)
# saying where in its output every tune was asked for, faded and began,
# which is where the scenes fall.
#
# --frames defaults to a whole game with seed 1 (about eight and a half
# minutes); --check exits non-zero when the mix clips or a figure is out of
# its limits. Exits 77 when Xvfb is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$root/build/sorvelin
tool=""
frames=30259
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
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset \
    3>"$log.display" >"$log" 2>&1 &
  pids+=($!)
  local xvfb=$!
  # A minute: on a loaded machine a server takes seconds to start.
  for _ in $(seq 1 1200); do
    [ -s "$log.display" ] && display=$(tr -dc '0-9' <"$log.display")
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "audio-report.sh: Xvfb did not start" >&2; exit 1; }
}

# One folder per copy, with its own lock and settings.
declare -A volume=([mix]="" [music]="--effects-volume 0" [effects]="--music-volume 0")
declare -A game_pids
for run in mix music effects; do
  mkdir -p "$out/$run/runtime" "$out/$run/config"
  chmod 700 "$out/$run/runtime"
  ln -s "$material" "$out/$run/Material"
  start_display "$out/xvfb-$run.log"
  (
    cd "$out/$run"
    # No session bus: none is launched for the game (one would outlive
    # the run, and the forked launcher can hang a sanitizer build).
    # shellcheck disable=SC2086
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
    DISPLAY=":$display" XDG_RUNTIME_DIR="$out/$run/runtime" \
      XDG_CONFIG_HOME="$out/$run/config" XDG_DATA_HOME="$out/$run/config" \
      SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
      SDL_DISKAUDIOFILE="$out/$run.raw" SORVELIN_SOUND_LOG="$out/$run.sound" \
      "$game" --windowed --seed "$seed" --autoplay --frames "$frames" \
      ${volume[$run]} >"$out/$run.log" 2>&1
  ) &
  pids+=($!)
  game_pids[$run]=$!
done

status=0
for run in mix music effects; do
  wait "${game_pids[$run]}" || status=$?
done
if [ "$status" -ne 0 ]; then
  echo "audio-report.sh: a game run failed" >&2
  tail -n 5 "$out"/*.log >&2
  exit 1
fi

"$tool" report --material "$material" \
  --mix "$out/mix.raw" --music "$out/music.raw" --effects "$out/effects.raw" \
  --logs "$out/" "${check[@]}"
