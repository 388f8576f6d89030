#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Golden frames: headless captures of each scene compared pixel for pixel.

  golden.py --game BIN --run-dir DIR --out DIR            compare
  golden.py --game BIN --run-dir DIR --out DIR --repeat   two runs agree
  UPDATE_GOLDEN=1 golden.py ... (or --update)              regenerate

The shots are listed in shots.txt beside this file. The expected images live
in expected/, with the hash of the Material/Graph they were made from in
material-graph.sha256: when the pictures change, the comparison stops with
"Material changed: regenerate goldens" instead of a page of pixel diffs.
A failing shot leaves its actual image and a difference image (changed
pixels red over a faded copy of the expected one) under --out.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngio  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "expected")
HASH_FILE = os.path.join(HERE, "material-graph.sha256")
REGENERATE = "bash scripts/robust-golden.sh"


def read_shots(path):
    runs, shots = {}, []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "run" and len(words) >= 2:
                args = [os.path.join(HERE, w[1:]) if w.startswith("@") else w
                        for w in words[2:]]
                runs[words[1]] = args
            elif words[0] == "shot" and len(words) == 4:
                shots.append((words[1], words[2], int(words[3])))
            else:
                sys.exit("%s:%d: cannot read %r" % (path, number, line))
    for name, run, _ in shots:
        if run not in runs:
            sys.exit("shot %s names an unknown run %s" % (name, run))
    return runs, shots


