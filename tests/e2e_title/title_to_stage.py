#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the title menu down to STAGE02 with scripted keys and checks the
stage it starts, from the state the game dumps when it ends.

Usage: title_to_stage.py PATH-TO-SORVELIN   (run where ./Material is)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                ".."))
from letter_table import LETTERS, STAGES  # noqa: E402

FRAMES = 120
SEED = 7
# K at frame 5 moves the cursor from STAGE01 to STAGE02; SPACE at 10 starts it.
KEYS = """\
# down to STAGE02, then start it
5 tap K
10 tap SPACE
"""
START_FRAME = 10
CAPTURE_FRAME = 60


def run(binary, workdir, tag, capture=False):
    keys = os.path.join(workdir, "keys.txt")
    with open(keys, "w") as f:
        f.write(KEYS)
    dump = os.path.join(workdir, f"state-{tag}.json")
    cmd = [binary, "--headless", "--seed", str(SEED), "--frames", str(FRAMES),
           "--keys", keys, "--dump-state", dump]
    if capture:
        cmd += ["--capture", os.path.join(workdir, "capture"),
                "--capture-frames", str(CAPTURE_FRAME)]
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exited {result.returncode}:\n"
                 f"{result.stdout}{result.stderr}")
    with open(dump) as f:
        return json.load(f)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    if not os.path.isdir("./Material/Graph"):
        sys.exit(f"no ./Material/Graph in {os.getcwd()}: build the Material "
                 "first")
    failures = []

    def check(what, ok):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as workdir:
        state = run(binary, workdir, "a", capture=True)
        again = run(binary, workdir, "b")
        check("same seed and keys give the same dump", state == again)

        shot = os.path.join(workdir, "capture", f"frame-{CAPTURE_FRAME:06d}.png")
        check(f"title captured at frame {CAPTURE_FRAME} as a 640x480 PNG",
              os.path.exists(shot) and png_size(shot) == (640, 480))

    marched = FRAMES - 1 - START_FRAME  # march frames after the start frame
    check("FrameCount", state["FrameCount"] == FRAMES)
    check("Scene is the march", state["Scene"] == 2)
    check("Stage is STAGE02's", state["Stage"] == 1)
    check("cursor stays on STAGE02", state["Cursor"] == 2)
    check("title music flag cleared by the start",
          state["TitleMusicStarted"] in (False, 0))
    check("target among " + " ".join(LETTERS[k] for k in STAGES[1]),
          state["TargetIndex"] in STAGES[1])

    player = state["Player"]
    check("player reset", (player["Hp"], player["MaxHp"], player["Gauge"],
                           player["GaugeMax"], player["Kills"]) ==
          (1000, 1000, 150, 300, 0))

    enemies = state["Enemies"]
    check("99 enemies", len(enemies) == 99)
    check("nobody slain", all(e["State"] == 0 for e in enemies))
    check("first enemy walked in from x = 640",
          enemies[0]["X"] == 640 - 2 * marched)
    gaps = [b["X"] - a["X"] for a, b in zip(enemies, enemies[1:])]
    check("64 px inside a group, 384 between groups",
          all(g in (64, 384) for g in gaps))
    check("every enemy stands on the ground line",
          all(e["Y"] + e["Height"] == 304 for e in enemies))
    check("enemy pictures have a size",
          all(e["Width"] > 0 and e["Height"] > 0 for e in enemies))
    lengths = [1]
    for g in gaps:
        if g == 384:
            lengths.append(1)
        else:
            lengths[-1] += 1
    groups = len(lengths)
    check("groups of 1 to 10 enemies", all(1 <= n <= 10 for n in lengths))
    # Each group's enemies share one picture, of one of the stage's three.
    i = 0
    sizes = set()
    for n in lengths:
        group = enemies[i:i + n]
        check(f"one picture size in the group at {i}",
              len({(e["Width"], e["Height"]) for e in group}) == 1)
        sizes.add((group[0]["Width"], group[0]["Height"]))
        i += n
    check("at most the stage's three pictures", len(sizes) <= 3)

    boss = state["Bosses"][1]
    check("boss 704 px behind the last enemy",
          boss["X"] - enemies[98]["X"] == 704)
    check("boss numbers of the second stage",
          (boss["Hp"], boss["MaxHp"], boss["AttackDamage"],
           boss["AttackLastFrame"], boss["AttackX"], boss["AttackY"],
           boss["Defeated"]) == (3000, 3000, 150, 39, 32, 144, 0))
    check("boss on the ground line", boss["Y"] + boss["Height"] == 304)
    check("other bosses untouched",
          all(b["Hp"] == 0 for i, b in enumerate(state["Bosses"]) if i != 1))

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        print(json.dumps({k: state[k] for k in ("FrameCount", "Scene", "Stage",
                                                "Cursor", "TargetIndex")}))
        return 1
    print(f"ok: STAGE02 started at frame {START_FRAME}, {groups} groups, "
          f"first enemy at x {enemies[0]['X']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
