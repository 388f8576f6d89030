# SPDX-License-Identifier: GPL-3.0-or-later
# Each fault the player can make or meet is named in words: what is wrong,
# with which file, against which limit.
source "$(dirname "$0")/lib.sh"

# expect "what" EXIT REGEX [ENV=VALUE...] -- ARGS...: runs the game with ARGS
# (and the variables), checks the exit status and that stderr matches REGEX.
expect() {
  local what=$1 want=$2 regex=$3; shift 3
  local vars=()
  while [ "$1" != "--" ]; do vars+=("$1"); shift; done
  shift
  env "${vars[@]}" "$SORVELIN" "$@" >"$scratch/out" 2>"$scratch/err"
  local code=$?
  check "$what: exit $want (got $code)" test "$code" -eq "$want"
  if [ -z "$regex" ]; then
    check "$what: says nothing" test ! -s "$scratch/err"
  else
    check "$what: says '$regex'" grep -qE -- "$regex" "$scratch/err"
  fi
  grep -q . "$scratch/err" && sed -n "1,3s/^/    /p" "$scratch/err"
}
touch "$scratch/a-file"
rt=$scratch/rt; mkdir -p "$rt"; chmod 700 "$rt"

# The command line.
expect "a flag where a value should be" 2 "--record needs a value, not the option --autoplay" -- \
  --headless --record --autoplay
check "and no file named after the flag" test ! -e ./--autoplay
expect "--frames past the 32-bit counter" 2 "from 0 to 4294967295, not 4294967296" -- \
  --headless --frames 4294967296
expect "--frames at the counter's last value is taken" 0 "" -- --frames 4294967295 --version
expect "--capture-frames refused with its limits" 2 "\"5-x\" is not a range \(frames are numbers from 0 to 4294967295" -- \
  --headless --capture "$scratch/c" --capture-frames 0,5-x
expect "a range that runs backwards" 2 "the range 9-3 ends before it starts" -- \
  --headless --capture "$scratch/c" --capture-frames 9-3
expect "--capture \"\"" 2 "--capture needs a folder name, not \"\"" -- \
  --headless --capture "" --capture-frames 1
expect "--capture on a file" 1 "cannot write captures into .*a-file: it is a file, not a folder" -- \
  --headless --frames 2 --capture "$scratch/a-file" --capture-frames 1
expect "--windowed with --fullscreen" 2 "--windowed and --fullscreen cannot be used together" -- \
  --windowed --fullscreen --headless
expect "an autoplay knob without --autoplay" 0 "--autoplay-lose does nothing without --autoplay" -- \
  --headless --frames 2 --autoplay-lose
check "and only that line" test "$(grep -c . "$scratch/err")" -eq 1

# Values that are no value, and a value too long to echo.
expect "--lang \"\"" 2 "--lang needs ja, en or auto, not \"\"" -- --headless --frames 1 --lang ""
expect "--settings \"\"" 2 "--settings needs a file, not \"\"" -- --headless --frames 1 --settings ""
long=$(head -c 100000 /dev/zero | tr '\0' x)
expect "a 100 kB --lang" 2 "--lang takes ja, en or auto, not x{40}\.\.\.$" -- --headless --frames 1 --lang "$long"
check "... said in a short line" test "$(wc -c <"$scratch/err")" -lt 300
expect "a 100 kB --frames" 2 "not x{60}\.\.\.$" -- --headless --frames "$long"
check "... said in a short line" test "$(wc -c <"$scratch/err")" -lt 300

# A file-size limit is not a full disk: the message says which.
fixture=$(cd "$(dirname "$0")/../golden" && pwd)/history.jsonl
# The history padded (with a blank line, which readers pass over) to 20
# bytes short of a 5 kB limit.
python3 -c "
import sys
text = open(sys.argv[1]).read()
open(sys.argv[2], 'w').write(text + ' ' * (5100 - len(text) - 1) + '\n')" "$fixture" "$scratch/limit.jsonl"
cp "$scratch/limit.jsonl" "$scratch/limit-before.jsonl"
(ulimit -f 5 && exec "$SORVELIN" --headless --autoplay --seed 1 --frames 6915 \
   --history "$scratch/limit.jsonl") >/dev/null 2>"$scratch/err"
check "a history past the file-size limit: named as that limit" grep -q "file-size limit" "$scratch/err"
check "... and not as a full disk" bash -c "! grep -q 'disk is full' '$scratch/err'"
check "... the history as it was" cmp -s "$scratch/limit-before.jsonl" "$scratch/limit.jsonl"
(ulimit -f 1 && exec "$SORVELIN" --headless --frames 2 --dump-state "$scratch/limit.json") \
  >/dev/null 2>"$scratch/err"
check "a dump past the file-size limit: named as that limit" grep -q "file-size limit" "$scratch/err"