def material_hash(run_dir):
    graph = os.path.join(run_dir, "Material", "Graph")
    if not os.path.isdir(graph):
        sys.exit("no Material/Graph in %s: build the game first" % run_dir)
    digest = hashlib.sha256()
    for name in sorted(n for n in os.listdir(graph)
                       if not n.startswith(".")):
        digest.update(name.encode() + b"\0")
        with open(os.path.join(graph, name), "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()


def start_run(game, run_dir, args, frames, capture_dir):
    command = [game, "--headless", "--frames", str(max(frames) + 1),
               "--capture", capture_dir, "--capture-frames",
               ",".join(str(n) for n in sorted(set(frames)))] + args
    log = open(capture_dir + ".log", "w")
    return subprocess.Popen(command, cwd=run_dir, stdout=log,
                            stderr=subprocess.STDOUT), command, log


def capture_all(game, run_dir, runs, shots, scratch, copies=1):
    """Runs every run (copies times, all at once); returns
    {(run, copy): folder of frame-NNNNNN.png}."""
    wanted = {}
    for _, run, frame in shots:
        wanted.setdefault(run, []).append(frame)
    started = []
    for run, frames in wanted.items():
        for copy in range(copies):
            folder = os.path.join(scratch, "%s-%d" % (run, copy))
            started.append(((run, copy), folder) +
                           start_run(game, run_dir, runs[run], frames, folder))
    folders, failed = {}, False
    for key, folder, process, command, log in started:
        code = process.wait()
        log.close()
        if code != 0:
            failed = True
            print("FAILED: %s exited %d" % (" ".join(command), code))
            with open(folder + ".log") as f:
                print(f.read())
        folders[key] = folder
    if failed:
        sys.exit(1)
    return folders


def frame_file(folder, frame):
    return os.path.join(folder, "frame-%06d.png" % frame)


def write_difference(path, width, height, expected, actual):
    out = bytearray(len(expected))
    changed = 0
    box = [width, height, -1, -1]
    for i in range(0, len(expected), 3):
        if expected[i:i + 3] != actual[i:i + 3]:
            out[i:i + 3] = b"\xff\x00\x00"
            changed += 1
            x, y = (i // 3) % width, (i // 3) // width
            box = [min(box[0], x), min(box[1], y), max(box[2], x),
                   max(box[3], y)]
        else:
            grey = (expected[i] + expected[i + 1] + expected[i + 2]) // 9
            out[i:i + 3] = bytes((grey, grey, grey))
    pngio.write_rgb(path, width, height, bytes(out))
    return changed, box


def compare(folders, shots, out_dir):
    failures = 0
    for name, run, frame in shots:
        actual_path = frame_file(folders[(run, 0)], frame)
        expected_path = os.path.join(EXPECTED, name + ".png")
        if not os.path.exists(expected_path):
            print("FAILED: %s: no expected image %s (regenerate: %s)" %
                  (name, expected_path, REGENERATE))
            failures += 1
            continue
        ew, eh, expected = pngio.read_rgb(expected_path)
        aw, ah, actual = pngio.read_rgb(actual_path)
        if (ew, eh) == (aw, ah) and expected == actual:
            print("ok: %s (%s, frame %d)" % (name, run, frame))
            continue
        failures += 1
        os.makedirs(out_dir, exist_ok=True)
        kept = os.path.join(out_dir, name + ".actual.png")
        shutil.copyfile(actual_path, kept)
        if (ew, eh) != (aw, ah):
            print("FAILED: %s: %dx%d, expected %dx%d; actual image %s" %
                  (name, aw, ah, ew, eh, kept))
            continue
        diff = os.path.join(out_dir, name + ".diff.png")
        changed, box = write_difference(diff, ew, eh, expected, actual)
        print("FAILED: %s (%s, frame %d): %d pixels differ within "
              "x %d-%d, y %d-%d\n  actual: %s\n  difference: %s\n"
              "  expected: %s" % (name, run, frame, changed, box[0], box[2],
                                  box[1], box[3], kept, diff, expected_path))
    return failures


def repeat(folders, shots):
    failures = 0
    for name, run, frame in shots:
        first = pngio.read_rgb(frame_file(folders[(run, 0)], frame))
        second = pngio.read_rgb(frame_file(folders[(run, 1)], frame))
        if first == second:
            print("ok: %s repeats (%s, frame %d)" % (name, run, frame))
        else:
            failures += 1
            print("FAILED: %s: two runs of %s drew frame %d differently" %
                  (name, run, frame))
    return failures


def update(folders, shots, run_dir):
    os.makedirs(EXPECTED, exist_ok=True)
    keep = set()
    for name, run, frame in shots:
        target = os.path.join(EXPECTED, name + ".png")
        shutil.copyfile(frame_file(folders[(run, 0)], frame), target)
        keep.add(name + ".png")
        print("wrote %s" % target)
    for stale in set(os.listdir(EXPECTED)) - keep:
        os.remove(os.path.join(EXPECTED, stale))
        print("removed %s" % stale)
    with open(HASH_FILE, "w") as f:
        f.write(material_hash(run_dir) + "\n")
    print("wrote %s" % HASH_FILE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--repeat", action="store_true")
    options = parser.parse_args()
    options.game = os.path.abspath(options.game)
    options.run_dir = os.path.abspath(options.run_dir)
    updating = options.update or os.environ.get("UPDATE_GOLDEN") == "1"
    runs, shots = read_shots(os.path.join(HERE, "shots.txt"))

    if not updating and not options.repeat:
        have = material_hash(options.run_dir)
        try:
            with open(HASH_FILE) as f:
                want = f.read().strip()
        except FileNotFoundError:
            want = None
        if have != want:
            print("FAILED: Material changed: regenerate goldens "
                  "(Material/Graph hashes to %s, the goldens were made from "
                  "%s). Look at the new pictures, then run: %s" %
                  (have, want, REGENERATE))
            return 1

    scratch = tempfile.mkdtemp(prefix="golden-")
    try:
        folders = capture_all(options.game, options.run_dir, runs, shots,
                              scratch, copies=2 if options.repeat else 1)
        if updating:
            update(folders, shots, options.run_dir)
            return 0
        if options.repeat:
            failures = repeat(folders, shots)
        else:
            failures = compare(folders, shots, options.out)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (len(shots) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
