#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the service worker of one build of the site:

    make_worker.py SITE_DIR TEMPLATE.js

Its version is a hash of every other file of the site, so any change to the
game, its Material or the page makes browsers replace their kept copy whole;
its list names every file the game needs offline."""
import hashlib
import json
import os
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_worker.py SITE_DIR TEMPLATE.js")
    site, template = sys.argv[1:]
    # What the page fetches only when the game asks for it is not kept.
    asked = set()
    if os.path.isfile(os.path.join(site, "later.json")):
        with open(os.path.join(site, "later.json"), encoding="utf-8") as f:
            asked = {file["name"] for file in json.load(f) if file.get("asked")}
    names = []
    for folder, _, files in os.walk(site):
        for n in files:
            name = os.path.relpath(os.path.join(folder, n), site)
            if (name not in ("index.html", "sw.js") and not n.endswith(".gz")
                    and name not in asked):
                names.append(name)
    names.sort()
    digest = hashlib.sha256()
    for name in ["index.html"] + names:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(template, encoding="utf-8") as f:
        worker = f.read()
    for mark in ("@VERSION@", "@FILES@"):
        if mark not in worker:
            sys.exit(f"{template}: no {mark} to fill in")
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    # The page is kept under its folder's address, which is what visitors
    # load; the worker itself is fetched by the browser, never from a cache.
    worker = worker.replace("@FILES@", json.dumps(["./"] + names))
    temporary = os.path.join(site, "sw.js.tmp")
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(worker)
    os.replace(temporary, os.path.join(site, "sw.js"))


if __name__ == "__main__":
    main()
