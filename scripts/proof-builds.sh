#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same game from every compiler and optimisation level: builds the game
# with g++ and clang++ at -O0 and -O2, plays the same autoplayed games and
# keyboard scripts with fixed seeds on each, and checks that every state dump
# is byte for byte the one of the reference build.
#
#   scripts/proof-builds.sh [REFERENCE-BUILD-DIR] [PREFIX]
#
# REFERENCE-BUILD-DIR (default build) holds a built game and the Material
# every build reads, so only the code differs. The extra builds go to
# PREFIX-gcc-O0, PREFIX-gcc-O2, PREFIX-clang-O0 and PREFIX-clang-O2 (default
# prefix build-builds). Takes a few minutes.
#
# The extra builds compile the same source tree and make no Material of
# their own: they read the reference's.
set -euo pipefail
cd "$(dirname "$0")/.."
reference=${1:-build}
prefix=${2:-build-builds}
jobs=${PROOF_JOBS:-8}
if [ ! -x "$reference/sorvelin" ] || [ ! -d "$reference/Material" ]; then
  echo "$0: $reference has no built game and Material; build it first" >&2
  exit 2
fi

binaries=("$(realpath "$reference/sorvelin")")
for compiler in gcc clang; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
  esac
  if ! command -v "$cxx" >/dev/null; then
    echo "$0: $cxx is not installed" >&2
    exit 2
  fi
  for level in O0 O2; do
    dir=$prefix-$compiler-$level
    echo "building $dir ($cxx -$level)"
    # A build folder made from another source tree starts afresh.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx \
      "CMAKE_HOME_DIRECTORY:INTERNAL=$(realpath .)" "$dir/CMakeCache.txt"; then
      rm -rf "$dir"
    fi
    # No build type, so -$level is the only optimisation flag.
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_C_FLAGS="-$level" -DCMAKE_CXX_FLAGS="-$level" \
      -DSORVELIN_TESTS=OFF -DSORVELIN_BENCH=OFF -DSORVELIN_MATERIAL=OFF \
      >"$dir.configure.log" 2>&1 || {
      cat "$dir.configure.log"
      exit 1
    }
    cmake --build "$dir" --target sorvelin -j"$jobs" >"$dir.build.log" 2>&1 || {
      tail -40 "$dir.build.log"
      exit 1
    }
    binaries+=("$(realpath "$dir/sorvelin")")
  done
done

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$reference"
bash "$OLDPWD/tests/proof/compare_builds.sh" "${binaries[@]}"
