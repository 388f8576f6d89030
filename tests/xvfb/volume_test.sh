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

# level SECONDS [WAIT]: the root mean square of the output's last SECONDS
# (44100 Hz, 32-bit float stereo, in 16-bit steps), after waiting WAIT (SECONDS and a little for
# the mixer's buffers to pass, by default).
level() {
  sleep "${2:-$(awk -v s="$1" 'BEGIN { print s + 0.4 }')}"
  python3 - "$out/audio.raw" "$1" <<'PY'
import array, math, os, sys
path, seconds = sys.argv[1], float(sys.argv[2])
size = int(seconds * 44100) * 8
with open(path, "rb") as f:
    f.seek(max(0, os.path.getsize(path) - size))
    samples = array.array("f", f.read())
rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))
print(int(rms * 32768))
PY
}
press() {  # press KEY TIMES
  for _ in $(seq 1 "$2"); do xdotool key --delay 30 "$1"; done
}

# lit_steps: how many of the level display's lit steps (music's colour)
# the window shows now. The 640x480 window sits in the middle of the screen.
lit_steps() {
  import -window root "$out/levels.png" 2>/dev/null || { echo 0; return; }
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

sleep 2  # the pictures load, the title's tune starts
full=$(level 1.5)
[ "$full" -gt 200 ] || fail "the title's music is not heard at full volume ($full)"
press F5 10
silent=$(level 1.5)
[ "$silent" -lt 5 ] || fail "music at 0 still plays ($silent)"
press F6 5
shown=$(lit_steps)
[ "$shown" -eq 5 ] || fail "the level display shows $shown steps of music, expected 5"
half=$(level 1.5)
gone=$(lit_steps)
[ "$gone" -eq 0 ] || fail "the level display stayed ($gone steps) after a second"
[ "$half" -gt 20 ] && [ "$half" -lt "$full" ] ||
  fail "music at 5 is not between silence and full ($half, full $full)"
press F9 1
muted=$(level 1.5)
[ "$muted" -lt 5 ] || fail "F9 did not silence the game ($muted)"
press F9 1
back=$(level 1.5)
[ "$back" -gt 20 ] || fail "F9 again did not bring the sound back ($back)"

# Effects alone: the music off, the cursor's click heard, then not.
press F5 10
sleep 0.5
xdotool key --delay 30 k
click=$(level 1.5 1)
[ "$click" -gt 20 ] || fail "the cursor's sound is not heard ($click)"
press F7 10
sleep 0.5
xdotool key --delay 30 i
none=$(level 1.5 1)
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
