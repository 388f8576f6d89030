#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same games on the SDL2 backend headless and on the null backend: the
# state dumps must be byte for byte the same. Whole autoplayed games, a keys
# file, and a Material with a missing and two cut-short pictures, which both
# backends must refuse alike.
#
#   same_game_test.sh SDL-BINARY NULL-BINARY    (run beside Material/)
set -uo pipefail
sdl=$1
null=$2
[ -d Material ] || { echo "no Material/ in $(pwd)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A damaged copy of the Material: links to every file but three. The links
# go to the real files (Material/ may itself be a link), and only links are
# ever removed, so the Material read by every other test is left whole.
damaged=$scratch/damaged
mkdir -p "$damaged/Material"
cp -rs "$(cd Material && pwd -P)/." "$damaged/Material/"
for file in Graph/enemy00.bmp Graph/stand_gard.png Graph/bg1.jpg; do
  if [ ! -L "$damaged/Material/$file" ]; then
    echo "$damaged/Material/$file is not a link; not touching it" >&2
    exit 2
  fi
  rm "$damaged/Material/$file"
done
for file in Graph/stand_gard.png Graph/bg1.jpg; do
  head -c 300 "Material/$file" >"$damaged/Material/$file"
done

{
  echo "10 tap SPACE"
  for f in $(seq 30 4 4000); do
    echo "$f tap $(printf "\\x$(printf %x $((65 + (f * 11) % 26)))")"
  done
  for f in $(seq 60 131 4000); do echo "$f tap SPACE"; done
  echo "4100 tap ESCAPE"
  echo "4200 tap K"
  echo "4210 tap SPACE"
} >"$scratch/play.keys"

# name|folder|flags
games=(
  "autoplay|.|--autoplay --seed 1 --frames 200000"
  "autoplay-lost|.|--autoplay --autoplay-lose --seed 77 --frames 40000"
  "keys|.|--keys $scratch/play.keys --seed 31 --frames 5000"
  # Stopped in the first march, whose line the missing enemy shapes.
  "damaged|$damaged|--autoplay --seed 5 --frames 3000"
)
failures=0
for game in "${games[@]}"; do
  IFS='|' read -r name folder flags <<<"$game"
  for side in sdl null; do
    bin=$sdl
    [ $side = null ] && bin=$null
    # shellcheck disable=SC2086
    (cd "$folder" && "$bin" --headless $flags \
      --dump-state "$scratch/$name.$side.json") >/dev/null \
      2>"$scratch/$name.$side.err"
    echo $? >"$scratch/$name.$side.code"
  done
  if [ "$(cat "$scratch/$name.sdl.code")" != 0 ] ||
     [ "$(cat "$scratch/$name.null.code")" != 0 ]; then
    echo "FAILED: $name: exit $(cat "$scratch/$name.sdl.code") (SDL)," \
         "$(cat "$scratch/$name.null.code") (null)"
    cat "$scratch/$name.sdl.err" "$scratch/$name.null.err"
    failures=$((failures + 1))
  elif cmp -s "$scratch/$name.sdl.json" "$scratch/$name.null.json"; then
    echo "ok: $name: the same state"
  else
    echo "FAILED: $name: the null backend's state differs"
    diff <(tr ',' '\n' <"$scratch/$name.sdl.json") \
      <(tr ',' '\n' <"$scratch/$name.null.json") | sed -n 1,20p
    failures=$((failures + 1))
  fi
done
# Both refuse the damaged pictures, each once, in the same words.
for side in sdl null; do
  grep -o 'Material/Graph/[a-z_0-9]*\.[a-z]*: cannot load picture' \
    "$scratch/damaged.$side.err" | sort >"$scratch/refused.$side"
done
if [ "$(wc -l <"$scratch/refused.sdl")" -ge 3 ] &&
   cmp -s "$scratch/refused.sdl" "$scratch/refused.null"; then
  echo "ok: both refuse the same pictures"
else
  echo "FAILED: the backends refuse different pictures"
  diff "$scratch/refused.sdl" "$scratch/refused.null"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || { echo "$failures game(s) differ"; exit 1; }
echo "the null backend plays the same games"
