#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Cuts one of Debian's IPA fonts down to the characters the game draws, for
the web build: web-fonts.py FULL.ttf CHARS.txt OUT.ttf "New Family".

The IPA Font License lets a derived font (a subset is one) be passed on
only under a name that is not the original's and with the licence: the cut
font gets the new family name in every language and keeps every other name
record (copyright, trademark, licence text and URL)."""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Family, unique, full and PostScript names, and the typographic and WWS
# families: every record that names the font.
NAMING = (1, 3, 4, 6, 16, 18, 21)
LICENCE = (0, 13, 14)


def cut(full, chars, out, family):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    font = TTFont(full)
    kept = {(r.nameID, r.platformID, r.langID): r.toUnicode()
            for r in font["name"].names if r.nameID in LICENCE}
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=open(chars, encoding="utf-8").read())
    subsetter.subset(font)
    version = font["name"].getDebugName(5) or ""
    postscript = family.replace(" ", "")
    for record in font["name"].names:
        if record.nameID in (1, 4, 16, 18, 21):
            record.string = family
        elif record.nameID == 3:
            record.string = "%s; %s" % (family, version)
        elif record.nameID == 6:
            record.string = postscript
    font.save(out)
    check(out, family, kept)


def check(path, family, kept):
    names = TTFont(path)["name"].names
    for record in names:
        text = record.toUnicode()
        if record.nameID in NAMING and "IPA" in text:
            sys.exit("%s: name %d still says %r" % (path, record.nameID, text))
    now = {(r.nameID, r.platformID, r.langID): r.toUnicode() for r in names}
    for key, text in kept.items():
        if now.get(key) != text:
            sys.exit("%s: licence record %s was lost" % (path, key))
    if not kept:
        sys.exit("%s: the original has no licence records to keep" % path)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    cut(*sys.argv[1:])
