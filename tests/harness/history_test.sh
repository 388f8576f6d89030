#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The typing history through the real binary: a finished stage appends one
# line, scripted runs keep none unless told where, a folder that cannot be
# written or a full disk costs one line on stderr and nothing else, and the
# reports read it back.
source "$(dirname "$0")/lib.sh"
fixture=$(cd "$(dirname "$0")/../golden" && pwd)/history.jsonl

# STAGE01 cleared by the autoplay, a wrong key every seventh press; SPACE
# leaves STAGE CLEAR at frame 6906.
play() {  # play HISTORY DUMP [more flags]: exit status; stderr to DUMP.err
  local history=$1 dump=$2; shift 2
  local flags=(--headless --autoplay --autoplay-miss 7 --seed 1 --frames 6915
               --dump-state "$dump")
  [ -n "$history" ] && flags+=(--history "$history")
  "$SORVELIN" "${flags[@]}" "$@" >/dev/null 2>"$dump.err"
}

home=$scratch/home
mkdir -p "$home"
export HOME=$home XDG_DATA_HOME=$home/data

h=$scratch/h/history.jsonl
check "a cleared stage with --history exits 0" play "$h" "$scratch/one.json"
check "it says nothing on stderr" test ! -s "$scratch/one.json.err"
check "the line is the attempt, as the dump counted it" python3 - "$h" "$scratch/one.json" <<'PY'
import json, re, sys
lines = open(sys.argv[1]).read().split("\n")
assert len(lines) == 2 and lines[1] == "", lines
line = json.loads(lines[0])
assert list(line) == ["v", "time", "stage", "outcome", "layout", "kills", "hp",
                      "live_frames", "correct", "reaction_frames", "confused",
                      "reach_frames", "pairs", "gaps", "finger_correct",
                      "finger_missed", "finger_reach"], list(line)
assert line["v"] == 1 and line["stage"] == 1 and line["outcome"] == "clear"
assert line["layout"] == "us" and line["kills"] == 100 and line["hp"] == 1000
assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", line["time"]), line["time"]
typing = json.load(open(sys.argv[2]))["extras"]["typing"]
assert line["live_frames"] == typing["live_frames"] > 6000
assert line["correct"] == typing["correct"] and sum(line["correct"]) > 900
assert line["reaction_frames"] == typing["reaction_frames"]
pairs = [[t, k, n] for t, row in enumerate(typing["confused"])
         for k, n in enumerate(row) if n]
assert line["confused"] == pairs and pairs, pairs
assert line["reach_frames"] == typing["reach_frames"]
key_pairs = [[a, b, typing["pair_frames"][a][b], n]
             for a, row in enumerate(typing["pair_count"])
             for b, n in enumerate(row) if n]
assert line["pairs"] == key_pairs and key_pairs, key_pairs
assert line["gaps"] == [typing["gap_count"], typing["gap_frames"],
                        typing["gap_squares"]]
# Every hit and miss is some finger's, every hit has a time in reach.
assert sum(line["finger_correct"]) == sum(line["correct"])
assert sum(line["finger_missed"]) == sum(len(p) and p[2] for p in pairs)
assert sum(n for _, _, n in line["finger_reach"]) == sum(line["correct"])
PY
check "a second attempt is added after the first" play "$h" "$scratch/two.json"
check "... which stays as it was" bash -c "[ \$(wc -l <'$h') -eq 2 ] && cmp -s <(head -1 '$h' | cut -d, -f3-) <(tail -1 '$h' | cut -d, -f3-)"

check "a scripted run without --history exits 0" play "" "$scratch/none.json"
check "... and writes no history anywhere" test -z "$(ls -A "$home")"
check "... and plays the same game" cmp -s "$scratch/one.json" "$scratch/none.json"

bad=/proc/sorvelin-test/history.jsonl
check "an unwritable history ($bad) still exits 0" play "$bad" "$scratch/bad.json"
check "... with one line on stderr naming it" bash -c \
  "[ \$(wc -l <'$scratch/bad.json.err') -eq 1 ] && grep -q '$bad' '$scratch/bad.json.err'"
check "... and the same game" cmp -s "$scratch/one.json" "$scratch/bad.json"
check "a full disk (/dev/full) still exits 0" play /dev/full "$scratch/full.json"
check "... with one line on stderr" bash -c "[ \$(wc -l <'$scratch/full.json.err') -eq 1 ]"

