# SPDX-License-Identifier: GPL-3.0-or-later
# --record in a real window, then the recording replayed headless: the same
# state dump. Needs Xvfb and xdotool.
source "$(dirname "$0")/lib.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "no Xvfb, xdotool or ImageMagick"; exit 77; }

. "$(dirname "$0")/../xvfb/xvfb_lib.sh"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && stop_pid "$xvfb_pid"; rm -rf "$scratch"' EXIT
start_xvfb 1024x768x24 "$scratch/display" "$scratch/xvfb.log" ||
  { echo "FAIL: Xvfb did not start"; exit 1; }
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Settings of its own, already there: never the user's, and not a first
# start, whose help screen would take the first keys, which the headless
# replay (no help screen) then gives to the title.
own_home "$scratch"
# The X11 renderer loads GL drivers whose allocations outlive their
# unloading; in a sanitizer build only memory errors count for this run.
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
XDG_RUNTIME_DIR=$scratch "$SORVELIN" --windowed --seed 77 --frames 420 \
  --record "$scratch/rec.keys" --dump-state "$scratch/live.json" 2>"$scratch/err" &
game=$!
# Keys go to the window that shows the title: SDL may open a first window
# and replace it, and a loaded machine takes its time to get there.
window=$(game_window "$game") || { echo "FAILED: no game window"; exit 1; }
drawn=0
for _ in $(seq 1 100); do
  shot "$window" "$scratch/start.png" 2>/dev/null &&
    [ "$(convert "$scratch/start.png" -format '%[fx:mean>0.02]' info: 2>/dev/null)" = 1 ] &&
    { drawn=1; break; }
  sleep 0.2
done
check "the window shows the title" test $drawn -eq 1
for key in k k space; do xdotool key "$key"; sleep 0.4; done
for key in u i o p j k l m u i o p; do xdotool key "$key"; sleep 0.05; done
wait $game
code=$?
check "the live run exits 0" test $code -eq 0
[ $code -eq 0 ] || cat "$scratch/err"
check "the recording has a seed line" grep -q "^seed 77$" "$scratch/rec.keys"
check "the recording notes the desktop's layout" grep -q "^# layout from the system, letters as --layout us$" "$scratch/rec.keys"
check "the recording has key events" grep -qE "^[0-9]+ (down|up|tap) " "$scratch/rec.keys"
"$SORVELIN" --headless --frames 420 --keys "$scratch/rec.keys" \
  --dump-state "$scratch/replay.json" 2>/dev/null
check "the replay exits 0" test $? -eq 0
check "the replay gives the live run's state" cmp -s "$scratch/live.json" "$scratch/replay.json"
check "the keys reached the game (a stage was started)" test "$(json "$scratch/live.json" 'd["Scene"]')" != 1
finish
