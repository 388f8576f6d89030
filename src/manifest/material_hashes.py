#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The hashes of a generator's files, to notice a damaged one.

  material_hashes.py write LIST FILE...           record every file's hash
  material_hashes.py check LIST DAMAGED FILE...   touch DAMAGED if any file
                                                  is missing or differs
"""
import hashlib
import os
import sys


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def write(listing, files):
    lines = ["%s  %s\n" % (digest(f), f) for f in files]
    tmp = listing + ".part"
    with open(tmp, "w", encoding="utf-8") as out:
        out.writelines(lines)
        out.flush()
        os.fsync(out.fileno())
    os.replace(tmp, listing)
    return 0


def differing(listing, files):
    recorded = {}
    try:
        with open(listing, encoding="utf-8") as f:
            for line in f:
                value, _, path = line.rstrip("\n").partition("  ")
                recorded[path] = value
    except OSError:
        print("%s: no hashes yet; generating" % listing)
        return list(files)
    bad = []
    for f in files:
        try:
            if recorded.get(f) != digest(f):
                bad.append(f)
        except OSError:
            bad.append(f)
    return bad


def check(listing, damaged, files):
    bad = differing(listing, files)
    if bad or not os.path.exists(damaged):
        for f in bad:
            print("%s: missing or not as generated; making it again" % f)
        with open(damaged, "w", encoding="utf-8") as out:
            out.write("\n".join(bad) + "\n")
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "write":
        return write(argv[2], argv[3:])
    if len(argv) >= 4 and argv[1] == "check":
        return check(argv[2], argv[3], argv[4:])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
