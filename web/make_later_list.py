#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the page's list of the Material it fetches after the start:

    make_later_list.py MATERIAL_TABLE SITE_DIR [TITLE_TUNE]

SITE_DIR/later.json names every file of the table found under
SITE_DIR/Material, in the table's order (the order the game loads them)
with its size; the page fetches them in that order unless the game asks
for one first. TITLE_TUNE (the name the game plays the title's tune by)
is marked "title": the title waits for it, so the page asks for it
beside the game's own files rather than after they have started. Sound effects (only the letters' voices come later, which
only --speak plays) are marked "asked": the page fetches them only when
the game asks for them, and the service worker does not keep them."""
import json
import os
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: make_later_list.py MATERIAL_TABLE SITE_DIR [TITLE_TUNE]")
    table, site = sys.argv[1:3]
    # The game names its files from its own folder: ./Material/...
    title = sys.argv[3].lstrip("./") if len(sys.argv) == 4 else None
    files = []
    with open(table, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            name = "Material/" + line.split()[0]
            path = os.path.join(site, name)
            if os.path.isfile(path):
                file = {"name": name, "bytes": os.path.getsize(path)}
                if name.endswith(".wav"):
                    file["asked"] = True
                if name == title:
                    file["title"] = True
                files.append(file)
    if title and not any(file.get("title") for file in files):
        sys.exit(f"the title's tune {title} is not among the files that come later")
    found = sum(len(names) for _, _, names in os.walk(os.path.join(site, "Material")))
    if found != len(files):
        sys.exit(f"{site}/Material holds {found} files, the table names {len(files)} of them")
    temporary = os.path.join(site, "later.json.tmp")
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(files, f, indent=1)
        f.write("\n")
    os.replace(temporary, os.path.join(site, "later.json"))


if __name__ == "__main__":
    main()
