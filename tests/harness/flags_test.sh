# SPDX-License-Identifier: GPL-3.0-or-later
# --help, --version and bad command lines.
source "$(dirname "$0")/lib.sh"

check "--help exits 0 and lists the flags" bash -c '"$SORVELIN" --help | grep -q -- "--dump-state"'
check "--version names the game" bash -c '"$SORVELIN" --version | grep -q "^sorvelin [0-9]"'
for bad in "--frames" "--frames x" "--frames -3" "--seed 99999999999" "--bogus" \
           "--capture $scratch/c" "--capture-frames 1-x --capture $scratch/c" \
           "--capture-frames 5-2 --capture $scratch/c" "--autoplay-pace 1" \
           "--layout" "--layout azerty" "--layout FR"; do
  # shellcheck disable=SC2086
  "$SORVELIN" --headless $bad >"$scratch/out" 2>"$scratch/err"
  code=$?
  check "'$bad' is refused with exit 2" test "$code" -eq 2
  check "'$bad' says why" grep -q "^sorvelin: " "$scratch/err"
done
"$SORVELIN" --headless --frames 3 --keys "$scratch/none.keys" 2>"$scratch/err"
check "a missing keys file fails with 255" test $? -eq 255
check "and names the file" grep -q "none.keys" "$scratch/err"
printf '5 down NOTAKEY\n' >"$scratch/bad.keys"
"$SORVELIN" --headless --frames 3 --keys "$scratch/bad.keys" 2>"$scratch/err"
check "a bad keys line fails with 255" test $? -eq 255
check "and names the line" grep -q "bad.keys.*1" "$scratch/err"
"$SORVELIN" --headless --frames 2 --dump-state "$scratch/no/such/dir/x.json" 2>"$scratch/err"
check "an unwritable dump fails" test $? -ne 0
check "and says so" grep -q "state dump" "$scratch/err"
# The letter table of a layout: 26 "INDEX LABEL KEY" lines whose keys the
# keys file accepts; a headless run is a US keyboard's unless --layout says.
for layout in "" us fr de dvorak colemak uk; do
  "$SORVELIN" --headless ${layout:+--layout $layout} --layout-table \
    >"$scratch/table" 2>"$scratch/err"
  check "--layout-table ${layout:-alone} exits 0" test $? -eq 0
  check "and prints 26 entries" test "$(grep -cE '^[0-9]+ [A-Z] [A-Z0-9x]+$' "$scratch/table")" -eq 26
  awk '{print $1 " tap " $3}' "$scratch/table" >"$scratch/table.keys"
  "$SORVELIN" --headless --frames 30 --keys "$scratch/table.keys" 2>"$scratch/err"
  check "whose keys a keys file names (${layout:-alone})" test $? -eq 0
done
"$SORVELIN" --headless --layout-table >"$scratch/table"
check "headless, the table is a US keyboard's" grep -q "^16 M M$" "$scratch/table"
"$SORVELIN" --headless --layout fr --layout-table >"$scratch/table"
check "on fr, M is the key right of L" grep -q "^16 M 0x27$" "$scratch/table"
"$SORVELIN" --headless --layout dvorak --frames 2 --record "$scratch/rec.keys" 2>/dev/null
check "a recording notes the layout" grep -q "^# layout dvorak$" "$scratch/rec.keys"
# --letters, the table's older name, prints the table of the layout in force
# too, not a US keyboard's.
for layout in fr dvorak; do
  "$SORVELIN" --headless --layout $layout --layout-table >"$scratch/table"
  "$SORVELIN" --headless --letters --layout $layout >"$scratch/letters"
  check "--letters --layout $layout is that layout's table" cmp -s "$scratch/table" "$scratch/letters"
done
"$SORVELIN" --headless --letters --layout fr >"$scratch/letters"
check "--letters on fr: M is the key right of L" grep -q "^16 M 0x27$" "$scratch/letters"
finish
