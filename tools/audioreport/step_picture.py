#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the music at one scene change of recorded game runs as a small
waveform picture: one row per run (e.g. before and after a change to the
sound), 120 ms around the moment the next tune begins, the left side only.

  step_picture.py OUT.png CHANGE LABEL:RUN_DIR [LABEL:RUN_DIR ...]

RUN_DIR is an audio-report.sh --out folder (music.raw and music.sound);
CHANGE counts the tune starts from 0 (the first, from silence). Written with Python alone."""
import array
import math
import struct
import sys
import zlib

RATE = 44100
WIDTH, ROW = 640, 150
SPAN = 0.120  # seconds shown: 80 ms before the next tune begins, 40 after
WINDOW = 44  # samples each side of the join where the step is measured


def begins(log):
    out = []
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] == "music-in":
                out.append(int(parts[1]))
    return sorted(out)


def samples(raw, start, count):
    with open(raw, "rb") as f:
        f.seek(start * 8)
        data = array.array("f", f.read(count * 8))
    return [data[i] for i in range(0, len(data), 2)]


# A tiny 3x5 font for the labels: digits, letters used, and a few marks.
FONT = {
    "a": "010101111101101", "b": "110101110101110", "c": "011100100100011",
    "d": "110101101101110", "e": "111100110100111", "f": "111100110100100",
    "g": "011100101101011", "h": "101101111101101", "i": "111010010010111",
    "j": "001001001101010", "k": "101101110101101", "x": "101101010101101", "l": "100100100100111", "m": "101111111101101",
    "n": "110101101101101", "o": "010101101101010", "p": "110101110100100",
    "r": "110101110101101", "s": "011100010001110", "t": "111010010010010",
    "u": "101101101101111", "w": "101101111111101", "y": "101101010010010",
    "0": "111101101101111", "1": "010110010010111", "2": "110001010100111",
    "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100110101010", "7": "111001010010010", "8": "010101010101010",
    "9": "010101011001110", " ": "000000000000000", "-": "000000111000000",
    ".": "000000000000010", ":": "000010000010000", "(": "010100100100010",
    ")": "010001001001010", ",": "000000000010100",
}


def main():
    out, change = sys.argv[1], int(sys.argv[2])
    rows = [a.split(":", 1) for a in sys.argv[3:]]
    height = ROW * len(rows)
    pix = bytearray([16, 16, 24] * WIDTH * height)

    def dot(x, y, rgb):
        if 0 <= x < WIDTH and 0 <= y < height:
            pix[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3] = bytes(rgb)

    def text(x, y, s, rgb):
        for ch in s.lower():
            glyph = FONT.get(ch, FONT[" "])
            for i, bit in enumerate(glyph):
                if bit == "1":
                    for dx in range(2):
                        for dy in range(2):
                            dot(x + (i % 3) * 2 + dx, y + (i // 3) * 2 + dy, rgb)
            x += 8

    for r, (label, run) in enumerate(rows):
        top = r * ROW
        # The game's limiter delays its output by 128 frames.
        at = begins(run + "/music.sound")[change] + 128
        before = int(0.080 * RATE)
        x = samples(run + "/music.raw", at - before, int(SPAN * RATE))
        mid = top + ROW // 2 + 8
        scale = (ROW - 40) / 2
        for px in range(WIDTH):
            dot(px, mid, (60, 60, 80))
        junction = before * WIDTH // len(x)
        for y in range(top + 18, top + ROW - 4):
            dot(junction, y, (200, 80, 80))
        step = 0.0
        for i in range(1, len(x)):
            if abs(i - before) <= WINDOW:
                step = max(step, abs(x[i] - x[i - 1]))
        prev = None
        for i, v in enumerate(x):
            px = i * WIDTH // len(x)
            py = int(mid - max(-1.0, min(1.0, v)) * scale * 2)
            if prev is not None:
                lo, hi = sorted((prev, py))
                for y in range(lo, hi + 1):
                    dot(px, y, (120, 220, 140))
            prev = py
        db = 20 * math.log10(step) if step > 0 else -200
        text(6, top + 4, "%s: change %d, largest step at the join %.1f dbfs"
             % (label, change, db), (230, 230, 230))
        text(WIDTH - 150, top + ROW - 14, "120 ms, music x2", (150, 150, 150))
    raw = b"".join(b"\0" + bytes(pix[y * WIDTH * 3:(y + 1) * WIDTH * 3])
                   for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(
            ">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(
        b"IHDR", struct.pack(">IIBBBBB", WIDTH, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
