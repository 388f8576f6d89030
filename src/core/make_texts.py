#!/usr/bin/env python3
"""Turns the text catalogue (UTF-8, "ID<TAB>text" lines) into a C++ header
of Shift-JIS (CP932) byte literals, so no compiler has to know the game's
character set.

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
            if line.count("\t") != 1:
                sys.exit(f"{path}:{number}: expected ID<TAB>text")
            ident, text = line.split("\t")
            if not ident.isidentifier() or not ident.isupper():
                sys.exit(f"{path}:{number}: {ident!r} is not an UPPER_CASE id")
            if ident in seen:
                sys.exit(f"{path}:{number}: {ident} is listed twice")
            seen.add(ident)
            try:
                data = text.encode("cp932")
            except UnicodeEncodeError as e:
                sys.exit(f"{path}:{number}: not in Shift-JIS: {e}")
            entries.append((ident, text, data))
    return entries


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_texts.py CATALOGUE HEADER")
    catalogue, header = sys.argv[1:]
    entries = read_catalogue(catalogue)
    lines = [
        "// Made by src/core/make_texts.py from src/core/texts.txt: edit that.",
        "#pragma once",
        "",
        "enum TextId {",
    ]
    lines += [f"  TEXT_{ident}," for ident, _, _ in entries]
    lines += ["  TEXT_COUNT", "};", ""]
    lines += ["struct TextBytes {", "  const char* Bytes;", "  int Length;",
              "};", ""]
    lines.append("inline constexpr TextBytes kJapaneseTexts[TEXT_COUNT] = {")
    for ident, text, data in entries:
        lines.append(f"    // {text}")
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
