#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Bad Material files: the whole game played headless with one file broken.

For one file under Material/ and one kind of damage, the game is played
through every scene by the autoplay (title, four marches and boss fights,
STAGE CLEAR, the ending, EXIT) in a scratch folder whose Material/ is the
real one with that file replaced. It must exit 0, say so in exactly one
line naming the file (at most one when the damage may still decode), and
leave a state dump identical to a normal run except where the game's rules
use a picture's size:
  - an enemy picture that cannot be read gives its groups the previous
    group's size (0 x 0 before the first group), which the dump shows in
    the enemies of the last stage;
  - a boss picture that cannot be read leaves that boss's Width and Height
    as they were (0 x 0 in a first play), which moves its post, its flight
    and so the timing of everything after it.

  badfiles.py baseline --game BIN --material DIR --out DIR
  badfiles.py case FILE KIND --game BIN --material DIR --out DIR
  badfiles.py matrix --game BIN --material DIR --out DIR [--jobs N]
  badfiles.py list [--ci] [--sample]

KIND is one of: missing, empty, truncated, corrupt, huge (pictures only:
a header claiming 30000 x 30000 pixels).
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "src", "manifest"))
import material  # noqa: E402  (the Material manifest, beside the game)

FILES = [f.path for f in material.read()]

PICTURE_KINDS = ["missing", "empty", "truncated", "corrupt", "huge"]
OTHER_KINDS = ["missing", "empty", "truncated", "corrupt"]
# Damage that leaves nothing to decode: the platform must say so.
MUST_REPORT = {"missing", "empty", "huge"}

# CI runs every file missing, and every kind for one file of each format and
# of each rule that reads a picture's size.
CI_SAMPLE = ["Graph/title.jpg", "Graph/face.png", "Graph/ready.png",
             "Graph/enemy10.bmp", "Graph/boss02.bmp", "SE/voice014.wav",
             "BGM/maoudamashii-neorock09.mp3"]
# Fifty-two voices are made and loaded alike: CI takes one away.
CI_LETTER_VOICE = "SE/letter_en_a.wav"

GAME_ARGS = ["--headless", "--autoplay", "--seed", "1"]


def is_letter_voice(name):
    """The letters' names, loaded only when the game speaks them."""
    return name.startswith("SE/letter_")


def kinds_of(name):
    return PICTURE_KINDS if name.startswith("Graph/") else OTHER_KINDS


def all_cases(ci=False, sample=False):
    cases = []
    for name in FILES:
        for kind in kinds_of(name):
            if sample and name not in CI_SAMPLE:
                continue
            if ci and is_letter_voice(name) and name != CI_LETTER_VOICE:
                continue
            if not ci or kind == "missing" or name in CI_SAMPLE:
                cases.append((name, kind))
    return cases


# --- damage -------------------------------------------------------------


def claim_huge(data, name):
    """The file with its header claiming 30000 x 30000 pixels."""
    side = 30000
    out = bytearray(data)
    if name.endswith(".png"):
        # IHDR is the first chunk: length, type, then width and height.
        out[16:24] = struct.pack(">II", side, side)
        crc = zlib.crc32(bytes(out[12:29])) & 0xFFFFFFFF
        out[29:33] = struct.pack(">I", crc)
    elif name.endswith(".bmp"):
        out[18:26] = struct.pack("<ii", side, side)
    elif name.endswith(".jpg"):
        pos = 2
        while pos + 9 <= len(out):
            marker, length = out[pos + 1], (out[pos + 2] << 8) | out[pos + 3]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                out[pos + 5:pos + 9] = struct.pack(">HH", side, side)
                break
            pos += 2 + length
        else:
            raise ValueError("%s: no frame header found" % name)
    else:
        raise ValueError("%s: not a picture" % name)
    return bytes(out)


