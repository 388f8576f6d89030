#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The heatmaps' colour steps stay apart for every player: a capture of the
records screen (headless, a history of attempts) is read back, the legend's
swatches under the heatmap are taken from it, and each neighbouring pair of
steps must stay at least MIN_DISTANCE apart (CIE76) as seen with normal
vision and simulated protanopia, deuteranopia and tritanopia. The keys of
the heatmap must be drawn in those same steps.

Usage: colour_vision_test.py PATH-TO-SORVELIN   (run beside Material/)
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "golden"))
import pngio  # noqa: E402
import colour_vision as cv  # noqa: E402

# "Clearly different at a glance"; the steps' closest pair is about 15.
MIN_DISTANCE = 10.0
# Where the records screen puts its heatmap and the legend's swatches in it
# (letter_heatmap.h: HEAT_LEGEND_*).
HEATMAP_X, HEATMAP_Y = (640 - 388) // 2, 330
LEGEND_Y, LEGEND_HEIGHT, LEGEND_X, LEGEND_PITCH, SWATCH = 98, 14, 4, 64, 18
STEPS = 6


def pixel(rgb, x, y):
    i = (y * 640 + x) * 3
    return tuple(rgb[i:i + 3])


def main():
    game = sys.argv[1]
    failures = []
    golden = os.path.join(HERE, "..", "golden")
    with tempfile.TemporaryDirectory() as scratch:
        history = os.path.join(scratch, "history.jsonl")
        with open(os.path.join(golden, "history.jsonl"), "rb") as f:
            data = f.read()
        with open(history, "wb") as f:
            f.write(data)
        subprocess.run([game, "--headless", "--seed", "1", "--frames", "41",
                        "--keys", os.path.join(golden, "records.keys"),
                        "--history", history, "--capture", scratch,
                        "--capture-frames", "40"], check=True)
        width, height, rgb = pngio.read_rgb(
            os.path.join(scratch, "frame-000040.png"))
    assert (width, height) == (640, 480)

    steps = []
    for i in range(STEPS):
        x = HEATMAP_X + LEGEND_X + i * LEGEND_PITCH + SWATCH // 2
        y = HEATMAP_Y + LEGEND_Y + LEGEND_HEIGHT // 2
        steps.append(pixel(rgb, x, y))
    if len(set(steps)) != STEPS:
        failures.append("the legend has %d different swatches, not %d: %s" %
                        (len(set(steps)), STEPS, steps))

    for kind in cv.MATRICES:
        seen = [cv.simulate(c, kind) for c in steps]
        for i in range(STEPS - 1):
            d = cv.distance(seen[i], seen[i + 1])
            if d < MIN_DISTANCE:
                failures.append("%s: steps %d and %d are only %.1f apart "
                                "(%s, %s)" % (kind, i, i + 1, d, steps[i],
                                              steps[i + 1]))

    # The simulation is no mirror: orange and olive yellow, which the first
    # heatmap used for neighbouring steps, run together for deuteranopes.
    if cv.distance(cv.simulate((176, 92, 24), "deuteranopia"),
                   cv.simulate((140, 128, 24), "deuteranopia")) >= \
            MIN_DISTANCE:
        failures.append("the deuteranopia simulation does not merge orange "
                        "and olive")

    # The keys above the legend are tinted in those steps.
    used = set()
    for y in range(HEATMAP_Y, HEATMAP_Y + 96):
        for x in range(HEATMAP_X, HEATMAP_X + 388):
            c = pixel(rgb, x, y)
            if c in steps:
                used.add(c)
    if len(used) < 2:
        failures.append("the heatmap's keys use %d of the steps" % len(used))

    for failure in failures:
        print("FAILED:", failure)
    print("ok" if not failures else "%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
