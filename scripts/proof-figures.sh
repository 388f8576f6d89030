#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The performance figures of the game on this machine, measured the way
# docs/performance.md reports them:
#   - the whole autoplayed game headless: frames per second, and the ratio to
#     real time at 60 frames a second;
#   - peak resident memory of that run (/usr/bin/time -v);
#   - start-up to the first frame: a one-frame headless run, whole process;
#   - CPU of one core while the game runs paced at 60 Hz in a window on a
#     private Xvfb display (utime + stime from /proc/PID/stat over 10 s);
#   - with --bench, the benchmarks too (logic_bench and draw_bench).
#
#   scripts/proof-figures.sh [BUILD-DIR] [--bench]     (default build)
#
# Figures move with the machine's load; run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=${2:-}
game=$(realpath "$build/sorvelin")
if [ ! -x "$game" ]; then
  echo "$0: no game at $build/sorvelin; build it first" >&2
  exit 2
fi
scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$build"

echo "== whole game, headless autoplay (seed 4242)"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/bin/time -v "$game" \
  --headless --autoplay --seed 4242 >"$scratch/game.out" 2>"$scratch/game.time"
cat "$scratch/game.out"
fps=$(sed -n 's/.*frames per second: \([0-9.]*\).*/\1/p' "$scratch/game.out")
awk -v f="$fps" 'BEGIN { printf "ratio to real time at 60 fps: %.1fx\n", f / 60 }'
grep -E "Maximum resident set size" "$scratch/game.time" | sed 's/^[ \t]*//'

echo "== start-up to the first frame (whole process, 5 runs)"
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --frames 1 \
    >/dev/null 2>&1
  echo $((($(date +%s%N) - start) / 1000000))
done | sort -n | awk '{ t[NR] = $1 } END { printf "median %d ms (min %d, max %d)\n", t[3], t[1], t[5] }'

echo "== CPU while paced at 60 Hz in a window under Xvfb"
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display=""
  # A minute: on a loaded machine a server takes seconds to start.
  for _ in $(seq 1 1200); do
    display=$(tr -dc '0-9' <"$scratch/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  mkdir -m 700 "$scratch/runtime"
  # No session bus: none is launched for the game (one would outlive
  # the run, and the forked launcher can hang a sanitizer build).
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
  DISPLAY=":$display" XDG_RUNTIME_DIR="$scratch/runtime" SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=dummy "$game" --windowed --autoplay --autoplay-loop \
    --seed 4242 >/dev/null 2>"$scratch/paced.err" &
  game_pid=$!
  sleep 3
  ticks=$(getconf CLK_TCK)
  cpu() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
  before=$(cpu)
  t0=$(date +%s%N)
  sleep 10
  after=$(cpu)
  t1=$(date +%s%N)
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  awk -v a="$after" -v b="$before" -v hz="$ticks" -v ns=$((t1 - t0)) \
    'BEGIN { printf "%.1f %% of one core over %.1f s\n", 100 * (a - b) / hz / (ns / 1e9), ns / 1e9 }'
else
  echo "Xvfb is not installed; skipped"
fi

if [ "$bench" = "--bench" ]; then
  echo "== logic_bench"
  ./bench/logic_bench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
  echo "== draw_bench"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./bench/draw_bench
fi