# The reports.
"$SORVELIN" --stats --history "$fixture" >"$scratch/stats" 2>&1
check "--stats exits 0" test $? -eq 0
check "--stats gives each stage's attempts and KPM" bash -c "
  grep -q '^STAGE01  attempts 6  KPM best 130.8  median 102.3  last 130.8' '$scratch/stats' &&
  grep -q '^STAGE04  attempts 0' '$scratch/stats' &&
  grep -q '^Slowest letters (mean reaction): R 1.10 s, ' '$scratch/stats' &&
  grep -q '^Most missed letters: S 13 (mostly D), ' '$scratch/stats'"
# The trend's sign and the whole of each list: a faster player reads +, and
# each list names five letters.
check "--stats gives the trend of the last attempts, newer minus older" bash -c "
  grep -qx '         last 6 KPM: 79.8 94.8 91.8 109.8 117.6 130.8  (trend +30.6)' '$scratch/stats' &&
  grep -qx '         last 2 KPM: 60.0 73.8  (trend +13.8)' '$scratch/stats'"
check "--stats names the five slowest and five most-missed letters" bash -c "
  grep -qx 'Slowest letters (mean reaction): R 1.10 s, B 1.05 s, G 0.98 s, T 0.92 s, N 0.91 s' '$scratch/stats' &&
  grep -qx 'Most missed letters: S 13 (mostly D), A 12 (mostly D), I 12 (mostly O), P 11 (mostly O), D 10 (mostly A)' '$scratch/stats'"
"$SORVELIN" --stats --history "$scratch/nothing.jsonl" >"$scratch/empty-stats" 2>&1
check "--stats of no history says how to make one" grep -q "No attempts yet" "$scratch/empty-stats"
check "--stats-csv writes a row per attempt" bash -c "
  '$SORVELIN' --stats-csv '$scratch/out.csv' --history '$fixture' &&
  [ \$(wc -l <'$scratch/out.csv') -eq 12 ] &&
  head -1 '$scratch/out.csv' | grep -q '^time,stage,outcome,layout,kills,hp,live_frames,correct,missed,accuracy,kpm,wpm,speed$' &&
  grep -q '^2026-12-08T20:00:00Z,2,game over,us,100,0,6000,' '$scratch/out.csv'"
"$SORVELIN" --stats-csv /proc/sorvelin-test.csv --history "$fixture" 2>"$scratch/csv.err"
check "--stats-csv that cannot write fails" test $? -ne 0
check "... and says so" grep -q "cannot write /proc/sorvelin-test.csv" "$scratch/csv.err"
check "--stats reads the history the game keeps by default" bash -c "
  mkdir -p '$home/data/sorvelin' && cp '$fixture' '$home/data/sorvelin/history.jsonl' &&
  '$SORVELIN' --stats | grep -q 'STAGE02  attempts 3'"

# Paths that are no file: refused at once in one line, and the game played
# as without a history. A pipe used to hold open() for ever, TERM or not.
mkfifo "$scratch/fifo"
for path in "$scratch/fifo" /dev/zero /dev/null "$scratch"; do
  timeout -s KILL 60 "$SORVELIN" --headless --autoplay --frames 10 \
    --history "$path" >/dev/null 2>"$scratch/nofile.err"
  check "--history $path ends at once, exit 0" test $? -eq 0
  check "... with one line saying it is not used" bash -c \
    "[ \$(wc -l <'$scratch/nofile.err') -eq 1 ] && grep -q 'not a file' '$scratch/nofile.err'"
done

# Each attempt names the layout it was typed on.
for layout in fr dvorak us; do
  rm -f "$scratch/layout.jsonl"
  play "$scratch/layout.jsonl" "$scratch/layout.json" --layout "$layout"
  check "--layout $layout writes \"layout\":\"$layout\"" \
    grep -q "\"layout\":\"$layout\"" "$scratch/layout.jsonl"
done

# An output over a history (its own or one swapped in by mistake) is
# refused before anything is written; the history stays as it was.
kept=$scratch/kept/history.jsonl
mkdir -p "$scratch/kept"
ln -s history.jsonl "$scratch/kept/link.jsonl"
while IFS='|' read -r what flags; do
  cp "$fixture" "$kept"
  # shellcheck disable=SC2086  # the flags are words
  (cd "$scratch/kept" && timeout -s KILL 60 "$SORVELIN" $flags) >/dev/null 2>"$scratch/over.err"
  status=$?
  check "$what: refused (exit 1)" test $status -eq 1
  check "... saying so" grep -q "typing history" "$scratch/over.err"
  check "... and the history is whole" cmp -s "$fixture" "$kept"
