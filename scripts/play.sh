#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game and its Material, and starts it.
# Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVELIN_TESTS=OFF \
  -DSORVELIN_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build
exec ./sorvelin "$@"