def corrupt_middle(data):
    """The middle sixteenth (at least 64 bytes) scrambled, deterministically."""
    size = max(64, len(data) // 16)
    start = max(0, len(data) // 2 - size // 2)
    out = bytearray(data)
    state = 0x2545F491
    for i in range(start, min(len(out), start + size)):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] ^= (state >> 16) & 0xFF | 1
    return bytes(out)


def damaged(data, name, kind):
    if kind == "empty":
        return b""
    if kind == "truncated":
        return data[:len(data) // 2]
    if kind == "corrupt":
        return corrupt_middle(data)
    if kind == "huge":
        return claim_huge(data, name)
    raise ValueError("unknown kind %s" % kind)


def make_material(source, target, broken=None, kind=None):
    """target/Material: links to source's files, broken replaced."""
    for name in FILES:
        path = os.path.join(target, "Material", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        original = os.path.join(source, name)
        if name != broken:
            os.symlink(original, path)
        elif kind != "missing":
            with open(original, "rb") as f:
                data = f.read()
            with open(path, "wb") as f:
                f.write(damaged(data, name, kind))


# --- running ------------------------------------------------------------


def play(game, source, broken=None, kind=None, keep=None):
    """Plays the game once; returns (exit code, stderr lines, dump)."""
    scratch = tempfile.mkdtemp(prefix="badfiles-")
    try:
        make_material(source, scratch, broken, kind)
        dump = os.path.join(scratch, "dump.json")
        # The voices are read only by a game that speaks the letters; the
        # rest of the game is the same with them.
        speak = ["--speak"] if broken and is_letter_voice(broken) else []
        result = subprocess.run([game] + GAME_ARGS + speak +
                                ["--dump-state", dump],
                                cwd=scratch, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=900)
        lines = result.stderr.decode("utf-8", "replace").splitlines()
        state = None
        if os.path.exists(dump):
            with open(dump) as f:
                state = json.load(f)
            if keep:
                shutil.copyfile(dump, keep)
        return result.returncode, lines, state
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def flatten(value, prefix=""):
    if isinstance(value, dict):
        for k, v in value.items():
            yield from flatten(v, "%s.%s" % (prefix, k) if prefix else k)
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from flatten(v, "%s[%d]" % (prefix, i))
    else:
        yield prefix, value


def differences(a, b):
    fa, fb = dict(flatten(a)), dict(flatten(b))
    return sorted(k for k in set(fa) | set(fb) if fa.get(k) != fb.get(k))


def expected_enemies(normal, picture, sizes):
    """The last stage's enemy line as the size rule makes it when picture
    (an index into the stage's three) cannot be read: every enemy drawn
    with it takes the size of the last enemy before it that had a readable
    picture, 0 x 0 if none. The pictures are told apart by their size."""
    missing = sizes[picture]
    out, last = [], (0, 0)
    for enemy in normal["Enemies"]:
        size = (enemy["Width"], enemy["Height"])
        if size == missing:
            w, h = last
        else:
            w, h = last = size
        e = dict(enemy)
        e["Width"], e["Height"] = w, h
        # Y stands on the ground line: 304 - Height, plus its flight.
        e["Y"] = enemy["Y"] + enemy["Height"] - h
        if enemy["State"] == 1:
            # The blast follows a slain enemy's centre.
            e["BlastX"] = int(e["X"] + w // 2 - 96)
            e["BlastY"] = int(e["Y"] + h // 2 - 96)
        out.append(e)
    return out


def check_dump(name, kind, normal, state, material):
    """Problems with the dump of a run with name broken, or []."""
    if state is None:
        return ["no state dump was written"]
    base = os.path.basename(name)
    unreadable = kind in MUST_REPORT or kind == "truncated"
    if base.startswith("boss") and state != normal:
        index = int(base[4:6])
        problems = []
        boss = state["Bosses"][index]
        if (boss["Width"], boss["Height"]) != (0, 0):
            problems.append("boss %d is %dx%d; a picture that cannot be read "
                            "keeps the previous size, 0x0" %
                            (index, boss["Width"], boss["Height"]))
        for i, (b, n) in enumerate(zip(state["Bosses"], normal["Bosses"])):
            if i != index and (b["Width"], b["Height"]) != (n["Width"],
                                                            n["Height"]):
                problems.append("boss %d changed size" % i)
        for key in ("Scene", "Stage"):
            if state[key] != normal[key]:
                problems.append("%s is %s, normally %s: the game did not "
                                "play through" % (key, state[key], normal[key]))
        if state["Player"]["Kills"] != normal["Player"]["Kills"]:
            problems.append("Kills %d, normally %d" %
                            (state["Player"]["Kills"],
                             normal["Player"]["Kills"]))
        return problems
    if base.startswith("enemy") and state != normal:
        index = int(base[5:7])
        if index // 3 != normal["Stage"] or not unreadable:
            # Earlier stages' lines are gone by the end; what remains are
            # slash effects placed on their enemies.
            diff = [d for d in differences(normal, state)
                    if not d.startswith("SlashEffects[")]
            return ["differs in %s" % ", ".join(diff[:8])] if diff else []
        sizes = []
        for i in range(3):
            path = os.path.join(material, "Graph",
                                "enemy%02d.bmp" % (normal["Stage"] * 3 + i))
            with open(path, "rb") as f:
                head = f.read(26)
            w, h = struct.unpack("<ii", head[18:26])
            sizes.append((w, abs(h)))
        if len(set(sizes)) != 3:
            return []  # pictures of one size: the rule cannot be seen
        want = dict(normal)
        want["Enemies"] = expected_enemies(normal, index % 3, sizes)
        diff = [d for d in differences(want, state)
                if not d.startswith("SlashEffects[")]
        return ["differs from the size rule in %s" % ", ".join(diff[:8])
                ] if diff else []
    diff = differences(normal, state)
    return ["differs in %s" % ", ".join(diff[:8])] if diff else []


def check_case(game, material, baseline, name, kind):
    """Problems found in one case (empty when it passes) and a summary."""
    with open(os.path.join(baseline, "dump.json")) as f:
        normal = json.load(f)
    with open(os.path.join(baseline, "stderr.txt")) as f:
        normal_lines = set(f.read().splitlines())
    code, lines, state = play(game, material, name, kind)
    problems = []
    if code != 0:
        problems.append("exit code %d, expected 0" % code)
    new = [line for line in lines if line not in normal_lines]
    path = "Material/" + name
    naming = [line for line in new if path in line]
    strangers = [line for line in new if path not in line]
    if strangers:
        problems.append("lines that do not name %s: %s" %
                        (path, " | ".join(strangers[:5])))
    if len(naming) > 1:
        problems.append("%d lines name the file, expected one: %s" %
                        (len(naming), " | ".join(naming[:5])))
    if kind in MUST_REPORT and not naming:
        problems.append("no line names %s" % path)
    problems += check_dump(name, kind, normal, state, material)
    said = naming[0] if naming else "(decoded, nothing said)"
    return problems, said


def baseline(game, material, out):
    os.makedirs(out, exist_ok=True)
    code, lines, state = play(game, material,
                              keep=os.path.join(out, "dump.json"))
    with open(os.path.join(out, "stderr.txt"), "w") as f:
        f.write("\n".join(lines) + ("\n" if lines else ""))
    if code != 0 or state is None:
        print("FAILED: the normal run exited %d: %s" % (code, lines))
        return 1
    if state["Scene"] != 0 or state["Stage"] != 3:
        print("FAILED: the normal run did not reach EXIT after stage 4")
        return 1
    print("baseline: %d frames, %d lines on stderr" %
          (state["FrameCount"], len(lines)))
    return 0


def report(name, kind, problems, said):
    if problems:
        print("FAILED: %s %s: %s" % (name, kind, "; ".join(problems)))
    else:
        print("ok: %s %s: %s" % (name, kind, said))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", choices=["baseline", "case", "matrix",
                                            "list"])
    parser.add_argument("args", nargs="*")
    parser.add_argument("--game")
    parser.add_argument("--material", help="the Material folder to copy")
    parser.add_argument("--out", help="where the baseline is kept")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--ci", action="store_true",
                        help="every file missing, every kind for a sample")
    parser.add_argument("--sample", action="store_true",
                        help="every kind for the sample files only")
    o = parser.parse_args()
    if o.command == "list":
        for name, kind in all_cases(o.ci, o.sample):
            print("%s:%s" % (name, kind))
        return 0
    if not (o.game and o.material and o.out):
        parser.error("--game, --material and --out are needed")
    game = os.path.abspath(o.game)
    material = os.path.abspath(o.material)
    out = os.path.abspath(o.out)
    present = set()
    for sub in ("Graph", "SE", "BGM"):
        for f in os.listdir(os.path.join(material, sub)):
            if not f.startswith("."):
                present.add(sub + "/" + f)
    if present != set(FILES):
        print("FAILED: Material and this test disagree: not covered %s, "
              "missing %s" % (sorted(present - set(FILES)),
                              sorted(set(FILES) - present)))
        return 1
    if o.command == "baseline":
        return baseline(game, material, out)
    if o.command == "case":
        name, kind = o.args
        problems, said = check_case(game, material, out, name, kind)
        report(name, kind, problems, said)
        return 1 if problems else 0
    if baseline(game, material, out) != 0:
        return 1
    failures = 0
    cases = all_cases(o.ci, o.sample)
    with concurrent.futures.ThreadPoolExecutor(o.jobs) as pool:
        futures = {pool.submit(check_case, game, material, out, n, k): (n, k)
                   for n, k in cases}
        for future in concurrent.futures.as_completed(futures):
            name, kind = futures[future]
            problems, said = future.result()
            report(name, kind, problems, said)
            failures += bool(problems)
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
