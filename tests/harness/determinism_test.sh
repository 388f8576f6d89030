# SPDX-License-Identifier: GPL-3.0-or-later
# The same seed and keys give byte-identical state dumps.
source "$(dirname "$0")/lib.sh"

cat >"$scratch/play.keys" <<'KEYS'
# down to STAGE02, start it, press letters and space through the march
10 tap K
20 tap SPACE
KEYS
for f in $(seq 40 7 1400); do
  for k in U I O P J K L M; do echo "$f tap $k"; done
done >>"$scratch/play.keys"
echo "300 tap SPACE" >>"$scratch/play.keys"
for run in 1 2; do
  "$SORVELIN" --headless --seed 12345 --frames 1500 --keys "$scratch/play.keys" \
    --dump-state "$scratch/dump$run.json" 2>"$scratch/err$run"
  check "run $run exits 0" test $? -eq 0
done
check "the two dumps are identical" cmp -s "$scratch/dump1.json" "$scratch/dump2.json"
check "the dump is JSON with every field" python3 - "$scratch/dump1.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
top = ["FrameCount", "Scene", "Stage", "TargetIndex", "BossTurnTimer", "GroundScroll",
       "EndingCounter", "Cursor", "RingFlag", "HoldUp", "HoldDown", "TitleMusicStarted",
       "FireWave", "Player", "Enemies", "Bosses", "SlashEffects", "BurstEffects",
       "ShakeParticles"]
# Additions go under "extras", after every older field.
assert list(d) == top + ["extras"], list(d)
# The typing counters older tools read come first, in their order.
assert list(d["extras"]["typing"])[:4] == ["live_frames", "correct",
                                           "reaction_frames", "confused"]
assert {"reach_frames", "pair_frames", "pair_count"} <= set(d["extras"]["typing"])
assert d["FrameCount"] == 1500
assert len(d["Enemies"]) == 99 and len(d["Bosses"]) == 4
assert len(d["SlashEffects"]) == 100 and len(d["BurstEffects"]) == 10
assert len(d["ShakeParticles"]) == 100
assert set(d["Player"]) == {"Hp", "MaxHp", "Gauge", "GaugeMax", "Kills", "Pose",
                            "PoseFrame", "PoseTick", "OffsetX", "OffsetY", "FallTime"}
PY
"$SORVELIN" --headless --seed 54321 --frames 1500 --keys "$scratch/play.keys" \
  --dump-state "$scratch/other.json" 2>/dev/null
check "another seed gives another game" bash -c "! cmp -s '$scratch/dump1.json' '$scratch/other.json'"
# A seed line in the keys file stands in for --seed.
{ echo "seed 12345"; cat "$scratch/play.keys"; } >"$scratch/seeded.keys"
"$SORVELIN" --headless --frames 1500 --keys "$scratch/seeded.keys" \
  --dump-state "$scratch/seeded.json" 2>/dev/null
check "the keys file's seed line gives the same game" cmp -s "$scratch/dump1.json" "$scratch/seeded.json"
finish
