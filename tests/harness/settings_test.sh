# SPDX-License-Identifier: GPL-3.0-or-later
# The settings file through the real binary: a headless run reads none
# unless --settings names it, flags win over it, its faults cost one line
# each and never the game, and a run that changes nothing writes nothing.
source "$(dirname "$0")/lib.sh"
golden=$(cd "$(dirname "$0")/../golden" && pwd)

mkdir -p "$scratch/config/sorvelin"
export XDG_CONFIG_HOME="$scratch/config"
printf 'language = en\nfullscreen = full\n' >"$scratch/config/sorvelin/settings.ini"
cp "$scratch/config/sorvelin/settings.ini" "$scratch/before.ini"

# The title at frame 90 in each language, as the golden frames have it.
shoot() {  # shoot NAME ARGS...
  local name=$1; shift
  "$SORVELIN" --headless --classic --frames 91 --seed 1 \
    --keys "$golden/title.keys" \
    --capture "$scratch/$name" --capture-frames 90 "$@" 2>"$scratch/$name.err"
}
same_picture() {
  python3 -c "
import sys; sys.path.insert(0, '$golden'); import pngio
sys.exit(pngio.read_rgb('$1') != pngio.read_rgb('$2'))"
}
shoot plain
check "a headless run ignores the player's settings" \
  same_picture "$scratch/plain/frame-000090.png" "$golden/expected/title.png"
shoot named --settings "$XDG_CONFIG_HOME/sorvelin/settings.ini"
check "--settings FILE is read: the title is in English" \
  same_picture "$scratch/named/frame-000090.png" "$golden/expected/title_en.png"
shoot flag --settings "$XDG_CONFIG_HOME/sorvelin/settings.ini" --lang ja
check "--lang wins over the file" \
  same_picture "$scratch/flag/frame-000090.png" "$golden/expected/title.png"
for locale in "ja_JP.UTF-8 title" "en_GB.UTF-8 title_en" "C title_en"; do
  set -- $locale
  LC_ALL=$1 shoot "auto-$1" --lang auto
  check "language auto under LC_ALL=$1 draws $2" \
    same_picture "$scratch/auto-$1/frame-000090.png" "$golden/expected/$2.png"
done
check "a run that changed nothing leaves the file as it was" \
  cmp -s "$scratch/before.ini" "$XDG_CONFIG_HOME/sorvelin/settings.ini"

printf 'music_volume = 11\nsparkles = on\nsparkles = off\n' >"$scratch/bad.ini"
"$SORVELIN" --headless --frames 2 --settings "$scratch/bad.ini" 2>"$scratch/err"
check "a bad settings file does not stop the game" test $? -eq 0
check "a bad value is named once" \
  test "$(grep -c 'music_volume = 11 is not valid' "$scratch/err")" -eq 1
check "an unknown key is named once" \
  test "$(grep -c 'unknown key "sparkles"' "$scratch/err")" -eq 1

"$SORVELIN" --headless --frames 2 --settings "$scratch/missing/settings.ini" 2>"$scratch/err"
check "a missing settings file is no fault" test $? -eq 0
check "and says nothing" test ! -s "$scratch/err"

# The file's keyboard layout: used when no flag names one, --layout wins,
# and a name the game does not know is said once and the default kept.
printf 'layout = fr\n' >"$scratch/fr.ini"
printf 'layout = xx\n' >"$scratch/xx.ini"
for case in "fr.ini:A:" "fr.ini:Q:--layout us" "xx.ini:Q:"; do
  IFS=: read -r file letter flag <<<"$case"
  # shellcheck disable=SC2086
  "$SORVELIN" --headless --layout-table --settings "$scratch/$file" $flag \
    >"$scratch/table" 2>"$scratch/err"
  check "layout from $file${flag:+ with $flag}: key 0 types $letter" \
    test "$(head -n 1 "$scratch/table")" = "0 $letter Q"
done
check "an unknown layout in the file is named once" \
  test "$(grep -c 'layout = xx is not one of' "$scratch/err")" -eq 1

# Spoken letters and marked bars change nothing of the game: the same dump
# with --speak, speak_letters = yes or --bar-marks as without, every voice
# loading without a word.
printf 'speak_letters = yes\n' >"$scratch/speak.ini"
"$SORVELIN" --headless --autoplay --seed 3 --frames 1500 \
  --dump-state "$scratch/quiet.json" 2>"$scratch/err"
check "a game without spoken letters runs" test $? -eq 0
for speak in "--speak" "--settings $scratch/speak.ini" "--bar-marks"; do
  # shellcheck disable=SC2086
  "$SORVELIN" --headless --autoplay --seed 3 --frames 1500 $speak \
    --dump-state "$scratch/spoken.json" 2>"$scratch/err"
  check "with ${speak%% *} the game runs" test $? -eq 0
  check "and loads every voice without a word" test ! -s "$scratch/err"
  check "and its dump is the same" cmp -s "$scratch/quiet.json" "$scratch/spoken.json"
done

for bad in "--lang fr" "--music-volume 11" "--effects-volume x" "--settings" \
  "--speed 49" "--speed 101" "--speed x"; do
  # shellcheck disable=SC2086
  "$SORVELIN" --headless --frames 1 $bad >"$scratch/out" 2>"$scratch/err"
  code=$?
  check "'$bad' is refused with exit 2" test "$code" -eq 2
  check "'$bad' says why" grep -q "^sorvelin: " "$scratch/err"
done
check "--help names the volume keys" bash -c '"$SORVELIN" --help | grep -q "F5/F6 music"'
finish
