#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the text catalogue (UTF-8, "ID<TAB>Japanese<TAB>English" lines)
into a C++ header of Shift-JIS (CP932) byte literals, one table a language,
so no compiler has to know the game's character set. A line without both
languages stops the build: no text may be missing from either.

    make_texts.py CATALOGUE HEADER

The header is written whole or not at all."""
import os
import sys


def literal(data):
    out = []
    for byte in data:
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)  # octal: never runs into what follows
    return '"' + "".join(out) + '"'


def read_catalogue(path):
    entries = []
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.count("\t") != 2:
                sys.exit(f"{path}:{number}: expected ID<TAB>Japanese<TAB>"
                         "English")
            ident, text, english = line.split("\t")
            if not text or not english:
                sys.exit(f"{path}:{number}: {ident} lacks a language")
            if not ident.isidentifier() or not ident.isupper():
                sys.exit(f"{path}:{number}: {ident!r} is not an UPPER_CASE id")
            if ident in seen:
                sys.exit(f"{path}:{number}: {ident} is listed twice")
            seen.add(ident)
            try:
                data = text.encode("cp932")
                english_data = english.encode("cp932")
            except UnicodeEncodeError as e:
                sys.exit(f"{path}:{number}: not in Shift-JIS: {e}")
            entries.append((ident, text, data, english, english_data))
    return entries


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_texts.py CATALOGUE HEADER")
    catalogue, header = sys.argv[1:]
    # The web page's texts are the page's alone (web/make_page_texts.py).
    entries = [e for e in read_catalogue(catalogue)
               if not e[0].startswith("PAGE_")]
    lines = [
        "// Made by src/core/make_texts.py from src/core/texts.txt: edit that.",
        "#pragma once",
        "",
        "enum TextId {",
    ]
    lines += [f"  TEXT_{entry[0]}," for entry in entries]
    lines += ["  TEXT_COUNT", "};", ""]
    lines += ["struct TextBytes {", "  const char* Bytes;", "  int Length;",
              "};", ""]
    for table, text_at, data_at in (("kJapaneseTexts", 1, 2),
                                    ("kEnglishTexts", 3, 4)):
        lines.append(f"inline constexpr TextBytes {table}[TEXT_COUNT] = {{")
        for entry in entries:
            data = entry[data_at]
            lines.append(f"    // {entry[text_at]}")
            lines.append(f"    {{{literal(data)}, {len(data)}}},")
        lines += ["};", ""]
    temporary = header + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, header)


if __name__ == "__main__":
    main()
