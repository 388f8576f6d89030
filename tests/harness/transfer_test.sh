#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The history moved between machines through the real binary: exported as
# one document and imported into an empty history it gives the same --stats
# byte for byte; an import adds only what the history lacks (an attempt
# already there, or twice in the file, once), names each bad entry and
# skips it, and takes documents, history files and --stats-csv files alike.
source "$(dirname "$0")/lib.sh"
fixture=$(cd "$(dirname "$0")/../golden" && pwd)/history.jsonl
home=$scratch/home
mkdir -p "$home"
export HOME=$home XDG_DATA_HOME=$home/data

# The fixture's old lines and one new line (a STAGE01 the autoplay clears),
# so both kinds travel.
h=$scratch/a/history.jsonl
mkdir -p "$scratch/a"
cp "$fixture" "$h"
"$SORVELIN" --headless --autoplay --autoplay-miss 7 --seed 1 --frames 6915 \
  --history "$h" >/dev/null 2>&1
check "the history to move has old and new lines" \
  bash -c "[ \$(wc -l <'$h') -eq \$((\$(wc -l <'$fixture') + 1)) ] && tail -1 '$h' | grep -q reach_frames"
"$SORVELIN" --stats --history "$h" >"$scratch/before.txt"

doc=$scratch/export.json
check "--export-history exits 0" "$SORVELIN" --history "$h" --export-history "$doc"
check "the document is JSON with every line, the layout and the version" \
  python3 - "$doc" "$h" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
lines = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
assert list(d) == ["format", "version", "layout", "attempts"], list(d)
assert d["format"] == "sorvelin-history" and d["version"] and d["layout"] == "us"
assert d["attempts"] == lines, (len(d["attempts"]), len(lines))
PY

# Into an empty history at the same place: the same report, byte for byte.
mv "$h" "$scratch/a/original.jsonl"
check "--import-history of the document exits 0" \
  bash -c "'$SORVELIN' --history '$h' --import-history '$doc' >'$scratch/import.txt'"
"$SORVELIN" --stats --history "$h" >"$scratch/after.txt"
check "... and --stats is the same, byte for byte" cmp "$scratch/before.txt" "$scratch/after.txt"
check "... and the lines are the same" cmp "$h" "$scratch/a/original.jsonl"
check "... and it says what it added" grep -q "^Imported $(wc -l <"$h") attempts" "$scratch/import.txt"

# Again: everything is there already; nothing is added, nothing rewritten.
cp "$h" "$scratch/kept.jsonl"
"$SORVELIN" --history "$h" --import-history "$doc" >"$scratch/again.txt"
check "importing it again adds nothing" cmp "$h" "$scratch/kept.jsonl"
check "... and counts every attempt as already there" \
  grep -q "^Imported 0 attempts.* $(wc -l <"$h") already there, 0 bad entries" "$scratch/again.txt"

# A document with an attempt twice, a damaged one, one that is no object,
# and one new attempt: only the new one is added, once; the bad two named.
python3 - "$doc" "$scratch/mixed.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
first = d["attempts"][0]
new = dict(first, time="2027-01-05T10:00:00Z")
damaged = dict(first, stage=9)
d["attempts"] = [first, new, new, damaged, 42, first]
open(sys.argv[2], "w").write(json.dumps(d, indent=2))
PY
cp "$h" "$scratch/before-mixed.jsonl"
"$SORVELIN" --history "$h" --import-history "$scratch/mixed.json" \
  >"$scratch/mixed.txt" 2>"$scratch/mixed.err"
check "a mixed document imports with exit 0" test $? -eq 0
check "... adding the one new attempt once, at the end" bash -c \
  "[ \$(wc -l <'$h') -eq \$((\$(wc -l <'$scratch/before-mixed.jsonl') + 1)) ] && cmp -s '$scratch/before-mixed.jsonl' <(head -n -1 '$h') && tail -1 '$h' | grep -q 2027-01-05T10:00:00Z"
check "... and says so" grep -q "^Imported 1 attempt from .*; 3 already there, 2 bad entries skipped" "$scratch/mixed.txt"
check "... naming the damaged attempt and the one that is no object" bash -c \
  "grep -q 'mixed.json: attempt 4 (line [0-9]*): not an attempt' '$scratch/mixed.err' && grep -q 'mixed.json: attempt 5 (line [0-9]*): not an object' '$scratch/mixed.err' && [ \$(wc -l <'$scratch/mixed.err') -eq 2 ]"