done <<'CASES'
two arguments swapped|--history a.csv --stats-csv history.jsonl
--stats-csv over the history read|--history history.jsonl --stats --stats-csv history.jsonl
--stats-csv through a link to it|--history history.jsonl --stats-csv link.jsonl
--dump-state over it|--headless --frames 10 --history history.jsonl --dump-state history.jsonl
--dump-state through a link|--headless --frames 10 --history history.jsonl --dump-state link.jsonl
--record over it|--headless --frames 10 --history history.jsonl --record history.jsonl
--settings naming it|--headless --frames 10 --history link.jsonl --settings history.jsonl
CASES

# Another program holding the history's lock never holds up play: the
# attempt waits, then is reported lost at the end, and the run ends.
locked=$scratch/locked.jsonl
cp "$fixture" "$locked"
# The lock is taken on the subshell's descriptor, which sleep then keeps.
(exec 9<"$locked" && flock -x 9 && exec sleep 600) &
holder=$!
for _ in $(seq 600); do flock -n "$locked" true || break; sleep 0.05; done
check "the other program holds the lock" bash -c "! flock -n '$locked' true"
timeout -s KILL 120 bash -c "$(declare -f play); SORVELIN='$SORVELIN' play '$locked' '$scratch/locked.json'"
check "a run with the history locked elsewhere ends, exit 0" test $? -eq 0
check "... saying the attempt is not kept" grep -q "another program kept the file locked" "$scratch/locked.json.err"
check "... and plays the same game" cmp -s "$scratch/one.json" "$scratch/locked.json"
check "... leaving the history as it was" cmp -s "$fixture" "$locked"
kill "$holder"
wait "$holder" 2>/dev/null

# A read-only folder and a disk that fills in mid-line, on tmpfs mounts of a
# private namespace (where the machine allows one).
if unshare -rm true 2>/dev/null; then
  unshare -rm bash -s "$SORVELIN" "$scratch" "$fixture" <<'NS' >"$scratch/ns.log" 2>&1
set -u
game=$1 scratch=$2 fixture=$3
run() {  # run HISTORY NAME
  "$game" --headless --autoplay --seed 1 --frames 6915 --history "$1" \
    --dump-state "$scratch/$2.json" >/dev/null 2>"$scratch/$2.err"
}
mkdir -p "$scratch/ro" "$scratch/small"
mount -t tmpfs -o size=64k tmpfs "$scratch/ro" && cp "$fixture" "$scratch/ro/h.jsonl" &&
  mount -o remount,ro "$scratch/ro" || exit 3
run "$scratch/ro/h.jsonl" ro || exit 4
cmp -s "$fixture" "$scratch/ro/h.jsonl" || exit 5
[ "$(wc -l <"$scratch/ro.err")" -eq 1 ] || exit 6
# Four pages: the history fills one but for 200 bytes, a filler the rest, so
# the new line starts to fit and then runs out of room.
mount -t tmpfs -o size=16k tmpfs "$scratch/small" || exit 7
python3 - "$fixture" "$scratch/small/h.jsonl" <<'PY' || exit 8
import sys
lines = open(sys.argv[1]).read().splitlines(True)
text = "".join(lines[:8])
text += " " * (4096 - 200 - len(text) - 1) + "\n"
open(sys.argv[2], "w").write(text)
PY
cp "$scratch/small/h.jsonl" "$scratch/before.jsonl"
dd if=/dev/zero of="$scratch/small/filler" bs=4096 count=8 2>/dev/null
run "$scratch/small/h.jsonl" small || exit 9
cmp -s "$scratch/before.jsonl" "$scratch/small/h.jsonl" || exit 10
[ "$(wc -l <"$scratch/small.err")" -eq 1 ] || exit 11
grep -q "full" "$scratch/small.err" || exit 12
exit 0
NS
  status=$?
  check "a read-only folder and a disk full mid-line leave the file as it was (step $status)" test $status -eq 0
  [ $status -eq 0 ] || cat "$scratch/ns.log" "$scratch"/*.err 2>/dev/null
else
  echo "skip: no private mount namespace here for the read-only and full-disk runs"
fi
finish
