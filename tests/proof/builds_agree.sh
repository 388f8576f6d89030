#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game at -O0 and at -O2 from the source tree (and at -O2 with a
# second compiler, when one is given), then checks that every build plays
# the same games as the reference binary, byte for byte.
#
#   builds_agree.sh SOURCE-DIR BUILD-PREFIX CXX REFERENCE-BINARY [OTHER-CXX]
#
# Run from the folder that holds the reference's Material/; the builds make
# no Material of their own.
set -euo pipefail
if [ $# -lt 4 ] || [ $# -gt 5 ]; then
  echo "usage: $0 SOURCE-DIR BUILD-PREFIX CXX REFERENCE-BINARY [OTHER-CXX]" >&2
  exit 2
fi
source_dir=$1
prefix=$2
# SORVELIN_PROOF_BUILDS names one place for these builds whichever suite
# runs them: CI's plain and sanitizer suites build the same sources with the
# same flags, so the second finds them made.
# There the builds' own plays are kept too: the second suite plays only its
# own reference.
if [ -n "${SORVELIN_PROOF_BUILDS:-}" ]; then
  prefix=$SORVELIN_PROOF_BUILDS
  export PROOF_PLAYS_DIR=${PROOF_PLAYS_DIR:-$prefix-plays}
fi
mkdir -p "$(dirname "$prefix")"
launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
reference=$4
jobs=${PROOF_JOBS:-4}
builds=("$3:O0" "$3:O2")
[ $# -eq 5 ] && builds+=("$5:O2")
binaries=("$reference")
for build in "${builds[@]}"; do
  cxx=${build%:*}
  level=${build##*:}
  dir=$prefix-$(basename "$cxx")-$level
  # No build type, so -$level is the only optimisation flag.
  cmake -S "$source_dir" -B "$dir" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-$level" \
    -DSORVELIN_TESTS=OFF -DSORVELIN_BENCH=OFF -DSORVELIN_MATERIAL=OFF \
    -DSORVELIN_WERROR=ON "${launcher[@]}" \
    >"$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"
    exit 1
  }
  cmake --build "$dir" --target sorvelin -j"$jobs" >"$dir.build.log" 2>&1 || {
    tail -40 "$dir.build.log"
    exit 1
  }
  binaries+=("$dir/sorvelin")
done
exec bash "$(dirname "$0")/compare_builds.sh" "${binaries[@]}"
