#!/usr/bin/env python3
"""Rewrites the Japanese in C++ string and character literals as Shift-JIS
(CP932) byte escapes, in place, so that a compiler without a Shift-JIS
execution character set (clang) builds the same bytes that g++ makes with
-fexec-charset=CP932. Comments and code outside literals are left alone.

    escape_literals.py FILE...
"""
import sys


def escape(ch):
    return "".join(f"\\x{b:02X}" for b in ch.encode("cp932"))


def convert(text):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(text[i:end])
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(text[i:end])
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            if c == '"' and i > 0 and text[i - 1] == "R":
                raise SystemExit("raw string literals are not handled")
            out.append(c)
            i += 1
            after_escape = False
            while i < n and text[i] != c:
                ch = text[i]
                if ch == "\\":
                    out.append(text[i:i + 2])
                    i += 2
                    after_escape = False
                    continue
                if ord(ch) > 0x7F:
                    out.append(escape(ch))
                    after_escape = True
                else:
                    # A hex digit right after \xHH would join the escape.
                    if (c == '"' and after_escape and
                            ch in "0123456789abcdefABCDEF"):
                        out.append(c + c)
                    out.append(ch)
                    after_escape = False
                i += 1
            out.append(c)
            i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        converted = convert(text)
        if converted != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(converted)


if __name__ == "__main__":
    main(sys.argv[1:])
