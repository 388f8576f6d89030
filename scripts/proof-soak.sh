#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The long soak: the autoplay plays the game over and over (it starts again
# instead of choosing EXIT) for a million frames headless. Passes when no run
# crashes and the resident memory after the last frame is within 1 MB of the
# memory after frame 100,000.
#
#   scripts/proof-soak.sh [BUILD-DIR] [FRAMES]     (defaults: build, 1000000)
#
# Two runs with the same seed: one stopped at frame 100,000 and the whole one.
# Each is sampled from /proc while it runs (VmRSS every second, printed as it
# goes), and the game's own high-water mark (VmHWM) is read just before it
# exits, so the figures belong to exactly those frames. Takes about ten
# minutes at 1,700 frames a second.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-1000000}
early=$((frames / 10))
game=$build/sorvelin
if [ ! -x "$game" ]; then
  echo "$0: no game at $game; build it first (cmake --build $build)" >&2
  exit 2
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run FRAMES: plays headless and prints "HWM RSS" in kB of its last moment.
run() {
  local n=$1 pid rss=0 hwm=0 line status
  (cd "$build" && exec ./sorvelin --headless --autoplay --autoplay-loop \
    --seed 20261218 --frames "$n" --dump-state "$scratch/dump-$n.json") \
    >"$scratch/out-$n" 2>"$scratch/err-$n" &
  pid=$!
  local started=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    if line=$(grep -E '^Vm(RSS|HWM):' "/proc/$pid/status" 2>/dev/null); then
      hwm=$(awk '/VmHWM/ {print $2}' <<<"$line")
      rss=$(awk '/VmRSS/ {print $2}' <<<"$line")
      [ $(((SECONDS - started) % 30)) -eq 0 ] &&
        echo "  $((SECONDS - started)) s: VmRSS $rss kB, VmHWM $hwm kB" >&2
    fi
    sleep 1
  done
  wait "$pid" && status=0 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: the $n-frame run exited with $status" >&2
    cat "$scratch/err-$n" >&2
    exit 1
  fi
  cat "$scratch/out-$n" >&2
  echo "$hwm $rss"
}

echo "run to frame $early:" >&2
read -r hwm_early rss_early < <(run "$early")
echo "run to frame $frames:" >&2
read -r hwm_late rss_late < <(run "$frames")
for n in "$early" "$frames"; do
  if ! grep -q "\"FrameCount\": *$n\b" "$scratch/dump-$n.json"; then
    echo "FAILED: the $n-frame run stopped early" >&2
    exit 1
  fi
done
# The last sample before exit: the same frames at a second's resolution; the
# high-water mark bounds every frame before the end.
echo "after $early frames: VmRSS $rss_early kB, high-water $hwm_early kB"
echo "after $frames frames: VmRSS $rss_late kB, high-water $hwm_late kB"
growth=$((hwm_late - hwm_early))
echo "growth of the high-water mark: $growth kB (allowed 1024)"
if [ "$growth" -gt 1024 ]; then
  echo "FAILED: memory grew by more than 1 MB"
  exit 1
fi
echo "soak passed: $frames frames, no crash, memory flat"
