#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the same games on several builds of the game and checks that every
# build writes byte-identical state dumps: whole autoplayed games (won, and
# lost to every boss) and keyboard scripts with a fixed seed.
#
#   compare_builds.sh REFERENCE OTHER...
#
# Run from a folder that holds Material/; every binary reads the same one, so
# only the code differs. Exit 0 when all agree, 1 otherwise.
#
# PROOF_PLAYS_DIR, when set, keeps the other binaries' dumps, under the
# hash of the binary, of this script and of the Material: a second suite
# comparing its own reference with the same builds plays only its own.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 REFERENCE-BINARY OTHER-BINARY..." >&2
  exit 2
fi
if [ ! -d Material ]; then
  echo "$0: no Material/ in $(pwd)" >&2
  exit 2
fi
binaries=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Start the second stage, then mash every letter and the special through the
# march and the fight; ESC back to the title later and start the first stage.
{
  echo "10 tap K"
  echo "20 tap SPACE"
  for f in $(seq 40 3 6000); do
    echo "$f tap $(printf "\\x$(printf %x $((65 + f % 26)))")"
  done
  for f in $(seq 50 97 6000); do echo "$f tap SPACE"; done
  echo "6100 down ESCAPE"
  echo "6102 up ESCAPE"
  echo "6200 tap SPACE"
  for f in $(seq 6230 2 9000); do
    echo "$f tap $(printf "\\x$(printf %x $((65 + (f * 7) % 26)))")"
  done
} >"$scratch/mash.keys"

# name|flags
games=(
  "autoplay-won|--autoplay --seed 4242 --frames 200000"
  "autoplay-lost|--autoplay --autoplay-lose --seed 77 --frames 40000"
  "autoplay-loop|--autoplay --autoplay-loop --autoplay-pace 3 --seed 5 --frames 70000"
  "keys-mash|--keys $scratch/mash.keys --seed 123456789 --frames 9500"
)

plays=${PROOF_PLAYS_DIR:-}
kept=()
if [ -n "$plays" ]; then
  mkdir -p "$plays"
  material=$(find -L Material -type f -print0 | sort -z | xargs -0 sha256sum |
    sha256sum)
  for i in "${!binaries[@]}"; do
    [ "$i" -eq 0 ] && continue
    kept[$i]=$plays/$({ sha256sum <"${binaries[$i]}"; sha256sum <"$0"
      echo "$material"; } | sha256sum | cut -c1-32)
  done
fi

failures=0
for i in "${!binaries[@]}"; do
  bin=${binaries[$i]}
  if [ -n "${kept[$i]:-}" ] && [ -d "${kept[$i]}" ]; then
    for game in "${games[@]}"; do
      name=${game%%|*}
      cp "${kept[$i]}/$name.json" "$scratch/$name.$i.json"
    done
    echo "the plays of $bin kept in ${kept[$i]}"
    continue
  fi
  for game in "${games[@]}"; do
    name=${game%%|*}
    # shellcheck disable=SC2086
    "$bin" --headless ${game#*|} --dump-state "$scratch/$name.$i.json" \
      >"$scratch/$name.$i.out" 2>"$scratch/$name.$i.err" &
  done
done
wait

for game in "${games[@]}"; do
  name=${game%%|*}
  for i in "${!binaries[@]}"; do
    if [ ! -s "$scratch/$name.$i.json" ]; then
      echo "FAILED: $name: ${binaries[$i]} wrote no dump"
      cat "$scratch/$name.$i.err"
      failures=$((failures + 1))
      continue
    fi
    [ "$i" -eq 0 ] && continue
    if cmp -s "$scratch/$name.0.json" "$scratch/$name.$i.json"; then
      echo "ok: $name: ${binaries[$i]} agrees with ${binaries[0]}"
    else
      echo "FAILED: $name: ${binaries[$i]} differs from ${binaries[0]}"
      diff <(tr ',' '\n' <"$scratch/$name.0.json") \
        <(tr ',' '\n' <"$scratch/$name.$i.json") | sed -n 1,20p
      failures=$((failures + 1))
    fi
  done
done
# A build's plays are kept once every game wrote its dump, whole or not at
# all (a folder of their own, renamed into place).
for i in "${!kept[@]}"; do
  [ -d "${kept[$i]}" ] && continue
  part=$(mktemp -d "$plays/.part.XXXXXX") || continue
  for game in "${games[@]}"; do
    name=${game%%|*}
    [ -s "$scratch/$name.$i.json" ] && cp "$scratch/$name.$i.json" "$part/$name.json"
  done
  if [ "$(find "$part" -name '*.json' | wc -l)" -eq "${#games[@]}" ] &&
    mv -T "$part" "${kept[$i]}" 2>/dev/null; then
    :
  else
    rm -rf "$part"
  fi
done

frames=$(grep -o '"FrameCount": *[0-9]*' "$scratch/autoplay-won.0.json")
echo "the won game: $frames"
if [ "$failures" -ne 0 ]; then
  echo "$failures comparison(s) failed"
  exit 1
fi
echo "all builds agree"
