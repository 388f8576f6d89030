# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's search for its Material: it reads its own folder and
# $XDG_DATA_DIRS, and stops with one line when no place has a Material.
source "$(dirname "$0")/../harness/lib.sh"
: "${MATERIAL:?the built Material folder}" "${DATA_DIR:?the installed data folder}"

mkdir -p "$scratch/bin" "$scratch/work" "$scratch/xdg" "$scratch/share/games/sorvelin"
cp "$SORVELIN" "$scratch/bin/sorvelin"
cd "$scratch/work" || exit 1
run() { XDG_DATA_DIRS="$1" "$scratch/bin/sorvelin" --headless --frames 30 >/dev/null 2>"$scratch/err"; }

if [ -d "$DATA_DIR/Material" ]; then
  echo "skipped the no-Material case: $DATA_DIR/Material is installed here"
else
  run "$scratch/xdg"
  check "no Material anywhere exits 1" test $? -eq 1
  check "with one line" test "$(wc -l <"$scratch/err")" -eq 1
  for place in ./Material "$scratch/bin/Material" "$DATA_DIR/Material" \
               "$scratch/xdg/games/sorvelin/Material"; do
    check "naming $place" grep -qF "$place" "$scratch/err"
  done
fi

ln -s "$MATERIAL" "$scratch/share/games/sorvelin/Material"
run "$scratch/xdg:$scratch/share"
check "a Material under XDG_DATA_DIRS plays" test $? -eq 0
check "and loads every file" test ! -s "$scratch/err"

ln -s "$MATERIAL" "$scratch/bin/Material"
# A whole set in the working folder, one file of it damaged, so the load
# error tells which folder was read.
cp -rs "$(realpath "$MATERIAL")" "$scratch/work/Material"
damaged=$(cd "$scratch/work/Material" && find . -name '*.png' | sort | head -1)
rm "$scratch/work/Material/$damaged" && : >"$scratch/work/Material/$damaged"
run "$scratch/share"
check "a whole ./Material comes first" grep -q "^sorvelin: ./Material/" "$scratch/err"
rm -rf "$scratch/work/Material"
run "$scratch/share"
check "then the one beside the program" test ! -s "$scratch/err"

# A stray empty Material (as a desktop's ~/Material) is passed over for the
# whole set, and one line says which folder is played with.
mkdir "$scratch/work/Material"
run "$scratch/share"
check "an empty ./Material is passed over" test $? -eq 0
check "with one line" test "$(wc -l <"$scratch/err")" -eq 1
check "naming the folder played with and the one passed over" \
  grep -qx "sorvelin: playing with $scratch/bin/Material: ./Material holds none of the game's files" "$scratch/err"

# --material names the folder, whatever it is called, and nothing else is
# looked for.
rm "$scratch/bin/Material"
ln -s "$MATERIAL" "$scratch/my-set"
"$scratch/bin/sorvelin" --headless --frames 30 --material "$scratch/my-set" \
  >/dev/null 2>"$scratch/err"
check "--material DIR plays with DIR" test $? -eq 0
check "and loads every file from it" test ! -s "$scratch/err"
"$scratch/bin/sorvelin" --headless --frames 30 --material "$scratch/none" \
  >/dev/null 2>"$scratch/err"
check "--material with no such folder exits 1" test $? -eq 1
check "saying so in one line" test "$(wc -l <"$scratch/err")" -eq 1
finish
