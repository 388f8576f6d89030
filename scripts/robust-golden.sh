#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the golden frames in tests/golden/expected/ on purpose, after a
# change to the pictures, the fonts or the drawing. Look at the new images
# (and `git diff --stat tests/golden`) before committing them.
#
#   scripts/robust-golden.sh [BUILD_DIR]     (default: build-golden)
#
# Builds the game and its Material in BUILD_DIR, captures every shot listed in
# tests/golden/shots.txt headless with the software renderer, writes them as
# the expected images, stores the hash of Material/Graph beside them, then
# runs the comparison and the two-runs-agree check once to prove them.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-golden}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(nproc)" --target sorvelin material_graph material_sound
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
game="$dir/sorvelin"
python3 tests/golden/golden.py --game "$game" --run-dir "$dir" \
  --out "$dir/golden-failed" --update
python3 tests/golden/golden.py --game "$game" --run-dir "$dir" \
  --out "$dir/golden-failed"
python3 tests/golden/golden.py --game "$game" --run-dir "$dir" \
  --out "$dir/golden-failed" --repeat
