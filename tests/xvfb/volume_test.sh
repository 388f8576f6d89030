#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: volume_test.sh GAME OUTDIR
# The volume keys in a real window, heard through SDL's disk audio driver
# (the mixed output written to a file as it plays): F5/F6 turn the music
# down and up, F7/F8 the effects, F9 silences both; what the player left is
# in the settings file after the game. Exits 77 when Xvfb or xdotool are
# missing.
set -u
game=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/xvfb_lib.sh"
need_tools "bash scripts/deps.sh --tests" Xvfb xdotool xwininfo python3
fresh_out "$out"
# A settings file already there: not the first start, which opens on help.
mkdir -p "$out/config/sorvelin"
echo "# kept by the volume keys" >"$out/config/sorvelin/settings.ini"
export XDG_RUNTIME_DIR="$out/runtime" XDG_CONFIG_HOME="$out/config"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw"
sanitizer_env
cd "$(dirname "$game")" || exit 1

xvfb_pid="" game_pid=""
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$out/game.err" ] && { echo "--- game.err"; cat "$out/game.err"; }
  exit 1
}

start_xvfb 1024x768x24 "$out/display" "$out/xvfb.log" -noreset

"$game" --windowed >"$out/game.out" 2>"$out/game.err" &
game_pid=$!
window=$(game_window "$game_pid") || {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window"
  fail "no window"
}
xdotool windowfocus "$window" 2>/dev/null

# Every wait is on the output written since a mark taken before the keys
# (audio_level.py): the game and its mixer run late on a loaded machine.
audio() { python3 "$here/audio_level.py" "$out/audio.raw" "$@"; }
mark() { audio size; }
# until_level above|below LEVEL MARK: the level once it is past LEVEL.
until_level() { audio until "$1" "$2" "$3" 20; }
# steady MARK: the level of 1.5 s of output from MARK on.
steady() { audio level "$1" 1.5; }
press() {  # press KEY TIMES
  for _ in $(seq 1 "$2"); do xdotool key --delay 30 "$1"; done
}

# lit_steps: how many of the level display's lit steps (music's colour)
# the window shows now.
lit_steps() {
  shot "$window" "$out/levels.png" 2>/dev/null || { echo 0; return; }
  python3 - "$out/levels.png" "$here/../golden" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import pngio
w, h, rgb = pngio.read_rgb(sys.argv[1])
left, top = (w - 640) // 2, (h - 480) // 2
lit = 0
for step in range(10):
    x, y = left + 640 - 118 + 6 + step * 10 + 3, top + 6 + 4 + 12
    i = (y * w + x) * 3
    lit += tuple(rgb[i:i + 3]) == (255, 255, 125)
print(lit)
PY
}
# lit_steps_until N: the lit steps once they are N, or the last count seen
# when 20 s pass without.
lit_steps_until() {
  local seen deadline=$((SECONDS + 20))
  while :; do
    seen=$(lit_steps)
    [ "$seen" -eq "$1" ] || [ "$SECONDS" -ge "$deadline" ] && break
  done
  echo "$seen"
}

# The pictures load and the title's tune starts, in its own time.
onset=$(audio until above 200 0 60) || fail "the title's music is not heard at full volume ($onset)"
full=$(steady "$(mark)")
[ "$full" -gt 200 ] || fail "the title's music is not heard at full volume ($full)"
at=$(mark)
press F5 10
silent=$(until_level below 5 "$at") && silent=$(steady "$(mark)")
[ "$silent" -lt 5 ] || fail "music at 0 still plays ($silent)"
at=$(mark)
press F6 5
# The level display shows for a second of the game's frames.
shown=$(lit_steps_until 5)
[ "$shown" -eq 5 ] || fail "the level display shows $shown steps of music, expected 5"
half=$(until_level above 20 "$at") && half=$(steady "$(mark)")
[ "$half" -gt 20 ] && [ "$half" -lt "$full" ] ||
  fail "music at 5 is not between silence and full ($half, full $full)"
gone=$(lit_steps_until 0)
[ "$gone" -eq 0 ] || fail "the level display stayed ($gone steps)"
at=$(mark)
press F9 1
muted=$(until_level below 5 "$at") && muted=$(steady "$(mark)")
[ "$muted" -lt 5 ] || fail "F9 did not silence the game ($muted)"
at=$(mark)
press F9 1
back=$(until_level above 20 "$at")
[ "$back" -gt 20 ] || fail "F9 again did not bring the sound back ($back)"

# Effects alone: the music off, the cursor's click heard, then not.
at=$(mark)
press F5 10
quiet=$(until_level below 5 "$at") || fail "music at 0 still plays ($quiet)"
at=$(mark)
xdotool key --delay 30 k
click=$(until_level above 20 "$at")
[ "$click" -gt 20 ] || fail "the cursor's sound is not heard ($click)"
quiet=$(until_level below 5 "$(mark)") || fail "the click does not end ($quiet)"
# Keys are handled in the order sent, so the click after F7 comes after
# the effects are down; five seconds of output leave it ample time.
at=$(mark)
press F7 10
xdotool key --delay 30 i
none=$(audio peak "$at" 5)
[ "$none" -lt 5 ] || fail "effects at 0 still sound ($none)"
echo "ok: levels full $full, music 0 $silent, music 5 $half, muted $muted," \
  "click $click, effects 0 $none"

xdotool key F12
for _ in $(seq 1 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited $status"
settings="$out/config/sorvelin/settings.ini"
[ -f "$settings" ] || fail "no settings file was written"
grep -qx "music_volume = 0" "$settings" || fail "music volume not kept: $(cat "$settings")"
grep -qx "effects_volume = 0" "$settings" || fail "effects volume not kept"
grep -qx "mute = no" "$settings" || fail "mute not kept"
echo "PASS: the volume keys set the mixer's levels and are kept"
