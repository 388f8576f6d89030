# SPDX-License-Identifier: GPL-3.0-or-later
# TERM, INT, HUP and QUIT end a run the way closing the window does: the
# record is complete (it replays to the same state), the dump is written,
# and the exit status is 128 + the signal's number. A closed pipe on
# stdout is no reason to die.
source "$(dirname "$0")/lib.sh"
rt=$scratch/rt; mkdir -p "$rt"; chmod 700 "$rt"

for mode in headless windowed; do
  for sig in TERM INT HUP QUIT; do
    name=$mode-$sig
    number=$(kill -l "$sig")
    XDG_RUNTIME_DIR=$rt "$SORVELIN" "--$mode" --seed 3 --autoplay \
      --record "$scratch/$name.keys" --dump-state "$scratch/$name.json" \
      >/dev/null 2>"$scratch/$name.err" &
    game=$!
    # Sent once the game catches it (its handler shows in SigCgt), so that a
    # slow start on a loaded machine is not mistaken for a fault.
    for _ in $(seq 100); do
      mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$game/status" 2>/dev/null)
      [ -n "$mask" ] && (( (16#$mask >> (number - 1)) & 1 )) && break
      sleep 0.05
    done
    sleep 1
    kill -s "$sig" $game
    wait $game
    code=$?
    check "$name: exit $((128 + number)) (got $code)" test "$code" -eq $((128 + number))
    check "$name: nothing on stderr" test ! -s "$scratch/$name.err"
    frames=$(json "$scratch/$name.json" 'd["FrameCount"]' 2>/dev/null)
    check "$name: the dump was written (${frames:-no} frames)" test -n "$frames"
    check "$name: the record ends with a whole line" \
      bash -c "[ -s '$scratch/$name.keys' ] && [ \"\$(tail -c 1 '$scratch/$name.keys' | od -An -c | tr -d ' ')\" = '\\n' ]"
    "$SORVELIN" --headless --keys "$scratch/$name.keys" --frames "${frames:-1}" \
      --dump-state "$scratch/$name.replay.json" 2>"$scratch/replay.err"
    check "$name: the record replays (exit $?)" test ! -s "$scratch/replay.err"
    check "$name: to the same state" cmp -s "$scratch/$name.json" "$scratch/$name.replay.json"
  done
done

# stdout closed by the reader (a pipe into head): the run goes on to its end.
"$SORVELIN" --headless --seed 1 --autoplay --frames 200 --dump-state "$scratch/pipe.json" \
  2>"$scratch/pipe.err" | true
codes=("${PIPESTATUS[@]}")
check "a closed pipe on stdout: the run completes, not killed (exit ${codes[0]})" \
  bash -c "[ ${codes[0]} -ne 141 ] && [ -s '$scratch/pipe.json' ] && [ \"\$(python3 -c \"import json; print(json.load(open('$scratch/pipe.json'))['FrameCount'])\")\" = 200 ]"
finish
