#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The drill over whole headless games of stage 1 (--autoplay --drill):

- the same history and seed give the same dump, and the same game as
  without the drill but for the letters (every pick takes one draw);
- with a history in which three keys are slow and often missed, those keys
  take at least 2.5 times their even share of the hits over 20 seeds, every
  key of the stage at least 2 %, and no letter comes three times in a row
  (read from the keys the built-in player pressed, as --record wrote them);
- --drill-keys on fr drills just the letters named, as fr labels them;
- a drill's finished stage goes to the history marked as a drill's with its
  keys, and --stats shows it apart without touching the stage's figures.

Usage: drill_game_test.py PATH-TO-SORVELIN   (run beside Material/)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                ".."))
from letter_table import LETTERS, STAGES  # noqa: E402

# Stage 1 (its march, then its boss) is still on at this frame on every
# seed at the built-in player's pace: the dump's typing counts are its own.
STAGE1_FRAMES = 5500
GROUP = list(STAGES[0])
WEAK = {1: 0, 4: 3, 7: 6}  # W, S, X: missed for Q, A, Z
SEEDS = range(1, 21)


def history_line(n):
    correct = [0] * 26
    reaction = [0] * 26
    for k in GROUP:
        correct[k] = 30
        reaction[k] = 30 * (90 if k in WEAK else 30)
    confused = [[k, instead, 12] for k, instead in sorted(WEAK.items())]
    return json.dumps({
        "v": 1, "time": "2026-12-18T18:%02d:00Z" % n, "stage": 1,
        "outcome": "clear", "layout": "us", "kills": 100, "hp": 700,
        "live_frames": 6000, "correct": correct,
        "reaction_frames": reaction, "confused": confused},
        separators=(",", ":"))


def run(game, scratch, name, args):
    dump = os.path.join(scratch, name + ".json")
    subprocess.run([game, "--headless", "--frames", str(STAGE1_FRAMES),
                    "--dump-state", dump] + args, check=True,
                   stdout=subprocess.DEVNULL)
    with open(dump) as f:
        return f.read()


def pressed_letters(keys_file, labels):
    """The letter keys in the order they went down."""
    out = []
    with open(keys_file) as f:
        for line in f:
            words = line.split()
            if len(words) >= 3 and words[1] in ("down", "tap") and \
                    words[2] in labels:
                out.append(words[2])
    return out


def main():
    game = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        weak_history = os.path.join(scratch, "weak.jsonl")
        with open(weak_history, "w") as f:
            for n in range(6):
                f.write(history_line(n) + "\n")

        def copy_of_history(name):
            path = os.path.join(scratch, name + ".jsonl")
            shutil.copy(weak_history, path)
            return path

        # Same history, same seed: the same game.
        first = run(game, scratch, "a", ["--autoplay", "--drill", "--history",
                                         copy_of_history("a"), "--seed", "5"])
        again = run(game, scratch, "b", ["--autoplay", "--drill", "--history",
                                         copy_of_history("b"), "--seed", "5"])
        if first != again:
            failures.append("same history and seed, different dumps")
        plain = json.loads(run(game, scratch, "c", ["--autoplay", "--history",
                                                    copy_of_history("c"),
                                                    "--seed", "5"]))
        drilled = json.loads(first)
        for key in plain:
            if key not in ("TargetIndex", "extras") and \
                    plain[key] != drilled[key]:
                failures.append("the drill changed %s, not only the letters"
                                % key)

        totals = [0] * 26
        labels = "".join(LETTERS[k] for k in GROUP)
        for seed in SEEDS:
            keys = os.path.join(scratch, "k%d.keys" % seed)
            state = json.loads(run(
                game, scratch, "s%d" % seed,
                ["--autoplay", "--drill", "--history",
                 copy_of_history("s%d" % seed), "--seed", str(seed),
                 "--record", keys]))
            correct = state["extras"]["typing"]["correct"]
            for k in range(26):
                totals[k] += correct[k]
            if any(correct[k] for k in range(26) if k not in GROUP):
                failures.append("seed %d: letters outside stage 1" % seed)
            letters = pressed_letters(keys, labels)
            for i in range(2, len(letters)):
                if letters[i] == letters[i - 1] == letters[i - 2]:
                    failures.append("seed %d: %s three times in a row at "
                                    "press %d" % (seed, letters[i], i))
                    break
        hits = sum(totals)
        shares = [totals[k] / hits for k in GROUP]
        weak_share = sum(shares[k] for k in WEAK)
        even_share = len(WEAK) / len(GROUP)
        print("shares:", " ".join("%s %.3f" % (labels[k], shares[k])
                                  for k in GROUP))
        print("weak keys: %.2f times their even share" %
              (weak_share / even_share))
        if weak_share < 2.5 * even_share:
            failures.append("the weak keys took %.3f of the hits, under 2.5 "
                            "times their even %.3f" % (weak_share, even_share))
        for k in GROUP:
            if shares[k] < 0.02:
                failures.append("%s took %.3f of the hits, under 2 %%" %
                                (labels[k], shares[k]))

        # fr: the letters as fr labels the keys.
        table = subprocess.run([game, "--layout", "fr", "--layout-table",
                                "--headless"], check=True,
                               capture_output=True, text=True).stdout
        entry_of = {}
        for line in table.splitlines():
            index, label = line.split()[:2]
            entry_of[label] = int(index)
        state = json.loads(run(game, scratch, "fr",
                               ["--autoplay", "--layout", "fr",
                                "--drill-keys", "aqm", "--seed", "3"]))
        correct = state["extras"]["typing"]["correct"]
        named = {entry_of[c] for c in "AQM"}
        drilled = {k for k in range(26) if correct[k] > 0}
        if drilled != named:
            failures.append("--drill-keys aqm on fr struck entries %s, not %s"
                            % (sorted(drilled), sorted(named)))

        # Kept apart: the drill's stage in the history and in --stats.
        kept = copy_of_history("kept")
        run(game, scratch, "kept", ["--autoplay", "--drill", "--history", kept,
                                    "--seed", "1", "--frames", "7000"])
        with open(kept) as f:
            lines = f.read().splitlines()
        if len(lines) != 7:
            failures.append("the drill's stage 1 left %d lines, not 7" %
                            len(lines))
        else:
            last = json.loads(lines[-1])
            if last.get("mode") != "drill" or last.get("keys") != labels:
                failures.append("the drill's line says mode %r keys %r" %
                                (last.get("mode"), last.get("keys")))
            if any("mode" in json.loads(line) for line in lines[:-1]):
                failures.append("a line before the drill's is marked")
        stats = subprocess.run([game, "--stats", "--history", kept],
                               check=True, capture_output=True,
                               text=True).stdout
        if "STAGE01  attempts 6" not in stats:
            failures.append("--stats counts the drill among the attempts:\n"
                            + stats)
        if "Drill attempts" not in stats or "STAGE01  drills 1" not in stats:
            failures.append("--stats does not show the drill apart:\n" +
                            stats)

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
