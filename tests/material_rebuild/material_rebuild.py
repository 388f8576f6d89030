#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Broken generated files come back from the next build, byte for byte.

Builds the copy targets, then breaks one picture, one sound effect and one
tune of the copy for each kind of damage, builds again, and compares every
file of the copy with the game's Material. All the damage goes into one
build (each generator makes all its files on every run), so each broken file
must be named by the build's check on its own: a kind of damage the check
missed would otherwise be repaired by a run that another file started. A
last build of the intact copy must leave every file alone.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "src", "manifest"))
import material  # noqa: E402


def delete(path):
    os.remove(path)


def truncate(path):
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) // 2)


def flip_keeping_time(path):
    # Same size, same time stamp: only the contents tell.
    st = os.stat(path)
    with open(path, "r+b") as f:
        f.seek(st.st_size // 2)
        byte = f.read(1)
        f.seek(st.st_size // 2)
        f.write(bytes([byte[0] ^ 0x5A]))
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


# One picture, one effect and one tune for each kind of damage.
CASES = [
    ("deleted", delete, ["Graph/enemy03.bmp", "SE/voice014.wav",
                         "BGM/maoudamashii-neorock09.mp3"]),
    ("truncated", truncate, ["Graph/face.png", "SE/tm2_slash000.wav",
                             "BGM/maoudamashii-piano05.mp3"]),
    ("changed in place", flip_keeping_time,
     ["Graph/ready.png", "SE/tm2_switch000.wav",
      "BGM/maoudamashii-neorock12.mp3"]),
]


def build(o):
    """Builds the targets; returns what the build said."""
    result = subprocess.run(["cmake", "--build", o.build, "--target"] +
                            o.targets, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout)
        sys.exit("FAILED: the build of %s failed" % " ".join(o.targets))
    return result.stdout


def named_again(said, copy, name):
    """Whether the build's check named the file as one to make again."""
    path = os.path.join(copy, name)
    return any(path in line and "making it again" in line
               for line in said.splitlines())


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def differences(o, files):
    return [f for f in files
            if read(os.path.join(o.copy, f)) != read(os.path.join(o.material,
                                                                  f))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--copy", required=True)
    parser.add_argument("--material", required=True)
    parser.add_argument("--targets", nargs="+", required=True)
    o = parser.parse_args()
    files = [f.path for f in material.read()]
    failures = 0

    build(o)
    bad = differences(o, files)
    if bad:
        sys.exit("FAILED: the copy differs from the game's Material: %s" % bad)

    for kind, damage, broken in CASES:
        for f in broken:
            damage(os.path.join(o.copy, f))
    said = build(o)
    for kind, damage, broken in CASES:
        unseen = [f for f in broken if not named_again(said, o.copy, f)]
        bad = differences(o, broken)
        print("%s %s: %s" % ("FAILED" if unseen or bad else "ok", kind,
                             "not noticed: %s" % unseen if unseen else
                             "not as before: %s" % bad if bad else
                             "noticed and made again, byte for byte"))
        failures += bool(unseen or bad)
    bad = differences(o, files)
    if bad:
        print("FAILED: after the repair the copy differs: %s" % bad)
        failures += 1

    stamps = {f: os.stat(os.path.join(o.copy, f)).st_mtime_ns for f in files}
    build(o)
    touched = [f for f in files
               if os.stat(os.path.join(o.copy, f)).st_mtime_ns != stamps[f]]
    print("%s intact: %s" % ("FAILED" if touched else "ok",
                             "written again: %s" % touched if touched else
                             "left alone"))
    failures += bool(touched)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
