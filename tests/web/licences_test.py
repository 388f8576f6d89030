#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the site passes on may be passed on: the cut fonts carry names of
their own (as fc-scan reads them) with their licence records and the IPA
Font License beside them, and THIRD-PARTY.txt credits every library built
into the page, at the version built, linked from the page.
Usage: licences_test.py BUILD_WEB (the folder scripts/web.sh fills)."""
import os
import re
import subprocess
import sys

web = sys.argv[1]
site = os.path.join(web, "site")
fonts = os.path.join(web, "fonts")
licences = os.path.join(web, "prefix", "share", "licences")
failures = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        if detail:
            print(str(detail).rstrip())
        failures.append(what)


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


data = read(os.path.join(site, "sorvelin.data"), "rb")
ipa = "IPA_Font_License_Agreement_v1.0.txt"
for kind in ("Mincho", "Gothic"):
    path = os.path.join(fonts, "sorvelin-%s-subset.ttf" % kind.lower())
    scan = subprocess.run(
        ["fc-scan", "--format", "%{family}|%{fullname}|%{postscriptname}\n",
         path], capture_output=True, text=True)
    family = "Sorvelin %s Subset" % kind
    check("fc-scan names the cut %s %r" % (kind, family),
          scan.stdout.strip() == "%s|%s|%s" % (family, family,
                                              family.replace(" ", "")),
          scan.stdout + scan.stderr)
    check("and nowhere IPA", "IPA" not in scan.stdout, scan.stdout)
    font = read(path, "rb")
    check("the data package carries that very font", font in data)
    # The licence URL record, in the Windows names (UTF-16BE).
    check("with its licence records",
          "ipa_font_license".encode("utf-16-be") in font)
licence = read(os.path.join(site, ipa))
check("the site has the IPA Font License",
      "IPA Font License Agreement v1.0" in licence and len(licence) > 5000)
check("and the data package has it beside the fonts",
      licence.encode("utf-8") in data)

third = read(os.path.join(site, "THIRD-PARTY.txt"))
built = sorted(f[:-len(".version")] for f in os.listdir(licences)
               if f.endswith(".version"))
check("every library was built with its copyright file", len(built) >= 9,
      built)
for source in built:
    version = read(os.path.join(licences, source + ".version")).strip()
    title = "(Debian source package %s)" % source
    line = next((l for l in third.splitlines() if l.endswith(title)), "")
    check("THIRD-PARTY.txt credits %s at the version built, %s"
          % (source, version), (" %s " % version) in line, line)
    copyright = read(os.path.join(licences, source + ".copyright"))
    check("with its Debian copyright file", copyright.strip() in third)
for needed in ("Portions of this software are copyright (C)",
               "The FreeType\nProject (www.freetype.org)",
               "based in part on the work of the Independent JPEG\nGroup",
               "system/lib/libc/musl", "system/lib/libcxx/",
               "src/codecs/dr_libs/*", "Emscripten", "IPAMincho",
               "IPAGothic"):
    check("THIRD-PARTY.txt has %r" % needed, needed in third)

page = read(os.path.join(site, "index.html"))
check("the page links THIRD-PARTY.txt as \"Licences\"",
      re.search(r'<a href="THIRD-PARTY.txt">Licences</a>', page) is not None)
check("and the game's copyright, which the site holds",
      'href="copyright"' in page and
      os.path.isfile(os.path.join(site, "copyright")))

if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
