# SPDX-License-Identifier: GPL-3.0-or-later
"""Waits on the game's mixed output as SDL's disk audio driver writes it.

  audio_level.py FILE size
      the file's size in bytes now: a mark taken just before a key is sent.
  audio_level.py FILE until above|below LEVEL FROM [WITHIN]
      waits until the last WINDOW s of output written after byte FROM are
      above (or below) LEVEL, and prints the level then; exit 1 with the
      last level seen when WITHIN s of output past FROM were written
      without it.
  audio_level.py FILE level FROM SPAN
      waits until SPAN s of output past FROM were written and prints their
      level.
  audio_level.py FILE peak FROM SPAN
      the same, printing the loudest WINDOW s in them instead.

Time is counted in written output, not on the clock: on a loaded machine
the game and its mixer run late, and a test that slept a fixed time would
measure the wrong stretch. The disk driver writes at the pace of a sound
card, so a stalled game still ends the wait; a game that writes nothing at
all for a minute does too (exit 2).
Levels are the root mean square in 16-bit steps of 44100 Hz 32-bit float
stereo.
"""
import array
import math
import os
import sys
import time

RATE = 44100 * 8  # bytes of output per second
WINDOW = 0.5
STALL = 60.0


def level(data):
    samples = array.array("f", data)
    if not samples:
        return 0
    return int(math.sqrt(sum(s * s for s in samples) / len(samples)) * 32768)


def size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def read(path, start, end):
    with open(path, "rb") as f:
        f.seek(start)
        return f.read(end - start)


def wait_for(path, end):
    """Waits until the file holds END bytes; False if it stops growing."""
    last, since = size(path), time.monotonic()
    while True:
        now = size(path)
        if now >= end:
            return True
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since > STALL:
            return False
        time.sleep(0.05)


def whole(n):
    return int(n) // 8 * 8


def main():
    path, what = sys.argv[1], sys.argv[2]
    window = whole(WINDOW * RATE)
    if what == "size":
        print(size(path))
        return 0
    if what == "until":
        above = sys.argv[3] == "above"
        bound, start = int(sys.argv[4]), whole(sys.argv[5])
        within = float(sys.argv[6]) if len(sys.argv) > 6 else 20.0
        end = start + whole(within * RATE)
        seen = 0
        at = start + window
        while at <= end:
            if not wait_for(path, at):
                print(seen)
                return 2
            seen = level(read(path, at - window, at))
            if (seen > bound) if above else (seen < bound):
                print(seen)
                return 0
            if at == end:
                break
            # Again as soon as a tenth of a window more is written (or at
            # the newest output, when the wait fell behind).
            at = min(end, max(at + window // 10 // 8 * 8, whole(size(path))))
        print(seen)
        return 1
    if what in ("level", "peak"):
        start, span = whole(sys.argv[3]), whole(float(sys.argv[4]) * RATE)
        if not wait_for(path, start + span):
            print(0)
            return 2
        data = read(path, start, start + span)
        if what == "level":
            print(level(data))
            return 0
        step = window // 4 // 8 * 8
        best = 0
        for at in range(0, max(1, len(data) - window + 1), step):
            best = max(best, level(data[at:at + window]))
        print(best)
        return 0
    print("unknown request: " + what, file=sys.stderr)
    return 2


sys.exit(main())
