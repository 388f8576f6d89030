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
mkdir "$scratch/work/Material"
run "$scratch/share"
check "./Material comes first" grep -q "^sorvelin: ./Material/" "$scratch/err"
rmdir "$scratch/work/Material"
run "$scratch/share"
check "then the one beside the program" test ! -s "$scratch/err"
finish
