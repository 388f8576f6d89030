#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Headless STAGE01 runs played from keys files: the dump's extras.typing
must hold the counts worked out by hand from each keys file (hits, misses,
waits, the time in reach, key pairs, the gaps between hits), and a scripted
run writes no history unless told where.

Usage: typing_keys_test.py PATH-TO-SORVELIN   (run beside Material/)
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from letter_table import LETTERS  # noqa: E402


def entry(letter):
    return LETTERS.index(letter)


def counts(pairs):
    """A 26-list from {letter: n}."""
    out = [0] * 26
    for letter, n in pairs.items():
        out[entry(letter)] = n
    return out


def square(pairs):
    """A 26x26 list from {"AB": n}: [A][B] = n."""
    out = [[0] * 26 for _ in range(26)]
    for letters, n in pairs.items():
        out[entry(letters[0])][entry(letters[1])] = n
    return out


def gaps(*frames):
    """gap_count, gap_frames, gap_squares of the gaps between hits."""
    return {"gap_count": len(frames), "gap_frames": sum(frames),
            "gap_squares": sum(f * f for f in frames)}


# Each run: its keys file, how many frames, the worked-out extras.typing
# (see the comments in the keys files), and the target and kills at the end.
RUNS = [
    ("typing.keys", 60, dict(
        # Frames 11-59 are the march: all live.
        live_frames=49,
        correct=counts({"Q": 1, "W": 1, "D": 1}),
        reaction_frames=counts({"Q": 15, "W": 5, "D": 10}),
        confused=square({"QW": 1, "WP": 1, "CM": 1}),
        # Enemy 0 is in reach from frame 11 until Q cuts it down; enemy 1
        # only from frame 42.
        reach_frames=counts({"Q": 15}),
        # The P in W's frame breaks the chain: no pair at all.
        pair_frames=square({}),
        pair_count=square({}),
        **gaps(5, 10)), "C", 1),
    ("reach.keys", 360, dict(
        live_frames=349,
        correct=counts({"Q": 1, "W": 1, "D": 3, "C": 1, "A": 1, "S": 2}),
        reaction_frames=counts({"Q": 10, "W": 10, "D": 20 + 4 + 186,
                                "C": 30, "A": 30, "S": 10 + 30}),
        confused=square({"CP": 1, "AP": 1}),
        reach_frames=counts({"Q": 10, "W": 0, "D": 9 + 0 + 5, "C": 7,
                             "A": 3, "S": 0 + 11}),
        pair_frames=square({"QW": 10, "WD": 20, "CD": 4, "DD": 186,
                            "SS": 30}),
        pair_count=square({"QW": 1, "WD": 1, "CD": 1, "DD": 1, "SS": 1}),
        **gaps(10, 20, 30, 4, 186, 30, 10, 30)), "C", 6),
]


def main():
    game = sys.argv[1]
    failures = []
    for keys, frames, want, want_target, want_kills in RUNS:
        with tempfile.TemporaryDirectory() as scratch:
            home = os.path.join(scratch, "home")
            os.mkdir(home)
            env = dict(os.environ, HOME=home,
                       XDG_DATA_HOME=os.path.join(home, "data"))
            dump = os.path.join(scratch, "dump.json")
            subprocess.run([game, "--headless", "--seed", "7", "--frames",
                            str(frames), "--keys", os.path.join(HERE, keys),
                            "--dump-state", dump], check=True, env=env)
            with open(dump) as f:
                state = json.load(f)
            if os.listdir(home):
                failures.append("%s: a --keys run wrote %s" %
                                (keys, os.listdir(home)))

        if list(state)[-1] != "extras" or "typing" not in state["extras"]:
            failures.append("%s: extras is not the dump's last field: %s" %
                            (keys, list(state)))
        typing = state.get("extras", {}).get("typing", {})
        # The fields older tools read come first, in their order.
        old = ["live_frames", "correct", "reaction_frames", "confused"]
        if list(typing)[:4] != old:
            failures.append("%s: typing starts %s" % (keys, list(typing)[:4]))
        for key, value in want.items():
            if typing.get(key) != value:
                failures.append("%s: %s: got %s, want %s" %
                                (keys, key, typing.get(key), value))
        if (state["Scene"] != 2 or LETTERS[state["TargetIndex"]] != want_target
                or state["Player"]["Kills"] != want_kills):
            failures.append("%s no longer plays as written: scene %d, target"
                            " %s, kills %d" % (keys, state["Scene"],
                                               LETTERS[state["TargetIndex"]],
                                               state["Player"]["Kills"]))
    for failure in failures:
        print("FAILED:", failure)
    print("ok" if not failures else "%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
