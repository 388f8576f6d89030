#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole march of STAGE01 through the real binary, headless, with a keys
file that presses the letter the game shows.

The letter cannot be read from the screen, so it is foreseen: the game's
chance is MT19937 seeded by --seed, and the march draws from it in a fixed
order (the stage start: the letter, 99 group sizes, a picture per group;
each press: the next letter, and on a hit the launch, the slash sequence and
its jitter; each fire-wave kill: the launch). This script replays that order
against the enemy line read from a short probe run, writes the presses, and
predicts every kill, launch velocity and final position; the game's state
dump at the end must match the prediction exactly.

Usage: march_replay.py PATH-TO-SORVELIN [CAPTURE-DIR]
Run from the folder that holds Material/. With CAPTURE-DIR, frames of the
fight are saved there as PNG for a person to look at.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

SEED = 20261218
START = 10            # FrameCount of the SPACE that starts STAGE01
PRESS_EVERY = 7       # march frames between presses of the shown letter
LETTERS = ""           # the game's letter table, asked of the binary
SCENE_MARCH, SCENE_BOSS = 2, 3

failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what} ({detail})" if detail else what)


class Mt19937:
    def __init__(self, seed):
        self.state = [seed & 0xFFFFFFFF]
        for i in range(1, 624):
            prev = self.state[-1]
            self.state.append((1812433253 * (prev ^ (prev >> 30)) + i)
                              & 0xFFFFFFFF)
        self.index = 624
        self.draws = 0

    def _twist(self):
        s = self.state
        for i in range(624):
            y = (s[i] & 0x80000000) | (s[(i + 1) % 624] & 0x7FFFFFFF)
            s[i] = s[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        self.index = 0

    def next(self):
        if self.index >= 624:
            self._twist()
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF

    def up_to(self, n):
        self.draws += 1
        return (self.next() * (n + 1)) >> 32


def run(binary, workdir, tag, frames, keys, capture_dir=None,
        capture_frames=()):
    keys_path = os.path.join(workdir, f"keys-{tag}.txt")
    with open(keys_path, "w") as f:
        f.write(keys)
    dump = os.path.join(workdir, f"state-{tag}.json")
    cmd = [binary, "--headless", "--seed", str(SEED), "--frames", str(frames),
           "--keys", keys_path, "--dump-state", dump]
    if capture_dir:
        cmd += ["--capture", capture_dir, "--capture-frames",
                ",".join(str(f) for f in capture_frames)]
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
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


def replay_stage_start(rng, probe_x):
    """The stage start's draws; returns the first letter and the line."""
    target = rng.up_to(8)
    sizes = []
    for _ in range(99):
        r = rng.up_to(10000)
        if r < 3000:
            sizes.append(rng.up_to(2) + 1)
        elif r < 9000:
            sizes.append(rng.up_to(3) + 3)
        else:
            sizes.append(rng.up_to(4) + 6)
    xs = []
    column = 10
    for size in sizes:
        if len(xs) == 99:
            break
        rng.up_to(2)  # the group's picture
        for _ in range(size):
            if len(xs) == 99:
                break
            xs.append((column + len(xs)) * 64)
        column += 5
    check("the replayed line matches the game's", xs == probe_x,
          f"first differences at {[i for i in range(99) if xs[i] != probe_x[i]][:3]}")
    return target, xs


def special_frame(xs):
    """A march frame for the one SPACE: a group of three or more is walking
    in, its first enemy at x = 560, so the fire wave has work to do."""
    starts = [0] + [i for i in range(1, 99) if xs[i] - xs[i - 1] != 64]
    for a, b in zip(starts, starts[1:]):
        if a >= 10 and b - a >= 3:
            return (xs[a] - 560) // 2
    sys.exit("no group of three in the line: choose another seed")


def predict_march(rng, target, xs, last_press, special_at):
    """Presses, kills and launches of the march, frame by frame."""
    keys = [f"{START} tap SPACE"]
    slain = {}  # enemy -> (march frame, vx, vy, by wave)
    gauge = 150
    wave = None  # steps taken, or None when idle
    presses = hits = 0
    for k in range(1, last_press + 1):
        def first_in_reach(limit=640):
            for i, x0 in enumerate(xs):
                x = x0 - 2 * k
                if i not in slain and 64 < x <= 640 and x <= limit:
                    return i
            return None

        # The letters rest while the chosen group walks in and the wave runs,
        # so that the wave has enemies to catch: a steady typist clears each
        # arrival long before the wave could reach it.
        resting = special_at - 70 <= k <= special_at + 39
        if k % PRESS_EVERY == 1 and not resting:
            keys.append(f"{START + k} tap {LETTERS[target]}")
            presses += 1
            target = rng.up_to(8)
            hit = first_in_reach()
            if hit is not None:
                hits += 1
                gauge = min(300, gauge + 10)
                vx = -15 - rng.up_to(10)
                vy = -15 - rng.up_to(10)
                slain[hit] = (k, vx, vy, False)
                rng.up_to(3)   # slash sequence
                rng.up_to(20)  # x jitter
                rng.up_to(20)  # y jitter
        if wave is None:
            if k == special_at:
                keys.append(f"{START + k} tap SPACE")
                check("the gauge allows the special", gauge >= 100, gauge)
                gauge -= 100
                wave = 0
        else:
            wave += 1
            edge = 128 + 16 * wave
            if wave > 38:
                edge, wave = 128, None
            hit = first_in_reach(edge)
            if hit is not None:
                vx = -15 - rng.up_to(10)
                vy = -15 - rng.up_to(10)
                slain[hit] = (k, vx, vy, True)
    return "\n".join(keys) + "\n", slain, gauge, target, presses, hits


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    binary = sys.argv[1]
    keep = sys.argv[2] if len(sys.argv) == 3 else None
    global LETTERS
    # "INDEX LABEL KEY" lines: the keys as a keys file names them.
    listed = subprocess.run([binary, "--headless", "--layout-table"],
                            capture_output=True, text=True,
                            check=True).stdout.split("\n")
    LETTERS = "".join(line.split()[2] for line in listed if line)
    check("the game lists its 26 letters", len(LETTERS) == 26, LETTERS)
    if not os.path.isdir("./Material/Graph"):
        sys.exit(f"no ./Material/Graph in {os.getcwd()}: build the Material "
                 "first")

    with tempfile.TemporaryDirectory() as workdir:
        # One march frame after the start shows the line as generated.
        probe = run(binary, workdir, "probe", START + 2, f"{START} tap SPACE\n")
        check("the probe is marching", probe["Scene"] == SCENE_MARCH,
              probe["Scene"])
        probe_x = [e["X"] + 2 for e in probe["Enemies"]]
        boss0 = probe["Bosses"][0]
        boss_start = boss0["X"] + 2
        width = boss0["Width"]
        # The boss's post: its right edge at 576.
        arrival = -(-(boss_start - (576 - width)) // 2)

        rng = Mt19937(SEED)
        target, xs = replay_stage_start(rng, probe_x)
        check("the first letter is foreseen", target == probe["TargetIndex"],
              (target, probe["TargetIndex"]))
        last_press = arrival - 60
        special_at = special_frame(xs)
        keys, slain, gauge, target, presses, hits = predict_march(
            rng, target, xs, last_press, special_at)

        capture_dir = keep or os.path.join(workdir, "capture")
        # Mid-wave, and three frames after the twentieth enemy was cut down.
        shots = [START + special_at + 12, START + slain[20][0] + 3]
        end = run(binary, workdir, "arrival", START + arrival + 1, keys,
                  capture_dir, shots)
        before = run(binary, workdir, "before", START + arrival, keys)

        for shot in shots:
            path = os.path.join(capture_dir, f"frame-{shot:06d}.png")
            check(f"frame {shot} captured as a 640x480 PNG",
                  os.path.exists(path) and png_size(path) == (640, 480))

    check("still marching one frame before the boss's post",
          before["Scene"] == SCENE_MARCH, before["Scene"])
    check("the boss scene starts on the frame the boss takes its post",
          end["Scene"] == SCENE_BOSS, end["Scene"])
    boss = end["Bosses"][0]
    check("boss placed on its post", boss["X"] == 576 - width, boss["X"])
    check("the striking window opens full", end["BossTurnTimer"] == 420,
          end["BossTurnTimer"])
    check("the player stands ready", end["Player"]["Pose"] == 1,
          end["Player"]["Pose"])

    player = end["Player"]
    check("every press with an enemy in reach killed",
          player["Kills"] == len(slain), (player["Kills"], len(slain)))
    check("the wave slew some", any(w for (_, _, _, w) in slain.values()))
    check("gauge: +10 a hit, -100 for the special", player["Gauge"] == gauge,
          (player["Gauge"], gauge))
    check("the letter after the last press is foreseen",
          end["TargetIndex"] == target, (end["TargetIndex"], target))
    check("no damage in the march", player["Hp"] == 1000, player["Hp"])
    check("the wave is over", end["FireWave"]["Active"] == 0)

    for i, enemy in enumerate(end["Enemies"]):
        x0, y0 = xs[i], probe["Enemies"][i]["Y"]
        if i not in slain:
            ok = (enemy["State"], enemy["X"], enemy["Y"]) == (
                0, x0 - 2 * arrival, y0)
            check(f"enemy {i} marched untouched", ok,
                  (enemy["State"], enemy["X"], enemy["Y"]))
            continue
        k, vx, vy, by_wave = slain[i]
        m = arrival - k  # frames flown
        want = (1, vx, vy, m, x0 - 2 * arrival + vx * m,
                y0 + m * (m - 1) + vy * m)
        got = (enemy["State"], enemy["Vx"], enemy["Vy"], enemy["FlightTime"],
               enemy["X"], enemy["Y"])
        check(f"enemy {i} slain at march frame {k} and flown", got == want,
              f"got {got}, want {want}")
        check(f"enemy {i}: blast over", enemy["BlastActive"] == 0)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures[:20]))
        return 1
    waves = sum(1 for (_, _, _, w) in slain.values() if w)
    print(f"ok: {presses} presses, {hits} hits, {waves} wave kills; the boss "
          f"took its post on march frame {arrival}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