# A history file with a damaged line, and a CSV of --stats-csv.
other=$scratch/other.jsonl
{ sed -n 1p "$fixture" | sed 's/2026-12-01/2027-02-01/'; echo '{"v":1,"stage":'; } >"$other"
"$SORVELIN" --history "$h" --import-history "$other" >"$scratch/other.txt" 2>"$scratch/other.err"
check "a history file imports its good line" grep -q "^Imported 1 attempt from .* (history)" "$scratch/other.txt"
check "... naming its damaged line" grep -q "other.jsonl:2: damaged" "$scratch/other.err"

csv=$scratch/attempts.csv
"$SORVELIN" --history "$h" --stats-csv "$csv"
empty=$scratch/b/history.jsonl
check "a CSV imports into an empty history" bash -c \
  "'$SORVELIN' --history '$empty' --import-history '$csv' | grep -q '^Imported $(( $(wc -l <"$csv") - 1 )) attempts from .* (CSV)'"
"$SORVELIN" --history "$empty" --stats-csv "$scratch/again.csv"
check "... and keeps each row's figures" cmp "$csv" "$scratch/again.csv"
check "the CSV into the history it came from adds nothing" bash -c \
  "'$SORVELIN' --history '$h' --import-history '$csv' | grep -q '^Imported 0 attempts'"
# A slower attempt keeps its speed through a CSV and back, its speeds in
# real time (45 keys in 3600 frames at 75%: 80 s); a row of the CSV from
# before the speed column is at full speed.
head="time,stage,outcome,layout,kills,hp,live_frames,correct,missed,accuracy,kpm,wpm"
slow="2027-03-02T00:00:00Z,1,clear,us,5,900,3600,45,3,0.9375,33.75,6.75,75"
printf '%s,speed\n%s\n' "$head" "$slow" >"$scratch/slow.csv"
printf '%s\n%s\n' "$head" "${slow%,75}" >"$scratch/old.csv"
for kind in slow old; do
  hist=$scratch/$kind/history.jsonl
  "$SORVELIN" --history "$hist" --import-history "$scratch/$kind.csv" >/dev/null
  "$SORVELIN" --history "$hist" --stats-csv "$scratch/$kind.again.csv"
  check "a CSV row ($kind) imports" test "$(wc -l <"$hist")" -eq 1
done
check "... the slower one with its speed" grep -q '"live_frames":3600,"speed":75,' "$scratch/slow/history.jsonl"
check "... the old one at full speed, as a full-speed line" bash -c \
  "! grep -q '\"speed\"' '$scratch/old/history.jsonl'"
check "... and the slower one comes out as it went in" cmp "$scratch/slow.csv" "$scratch/slow.again.csv"
check "... the old one with the speed column, at 100 and full-speed figures" \
  grep -qx '2027-03-02T00:00:00Z,1,clear,us,5,900,3600,45,3,0.9375,45.00,9.00,100' "$scratch/old.again.csv"

{
  printf '%s,speed\n' "$head"
  for speed in 49 101 x ""; do printf '2027-03-03T00:00:00Z,1,clear,us,5,900,3600,45,3,1,1,1,%s\n' "$speed"; done
  printf '2027-03-03T00:00:00Z,1,clear,us,5,900,3600,45,3,1,1,1,75,1\n'
} >"$scratch/badspeed.csv"
"$SORVELIN" --history "$scratch/c/history.jsonl" --import-history "$scratch/badspeed.csv" >/dev/null 2>"$scratch/badspeed.err"
check "speeds outside 50 to 100, empty or with a column after them are bad rows" \
  test "$(grep -c 'not a row of --stats-csv' "$scratch/badspeed.err")" -eq 5

printf 'time,stage,outcome,layout,kills,hp,live_frames,correct,missed,accuracy,kpm,wpm\n2027-03-01T00:00:00Z,7,clear,us,1,1,1,1,0,1,1,1\n' >"$scratch/bad.csv"
"$SORVELIN" --history "$empty" --import-history "$scratch/bad.csv" >/dev/null 2>"$scratch/bad.err"
check "a bad CSV row is named" grep -q "bad.csv: line 2: not a row of --stats-csv" "$scratch/bad.err"

cp "$h" "$scratch/kept.jsonl"
check "an export over the history is refused, the history kept" bash -c \
  "! '$SORVELIN' --history '$h' --export-history '$h' 2>/dev/null && cmp -s '$h' '$scratch/kept.jsonl'"
check "an import of a missing file fails" bash -c \
  "! '$SORVELIN' --history '$h' --import-history '$scratch/none.json' 2>/dev/null"
finish
