#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole games through the real binary, headless.

    play_through.py autoplay|game_over|escape PATH-TO-SORVELIN

Runs from the folder that holds Material/. Exits 0 when every check holds, 1
otherwise.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

SCENE_EXIT, SCENE_TITLE, SCENE_MARCH, SCENE_BOSS, SCENE_ENDING = range(5)

# A whole autoplayed game is about 32,000 frames; this only stops a run that
# would otherwise never end.
FRAME_LIMIT = 200000

failures = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what + (f" ({detail})" if detail and not ok else ""))
    if not ok:
        failures.append(what)


class Game:
    def __init__(self, binary, scratch):
        self.binary = binary
        self.scratch = scratch
        self.runs = 0

    def run(self, *flags, keys=None):
        """Runs the game headless; returns (exit code, stdout, dump, dump path)."""
        self.runs += 1
        dump = os.path.join(self.scratch, f"dump{self.runs}.json")
        args = [self.binary, "--headless", "--dump-state", dump, *flags]
        if keys is not None:
            keys_file = os.path.join(self.scratch, f"keys{self.runs}.txt")
            with open(keys_file, "w") as out:
                out.write(keys)
            args += ["--keys", keys_file]
        done = subprocess.run(args, capture_output=True, text=True, timeout=540)
        if done.stderr.strip():
            print(f"stderr of {' '.join(args[1:])}:\n{done.stderr.strip()}")
        state = None
        if os.path.exists(dump):
            with open(dump) as f:
                state = json.load(f)
        return done.returncode, done.stdout, state, dump


def defeated(state):
    return [boss["Defeated"] for boss in state["Bosses"]]


def finished_by_itself(what, code, state):
    check(f"{what}: exits 0", code == 0, f"exit code {code}")
    if state is None:
        check(f"{what}: writes the state dump", False)
        return False
    check(f"{what}: ends through EXIT", state["Scene"] == SCENE_EXIT, f"Scene {state['Scene']}")
    check(f"{what}: ends before the frame limit", state["FrameCount"] < FRAME_LIMIT,
          f"FrameCount {state['FrameCount']}")
    check(f"{what}: leaves with the cursor on EXIT", state["Cursor"] == 5, f"Cursor {state['Cursor']}")
    check(f"{what}: the last stage played is the fourth", state["Stage"] == 3, f"Stage {state['Stage']}")
    return True


def test_autoplay(game):
    dumps = []
    for attempt in (1, 2):
        what = f"autoplay run {attempt}"
        code, out, state, path = game.run("--autoplay", "--seed", "4242", "--frames", str(FRAME_LIMIT))
        dumps.append(path)
        if not finished_by_itself(what, code, state):
            return
        check(f"{what}: every boss beaten", defeated(state) == [1, 1, 1, 1], defeated(state))
        check(f"{what}: the player survived the last fight", state["Player"]["Hp"] > 0)
        check(f"{what}: the ending was left through SPACE", state["EndingCounter"] == 0)
        check(f"{what}: prints frames and frames per second",
              "frames" in out and "per second" in out, out.strip())
        print(f"{what}: {state['FrameCount']} frames; {out.strip()}")
    with open(dumps[0], "rb") as a, open(dumps[1], "rb") as b:
        check("the same seed gives identical state dumps", a.read() == b.read())

    code, out, state, _ = game.run("--autoplay", "--autoplay-pace", "11", "--seed", "7",
                                   "--frames", str(FRAME_LIMIT))
    if finished_by_itself("autoplay at a slower pace", code, state):
        check("autoplay at a slower pace: every boss beaten", defeated(state) == [1, 1, 1, 1],
              defeated(state))


def test_game_over(game):
    code, out, state, _ = game.run("--autoplay", "--autoplay-lose", "--seed", "99",
                                   "--frames", str(FRAME_LIMIT))
    if not finished_by_itself("losing autoplay", code, state):
        return
    check("losing autoplay: no boss beaten", defeated(state) == [0, 0, 0, 0], defeated(state))
    check("losing autoplay: the last fight left the player at 0", state["Player"]["Hp"] == 0,
          state["Player"]["Hp"])
    check("losing autoplay: the last boss attack ran to its end",
          state["Bosses"][3]["AttackFrame"] == state["Bosses"][3]["AttackLastFrame"])


def back_at_title(what, code, state):
    check(f"{what}: exits 0", code == 0, f"exit code {code}")
    if state is None:
        check(f"{what}: writes the state dump", False)
        return
    check(f"{what}: back at the title", state["Scene"] == SCENE_TITLE, f"Scene {state['Scene']}")
    # The stage start cleared the flag; only the title's own frames set it.
    check(f"{what}: the title music started again", state["TitleMusicStarted"] is True)
    check(f"{what}: the cursor stays on the stage played", state["Cursor"] == 1, state["Cursor"])


def test_escape(game):
    start = "0 tap SPACE\n"  # the cursor starts on STAGE01

    code, _, state, _ = game.run("--seed", "31", "--frames", "300", keys=start)
    check("march probe: marching at frame 300", state is not None and state["Scene"] == SCENE_MARCH)
    if state is None:
        return
    code, _, state, _ = game.run("--seed", "31", "--frames", "360", keys=start + "300 tap ESCAPE\n")
    back_at_title("ESC in the march", code, state)

    # Where the boss walks in follows from its distance to its post.
    code, _, state, _ = game.run("--seed", "31", "--frames", "3000", keys=start)
    if state is None or state["Scene"] != SCENE_MARCH:
        check("boss probe: still marching at frame 3000", False)
        return
    boss = state["Bosses"][0]
    arrival = 3000 + math.ceil((boss["X"] - (576 - boss["Width"])) / 2)
    escape_at = arrival + 300
    code, _, state, _ = game.run("--seed", "31", "--frames", str(escape_at), keys=start)
    check("boss probe: fighting, first window still open",
          state is not None and state["Scene"] == SCENE_BOSS and state["BossTurnTimer"] > 0
          and state["Player"]["Hp"] == 1000,
          state and (state["Scene"], state["BossTurnTimer"], state["Player"]["Hp"]))
    code, _, state, _ = game.run("--seed", "31", "--frames", str(escape_at + 60),
                                 keys=start + f"{escape_at} tap ESCAPE\n")
    back_at_title("ESC in the boss fight", code, state)
    if state is not None:
        check("ESC in the boss fight: the boss was not beaten", state["Bosses"][0]["Defeated"] == 0)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("autoplay", "game_over", "escape"):
        print(__doc__)
        return 2
    binary = sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        game = Game(binary, scratch)
        {"autoplay": test_autoplay, "game_over": test_game_over, "escape": test_escape}[sys.argv[1]](game)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
