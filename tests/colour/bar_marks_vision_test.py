#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The bars read without telling their colours apart: frames of the march,
the boss fight and the GAME OVER panel are captured headless with
--bar-marks and seen through simulated deuteranopia and protanopia. Along
the middle row of every bar, wherever two of the bars' colours meet (a
fill and the empty part behind it), they must stand at least MIN_DISTANCE
apart (CIE76) as such a player sees them: the fill's end is marked by
something darker rather than by a change of hue. The life bar's points are
written beside it. The same frames without the marks must fail the check
(the gauge's green on orange runs together for deuteranopes), or the check
would prove nothing.

Usage: bar_marks_vision_test.py PATH-TO-SORVELIN   (run beside Material/)
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "golden"))
import pngio  # noqa: E402
import colour_vision as cv  # noqa: E402

# Told apart at a glance, as the gauge's number on its bar is.
MIN_DISTANCE = 40.0
KINDS = ("deuteranopia", "protanopia")
# The bars' colours (core/palette.cpp): orange behind, yellow, green and
# blue fills.
BAR_COLOURS = {(255, 55, 0), (255, 255, 55), (55, 255, 55), (55, 55, 255)}

# (run, frame, what the frame shows, bars as (name, left, right, row)).
# The fight's bars stand by the boss, at x 400 in these frames.
LIFE = ("life", 64, 164, 261)
MARCH_GAUGE = ("gauge", 270, 370, 262)
FIGHT_BARS = [("boss life", 400, 500, 256), ("window", 290, 390, 282),
              ("gauge", 290, 390, 262)]
RUNS = {
    "play": ["--autoplay", "--seed", "1"],
    "lose": ["--autoplay", "--autoplay-lose", "--seed", "1"],
}
# The frames' states were read from --dump-state at --frames FRAME+1.
FRAMES = [
    ("play", 2000, "the first march, gauge 50", [LIFE, MARCH_GAUGE]),
    ("play", 6830, "the first boss's window", [LIFE] + FIGHT_BARS),
    ("lose", 7300, "the fight, life 900", [LIFE] + FIGHT_BARS),
    ("lose", 9000, "the fight, life 500", [LIFE] + FIGHT_BARS),
    ("lose", 11098, "GAME OVER under the panel, life 0", [LIFE]),
]


def capture(game, run, frames, marks, scratch):
    out = os.path.join(scratch, "%s-%s" % (run, "marks" if marks else "plain"))
    os.makedirs(out)
    last = max(frames)
    subprocess.run([game, "--headless", "--frames", str(last + 1),
                    "--capture", out, "--capture-frames",
                    ",".join(str(f) for f in frames)] + RUNS[run] +
                   (["--bar-marks"] if marks else []),
                   check=True, stdout=subprocess.DEVNULL)
    pictures = {}
    for f in frames:
        width, height, rgb = pngio.read_rgb(
            os.path.join(out, "frame-%06d.png" % f))
        assert (width, height) == (640, 480)
        pictures[f] = rgb
    return pictures


def pixel(rgb, x, y):
    i = (y * 640 + x) * 3
    return tuple(rgb[i:i + 3])


def close_meetings(rgb, bar):
    """Where two of the bars' colours meet on the bar's row too close to
    tell apart, as (kind, x, colour, colour, distance)."""
    _, left, right, row = bar
    found = []
    for x in range(max(left - 3, 0), min(right + 3, 639)):
        a, b = pixel(rgb, x, row), pixel(rgb, x + 1, row)
        if a == b or a not in BAR_COLOURS or b not in BAR_COLOURS:
            continue
        for kind in KINDS:
            d = cv.distance(cv.simulate(a, kind), cv.simulate(b, kind))
            if d < MIN_DISTANCE:
                found.append((kind, x, a, b, d))
    return found


def white_pixels(rgb, x1, x2, y1, y2):
    return sum(pixel(rgb, x, y) == (255, 255, 255)
               for y in range(y1, y2) for x in range(x1, x2))


def main():
    game = sys.argv[1]
    failures = []
    plain_meetings = 0
    with tempfile.TemporaryDirectory() as scratch:
        shots = {}
        for run in RUNS:
            frames = [f for r, f, _, _ in FRAMES if r == run]
            for marks in (True, False):
                shots[run, marks] = capture(game, run, frames, marks, scratch)
    for run, frame, what, bars in FRAMES:
        marked = shots[run, True][frame]
        plain = shots[run, False][frame]
        for bar in bars:
            for kind, x, a, b, d in close_meetings(marked, bar):
                failures.append("%s (frame %d), %s bar at x %d: %s meets %s, "
                                "only %.1f apart for %s" %
                                (what, frame, bar[0], x, a, b, d, kind))
            plain_meetings += len(close_meetings(plain, bar))
        # The life bar's points, right-aligned left of it in white.
        if white_pixels(marked, 20, 61, 253, 270) < \
                white_pixels(plain, 20, 61, 253, 270) + 10:
            failures.append("%s (frame %d): no points beside the life bar" %
                            (what, frame))
    if plain_meetings == 0:
        failures.append("the frames without marks pass too: the check sees "
                        "nothing")
    for failure in failures:
        print("FAILED:", failure)
    print("ok (%d places where unmarked bars run together)" % plain_meetings
          if not failures else "%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
