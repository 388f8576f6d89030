#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole bad-file matrix: for every file under Material/ (pictures,
# sounds, music) and every kind of damage (missing, empty, truncated to half,
# the middle sixteenth scrambled, and for pictures a header claiming
# 30000x30000 pixels), the game is played headless through every scene by the
# autoplay in a scratch folder whose ./Material has that one file broken.
# Each case must exit 0, print one line naming the file (none when the damage
# still decodes), and leave the normal run's state dump, except where the
# game's rules use an enemy's or a boss's picture size.
#
#   scripts/robust-badfiles.sh [BUILD_DIR] [JOBS]   (default: build-badfiles)
#
# About 250 plays of ~15 s each: ~5 minutes on 15 cores. CI runs a subset of
# it through ctest (ctest -R badfiles_).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-badfiles}
jobs=${2:-$(nproc)}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(nproc)" --target sorvelin material_graph \
  material_sound
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
python3 tests/badfiles/badfiles.py matrix --game "$dir/sorvelin" \
  --material "$dir/Material" --out "$dir/badfiles-baseline" --jobs "$jobs"
