#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole autoplayed game under valgrind memcheck, headless: no invalid read or
# write, no use of uninitialised memory, no memory definitely lost at exit.
#
#   scripts/proof-valgrind.sh [BUILD-DIR] [EXTRA-VALGRIND-OPTIONS...]
#
# BUILD-DIR (default build) holds the game and its Material; an optimised
# build with debug information (RelWithDebInfo, the default) gives readable
# stacks. Takes about six minutes. Memory the system libraries keep for the
# life of the process shows as "still reachable" or "possibly lost" and does
# not fail the run; only definite leaks and memory errors do.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
if [ ! -x "$build/sorvelin" ]; then
  echo "$0: no game at $build/sorvelin; build it first" >&2
  exit 2
fi
if ! command -v valgrind >/dev/null; then
  echo "$0: valgrind is not installed (apt-get install valgrind)" >&2
  exit 2
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
log=${PROOF_VALGRIND_LOG:-$scratch/memcheck.log}

status=0
(cd "$build" && exec valgrind --tool=memcheck --leak-check=full \
  --errors-for-leak-kinds=definite --error-exitcode=1 --track-origins=yes \
  --log-file="$log" "$@" \
  ./sorvelin --headless --autoplay --seed 4242 --frames 200000 \
  --dump-state "$scratch/dump.json") || status=$?

grep -E "ERROR SUMMARY|definitely lost|indirectly lost|possibly lost" "$log" |
  sed 's/^==[0-9]*== *//'
if [ "$status" -ne 0 ]; then
  echo "FAILED: memcheck found errors (exit $status); the log:"
  grep -v '^==[0-9]*== *$' "$log" | sed -n 1,200p
  exit 1
fi
if ! grep -q '"Scene": *0\b' "$scratch/dump.json"; then
  echo "FAILED: the game did not play to its end"
  exit 1
fi
echo "memcheck clean: $(grep -o '"FrameCount": *[0-9]*' "$scratch/dump.json")"