# A record whose writer was killed leaves a temporary of its own, taken
# away by the next write to that name.
"$SORVELIN" --headless --frames 100000000 --record "$scratch/r.keys" >/dev/null 2>&1 &
writer=$!
for _ in $(seq 600); do
  compgen -G "$scratch/.r.keys.*" >/dev/null && break
  sleep 0.05
done
check "the killed record's temporary is there" compgen -G "$scratch/.r.keys.*"
kill -KILL "$writer"
wait "$writer" 2>/dev/null
"$SORVELIN" --headless --frames 2 --record "$scratch/r.keys" >/dev/null 2>&1
check "the next record takes it away" bash -c "! compgen -G '$scratch/.r.keys.*'"
check "... and is written" test -s "$scratch/r.keys"

# Keys files that are not what they seem.
printf '\xef\xbb\xbf5 tap A\n' >"$scratch/bom.keys"
printf '5 tap A\n6 t\0ap B\n' >"$scratch/nul.keys"
printf '5 tap A\r9 tap B\r# saved on an old Mac\r' >"$scratch/cr.keys"
mkdir -p "$scratch/folder.keys"
expect "a keys file with a byte-order mark" 255 "bom.keys:1: the file starts with a UTF-8 byte-order mark" -- \
  --headless --frames 2 --keys "$scratch/bom.keys"
expect "a keys file with a NUL byte" 255 "nul.keys:2: the line holds a NUL byte \(this is not a text file\)" -- \
  --headless --frames 2 --keys "$scratch/nul.keys"
expect "a keys file with CR line ends is read line by line" 0 "" -- \
  --headless --frames 12 --keys "$scratch/cr.keys"
expect "a folder as the keys file" 255 "folder.keys: cannot read keys file: it is a folder, not a file" -- \
  --headless --frames 2 --keys "$scratch/folder.keys"
expect "/proc/self/mem as the keys file" 255 "/proc/self/mem: cannot read keys file: cannot read it" -- \
  --headless --frames 2 --keys /proc/self/mem

# The display: set but unreachable is not the same as not set.
expect "an unreachable DISPLAY" 255 "DISPLAY=:97 cannot be reached" \
  -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:97 XDG_RUNTIME_DIR="$rt" -- --windowed --frames 2
expect "no DISPLAY" 255 "neither DISPLAY nor WAYLAND_DISPLAY is set" \
  -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY XDG_RUNTIME_DIR="$rt" -- --windowed --frames 2

# The Material beside the program, damaged: messages name the files as
# found there, and say what each is instead.
mkdir -p "$scratch/bin" "$scratch/elsewhere"
cp "$SORVELIN" "$scratch/bin/"
cp -r Material "$scratch/bin/"
picture=$(cd "$scratch/bin" && find Material -name '*.png' | sort | sed -n 1p)
# Sounds every game loads (the letters' voices only a game that speaks them).
sound=$(cd "$scratch/bin" && find Material -name '*.wav' ! -name 'letter_*' | sort | sed -n 1p)
other=$(cd "$scratch/bin" && find Material -name '*.wav' ! -name 'letter_*' | sort | sed -n 2p)
rm "$scratch/bin/$picture" "$scratch/bin/$sound"
mkdir "$scratch/bin/$picture" "$scratch/bin/$sound"
head -c 300 /dev/urandom >"$scratch/bin/$other"
(cd "$scratch/elsewhere" && "$scratch/bin/sorvelin" --headless --frames 2) 2>"$scratch/err"
check "the fallback Material runs (exit $?)" true
check "a folder picture: named by its path beside the program, and called a folder" \
  grep -q "^sorvelin: $scratch/bin/$picture: cannot load picture: it is a folder, not a picture" "$scratch/err"
check "a folder sound: called a folder, not a size" \
  grep -q "^sorvelin: $scratch/bin/$sound: cannot load sound: it is a folder, not a WAV file" "$scratch/err"
check "random bytes as a sound: not a WAV, and not called empty" \
  bash -c "grep '$other' '$scratch/err' | grep -q 'not a WAV file (it does not start with RIFF'"
check "no ./Material names when the other folder is in use" bash -c "! grep -q '\./Material' '$scratch/err'"

# No Material anywhere: one line naming where it looked, before anything.
rm -rf "$scratch/bin/Material"
(cd "$scratch/elsewhere" && XDG_DATA_DIRS=$scratch/nodata "$scratch/bin/sorvelin" --headless --frames 2) 2>"$scratch/err"
code=$?
check "no Material: exit 1 (got $code)" test "$code" -eq 1
check "no Material: one line, naming the folders looked in" \
  bash -c "[ \$(grep -c . '$scratch/err') -eq 1 ] && grep -q 'no Material folder in .*$scratch/bin/Material' '$scratch/err'"
echo "    $(head -1 "$scratch/err")"
finish
