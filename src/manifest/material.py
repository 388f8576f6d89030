#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Material manifest (material.txt beside this file), for scripts.

As a program it writes the C++ table the game and the generators compile:
  material.py header OUT.h
"""
import collections
import os
import sys

MANIFEST = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "material.txt")

File = collections.namedtuple(
    "File", "path format cell_w cell_h cells across down key mirrored voices "
    "handle")
FORMATS = ("jpeg", "png", "png-alpha", "bmp", "wav", "mp3")
PICTURES = ("jpeg", "png", "png-alpha", "bmp")


def _number(text, where):
    if text == "-":
        return 0
    if not text.isdigit():
        raise ValueError("%s: %r is not a number" % (where, text))
    return int(text)


def read(path=MANIFEST):
    """Every line of the manifest, in order; a malformed line raises."""
    files = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            where = "%s:%d" % (path, n)
            if len(line) != len(File._fields):
                raise ValueError("%s: %d columns, not %d" %
                                 (where, len(line), len(File._fields)))
            name, fmt, w, h, cells, across, down, key, mirrored, voices, \
                handle = line
            if fmt not in FORMATS:
                raise ValueError("%s: unknown format %r" % (where, fmt))
            picture = fmt in PICTURES
            rgb = ()
            if picture:
                rgb = tuple(_number(c, where) for c in key.split(","))
                if len(rgb) != 3 or max(rgb) > 255:
                    raise ValueError("%s: key %r is not r,g,b" % (where, key))
            if mirrored not in ("yes", "no", "-"):
                raise ValueError("%s: mirrored is yes or no" % where)
            entry = File(name, fmt, _number(w, where), _number(h, where),
                         _number(cells, where), _number(across, where),
                         _number(down, where), rgb, mirrored == "yes",
                         _number(voices, where),
                         "" if handle == "-" else handle)
            if picture and not (0 < entry.cells <= entry.across * entry.down
                                and entry.cell_w > 0 and entry.cell_h > 0):
                raise ValueError("%s: cells do not fit the grid" % where)
            if any(f.path == name for f in files):
                raise ValueError("%s: %s listed twice" % (where, name))
            files.append(entry)
    return files


def names(folder, path=MANIFEST):
    """The file names under one folder (Graph, SE or BGM), in order."""
    return [f.path.split("/", 1)[1] for f in read(path)
            if f.path.split("/", 1)[0] == folder]


_CXX_FORMATS = {"jpeg": "kJpeg", "png": "kPng", "png-alpha": "kPngAlpha",
                "bmp": "kBmp", "wav": "kWav", "mp3": "kMp3"}


def header(files):
    out = ["// Made by src/manifest/material.py from material.txt: edit that.",
           "// Included by manifest/material.h.", "#pragma once", "",
           "namespace manifest {", "",
           "inline constexpr MaterialFile kMaterial[] = {"]
    for f in files:
        key = f.key or (0, 0, 0)
        out.append('    {"%s", Format::%s, %d, %d, %d, %d, %d, {%d, %d, %d}, '
                   '%s, %d, "%s"},' %
                   (f.path, _CXX_FORMATS[f.format], f.cell_w, f.cell_h,
                    f.cells, f.across, f.down, key[0], key[1], key[2],
                    "true" if f.mirrored else "false", f.voices, f.handle))
    out += ["};", "", "}  // namespace manifest", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 3 or argv[1] != "header":
        sys.stderr.write("usage: material.py header OUT.h\n")
        return 2
    try:
        text = header(read())
    except ValueError as e:
        sys.stderr.write("material.py: %s\n" % e)
        return 1
    # Whole or not at all, and untouched when unchanged so nothing rebuilds.
    try:
        with open(argv[2], encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    tmp = argv[2] + ".part"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
