#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless STAGE01 played from typing.keys: the dump's extras.typing must
hold the counts worked out by hand from the keys file, and a scripted run
writes no history unless told where.

Usage: typing_keys_test.py PATH-TO-SORVELIN   (run beside Material/)
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LETTERS = "QWEASDZXCUIOPJKLMRTYFGHVBN"


def entry(letter):
    return LETTERS.index(letter)


def main():
    game = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data"))
        dump = os.path.join(scratch, "dump.json")
        subprocess.run([game, "--headless", "--seed", "7", "--frames", "60",
                        "--keys", os.path.join(HERE, "typing.keys"),
                        "--dump-state", dump], check=True, env=env)
        with open(dump) as f:
            text = f.read()
        state = json.loads(text)
        if os.listdir(home):
            failures.append("a --keys run wrote %s" % os.listdir(home))

    # Frames 11-59 are the march: all live.
    want_correct = [0] * 26
    want_reaction = [0] * 26
    want_confused = [[0] * 26 for _ in range(26)]
    for letter, wait in (("Q", 15), ("W", 5), ("D", 10)):
        want_correct[entry(letter)] = 1
        want_reaction[entry(letter)] = wait
    for target, pressed in (("Q", "W"), ("W", "P"), ("C", "M")):
        want_confused[entry(target)][entry(pressed)] = 1
    want = {"live_frames": 49, "correct": want_correct,
            "reaction_frames": want_reaction, "confused": want_confused}

    if list(state)[-1] != "extras" or list(state["extras"]) != ["typing"]:
        failures.append("extras is not the dump's last field: %s" %
                        list(state))
    typing = state.get("extras", {}).get("typing", {})
    for key, value in want.items():
        if typing.get(key) != value:
            failures.append("%s: got %s, want %s" % (key, typing.get(key),
                                                     value))
    if state["Scene"] != 2 or LETTERS[state["TargetIndex"]] != "C":
        failures.append("the keys file no longer plays as written: scene %d,"
                        " target %s" % (state["Scene"],
                                        LETTERS[state["TargetIndex"]]))
    for failure in failures:
        print("FAILED:", failure)
    print("ok" if not failures else "%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
