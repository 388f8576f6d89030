#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the page's texts, in both languages, from the game's text
catalogue into a script the page loads first:

    make_page_texts.py CATALOGUE OUTPUT.js [MANIFEST.webmanifest]

The page takes the ids it names (its own PAGE_* texts and the start-up
question the game would otherwise ask in a box), so the page and the game
never say the same thing in two wordings. With a third name it also writes
the web app manifest, which names the game as its title does. Each file
is written whole or not at all."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "src", "core"))
from make_texts import read_catalogue  # noqa: E402

# Texts of the game's the page shows as well: the start-up question and the
# words the screen reader hears at a stage's end.
SHARED = ("WINDOW_TITLE", "ASK_FULLSCREEN", "ASK_FULLSCREEN_CAPTION",
          "ANSWER_YES", "ANSWER_NO", "STAGE_CLEAR", "GAME_OVER",
          "ENDING_END", "RESULTS_SUMMARY_FORMAT")


def write_whole(path, body):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(body)
    os.replace(temporary, path)


def manifest(texts):
    name = texts["ja"]["WINDOW_TITLE"]
    icons = [{"src": f"icon-{size}.png", "sizes": f"{size}x{size}",
              "type": "image/png"} for size in (48, 64, 128, 256)]
    return json.dumps({
        "name": name, "short_name": name.split(" ")[0], "lang": "ja",
        "start_url": "./", "scope": "./", "display": "fullscreen",
        "orientation": "landscape", "background_color": "#000000",
        "theme_color": "#000000", "icons": icons,
    }, ensure_ascii=False, indent=1) + "\n"


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: make_page_texts.py CATALOGUE OUTPUT.js "
                 "[MANIFEST.webmanifest]")
    catalogue, output = sys.argv[1:3]
    texts = {"ja": {}, "en": {}}
    for ident, japanese, _, english, _ in read_catalogue(catalogue):
        if not ident.startswith("PAGE_") and ident not in SHARED:
            continue
        if japanese.count("%") != english.count("%"):
            sys.exit(f"{catalogue}: {ident} takes other values in English")
        texts["ja"][ident] = japanese
        texts["en"][ident] = english
    missing = [i for i in SHARED if i not in texts["ja"]]
    if missing:
        sys.exit(f"{catalogue}: the page needs {', '.join(missing)}")
    body = ("// SPDX-License-Identifier: GPL-3.0-or-later\n"
            "// Made by web/make_page_texts.py from src/core/texts.txt: "
            "edit that.\n"
            "window.sorvelinTexts = " +
            json.dumps(texts, ensure_ascii=False, indent=1, sort_keys=True) +
            ";\n")
    write_whole(output, body)
    if len(sys.argv) == 4:
        write_whole(sys.argv[3], manifest(texts))


if __name__ == "__main__":
    main()
