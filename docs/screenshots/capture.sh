#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README screenshots from headless runs of the game:
#   docs/screenshots/capture.sh BUILD_DIR [SEED]
# BUILD_DIR holds the sorvelin binary and its generated Material/.
set -euo pipefail
build=$(cd "${1:?usage: capture.sh BUILD_DIR [SEED]}" && pwd)
seed=${2:-4242}
out=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$build"

game() { ./sorvelin --headless --seed "$seed" "$@" 2>/dev/null >/dev/null; }
field() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print($2)" "$1"; }
shot() {  # shot NAME FRAME FLAGS...: the back buffer of FRAME as NAME.png
  local name=$1 frame=$2; shift 2
  rm -rf "$scratch/cap"
  game --frames $((frame + 1)) --capture "$scratch/cap" --capture-frames "$frame" "$@"
  cp "$scratch/cap/frame-$(printf %06d "$frame").png" "$out/$name.png"
  echo "$name.png: frame $frame"
}

# The title, left alone for two seconds so the ring has turned.
: >"$scratch/none.keys"
shot title 120 --keys "$scratch/none.keys"

# STAGE01 left to march for fifteen seconds, then a fire wave through the
# wolves that have walked in meanwhile.
printf '0 tap SPACE\n900 tap SPACE\n' >"$scratch/wave.keys"
shot march 910 --keys "$scratch/wave.keys"

# The boss fight: a special bursting on the first boss. The boss walks at 2
# pixels a frame from where the stage put it, whatever is pressed, so its
# arrival follows from an early dump.
printf '0 tap SPACE\n' >"$scratch/start.keys"
game --frames 10 --keys "$scratch/start.keys" --dump-state "$scratch/early.json"
arrival=$(field "$scratch/early.json" \
  "10 + -(-(d['Bosses'][0]['X'] - (576 - d['Bosses'][0]['Width'])) // 2) - 1")
printf '0 tap SPACE\n%d tap SPACE\n' $((arrival + 20)) >"$scratch/burst.keys"
shot boss $((arrival + 32)) --keys "$scratch/burst.keys"

# The march keyboard as French, German and Dvorak keyboards label it, a
# second into STAGE01, cut down to the keyboard.
for layout in fr de dvorak; do
  shot "keyboard-$layout" 70 --keys "$scratch/start.keys" --layout "$layout"
  convert "$out/keyboard-$layout.png" -crop 310x120+222+315 +repage \
    "$out/keyboard-$layout.png"
done

# The ending with its first three captions (ending frames 700-899): find how
# long the whole game runs, then where the ending stands shortly before.
game --frames 200000 --autoplay --dump-state "$scratch/whole.json"
total=$(field "$scratch/whole.json" "d['FrameCount']")
probe=$((total - 600))
game --frames "$probe" --autoplay --dump-state "$scratch/probe.json"
n=$(field "$scratch/probe.json" "d['EndingCounter'] if d['Scene'] == 4 else -1")
if [ "$n" -lt 0 ]; then echo "no ending at frame $probe" >&2; exit 1; fi
shot ending $((probe - 1 + 800 - n)) --autoplay

# The typing results: the panel once the first boss has left, with a wrong
# key every seventh press, and the records screen over a small history.
shot results-clear 6910 --autoplay --autoplay-miss 7 --seed 1
shot results-game-over 11098 --autoplay --autoplay-lose --autoplay-miss 7 \
  --seed 1
shot results-clear-en 6910 --autoplay --autoplay-miss 7 --seed 1 --lang en
shot results-clear-fr 6910 --autoplay --autoplay-miss 7 --seed 1 --layout fr

# The records over two whole games the autoplay played (every stage, with
# misses, at two paces), so every figure has something to show: the first
# page, then SPACE for the fingers, hands and key pairs.
hist=$scratch/history.jsonl
game --frames 200000 --autoplay --autoplay-miss 9 --history "$hist"
game --frames 200000 --autoplay --autoplay-pace 9 --autoplay-miss 5 --seed 7 \
  --history "$hist"
printf '30 tap 0x0F\n' >"$scratch/records.keys"
printf '30 tap 0x0F\n35 tap SPACE\n' >"$scratch/hands.keys"
for lang in ja en; do
  suffix=${lang/ja/}
  suffix=${suffix:+-$suffix}
  shot "records$suffix" 40 --keys "$scratch/records.keys" --history "$hist" \
    --lang "$lang"
  shot "records-hands$suffix" 40 --keys "$scratch/hands.keys" \
    --history "$hist" --lang "$lang"
done
