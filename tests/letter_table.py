# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's letter table, read from the header the game is built from, so
a script never writes the letters or the stages' runs of them again.

LETTERS: the 26 labels on a US keyboard, in the table's order.
STAGES: per stage, the table indices it trains (a range).
"""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                      "core", "letters.h")


def _initialiser(text, name):
    """The text between the braces that start `name`'s initialiser."""
    found = re.search(r"\b%s\[\d+\]\s*=\s*\{" % name, text)
    if found is None:
        raise ValueError("%s: no table %s" % (HEADER, name))
    depth, start = 1, found.end()
    for at in range(start, len(text)):
        if text[at] == "{":
            depth += 1
        elif text[at] == "}":
            depth -= 1
            if depth == 0:
                return text[start:at]
    raise ValueError("%s: %s never closes" % (HEADER, name))


def _read():
    with open(HEADER) as f:
        text = f.read()
    labels = re.findall(r'\{\s*"([A-Z])"\s*,\s*(?:0x[0-9A-Fa-f]+|\d+)\s*\}',
                        _initialiser(text, "UsLetters"))
    stages = re.findall(r"\{\s*(\d+)\s*,\s*(\d+)\s*\}",
                        _initialiser(text, "StageLetters"))
    if len(labels) != 26 or len(set(labels)) != 26:
        raise ValueError("%s: UsLetters is not 26 letters" % HEADER)
    if not stages:
        raise ValueError("%s: StageLetters lists no stage" % HEADER)
    return ("".join(labels),
            [range(int(first), int(last) + 1) for first, last in stages])


LETTERS, STAGES = _read()
