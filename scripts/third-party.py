#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The web build's credits, from Debian's own copyright files.

third-party.py site LICENCES  THIRD-PARTY.txt on stdout: every library the
    page's .wasm and .js are built from, with the version built and its
    Debian source package's copyright file (LICENCES holds NAME.copyright and
    NAME.version for each, as scripts/web-libs.sh leaves them), Emscripten's
    runtime (musl, libc++, libc++abi, compiler-rt, its JavaScript glue) from
    the installed emscripten package, and the two fonts.
third-party.py ipa-licence    the IPA Font License's text on stdout.
third-party.py deb SUBSTVARS  the Debian package's THIRD-PARTY.txt: the
    packages the program links with and draws with, as dpkg-shlibdeps found
    them (SUBSTVARS), each installed with its own copyright file."""
import os
import re
import subprocess
import sys

EMSCRIPTEN = "/usr/share/doc/emscripten/copyright"
IPA_FONTS = ("fonts-ipafont-mincho", "fonts-ipafont-gothic")

# In the order the libraries sit on one another, with what each is.
LIBRARIES = (
    ("zlib", "zlib", "compression, for libpng and FreeType"),
    ("libpng1.6", "libpng", "PNG pictures"),
    ("libjpeg-turbo", "libjpeg-turbo", "JPEG pictures"),
    ("freetype", "FreeType", "font rendering"),
    ("harfbuzz", "HarfBuzz", "text layout"),
    ("libsdl2", "SDL2", "window, keyboard, sound and timing"),
    ("libsdl2-image", "SDL2_image", "loading pictures"),
    ("libsdl2-mixer", "SDL2_mixer",
     "sound and music, with its built-in MP3 decoder (dr_mp3)"),
    ("libsdl2-ttf", "SDL2_ttf", "drawing text"),
)


def paragraphs(path):
    """The DEP-5 file's paragraphs, each as a list of its lines."""
    text = open(path, encoding="utf-8").read()
    return [p.splitlines() for p in re.split(r"\n\s*\n", text.strip()) if p]


def field(paragraph, name):
    """The value of a field and its continuation lines, as one string."""
    out, inside = [], False
    for line in paragraph:
        if line.startswith(name + ":"):
            inside = True
            out.append(line[len(name) + 1:].strip())
        elif inside and line.startswith((" ", "\t")):
            out.append(line.strip())
        elif inside:
            break
    return "\n".join(out) if inside else None


def licence_names(expression):
    return set(re.split(r"\s+(?:or|and)\s+|,\s*", expression.split("\n")[0]
                        .replace("with", " and ").strip()))


def emscripten_runtime():
    """The paragraphs of Emscripten's copyright that cover what is linked
    into the page: its JavaScript runtime (Files: *) and system/lib, with
    the licences they name."""
    paras = paragraphs(EMSCRIPTEN)
    keep, wanted = [], set()
    for p in paras[1:]:
        files = field(p, "Files")
        if files is None:
            continue
        patterns = files.split()
        if "*" in patterns or any(f.startswith("system/lib/")
                                  for f in patterns):
            keep.append(p)
            wanted |= licence_names(field(p, "License") or "")
    for p in paras[1:]:
        if field(p, "Files") is None and field(p, "License") is not None:
            name = field(p, "License").split("\n")[0].strip()
            if name in wanted:
                keep.append(p)
    return "\n\n".join("\n".join(p) for p in keep)


def installed_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                          capture_output=True, text=True,
                          check=True).stdout.strip()


def ipa_licence():
    """The IPA-1 licence paragraph of the font packages' copyright file,
    as plain text."""
    for p in paragraphs("/usr/share/doc/%s/copyright" % IPA_FONTS[0]):
        if field(p, "Files") is None and (field(p, "License") or "") \
                .startswith("IPA-1"):
            body = [l[1:] for l in p[1:]]
            return "\n".join("" if l == "." else l for l in body) + "\n"
    sys.exit("no IPA-1 licence in the copyright file of " + IPA_FONTS[0])


def freetype_year(path):
    """The last year of FreeType's own copyright (its Files: * paragraph),
    as its licence asks the credit to name."""
    for p in paragraphs(path):
        if (field(p, "Files") or "").split() == ["*"]:
            years = re.findall(r"\b(?:19|20)\d\d\b", field(p, "Copyright"))
            return max(int(y) for y in years)
    sys.exit("no Files: * paragraph in " + path)


def site(licences):
    sections, contents = [], []
    for source, name, what in LIBRARIES:
        base = os.path.join(licences, source)
        try:
            version = open(base + ".version").read().strip()
            text = open(base + ".copyright", encoding="utf-8").read()
        except OSError as error:
            sys.exit("%s was not built for the web: %s" % (name, error))
        contents.append("  %-14s %-24s %s" % (name, version, what))
        sections.append((name, "%s %s (Debian source package %s)"
                         % (name, version, source), text))
        if source == "freetype":
            year = freetype_year(base + ".copyright")
    version = installed_version("emscripten")
    contents.append("  %-14s %-24s %s" % ("Emscripten", version,
                                           "C and C++ runtime (musl, libc++, "
                                           "libc++abi, compiler-rt) and the "
                                           "JavaScript glue"))
    sections.append(("Emscripten", "Emscripten %s (Debian package emscripten,"
                     " the parts linked into the page)" % version,
                     emscripten_runtime() + "\n"))
    for package in IPA_FONTS:
        family = "Mincho" if "mincho" in package else "Gothic"
        version = installed_version(package)
        contents.append("  %-14s %-24s %s" % (
            "IPA" + family, version, "cut down and renamed \"Sorvelin %s "
            "Subset\"" % family))
        sections.append(("IPA" + family, "IPA%s %s (Debian package %s)"
                         % (family, version, package),
                         open("/usr/share/doc/%s/copyright" % package,
                              encoding="utf-8").read()))
    out = ["SorvelinIII in the browser: the other software it is made of",
           "",
           "The game itself is free software under the GNU GPL, version 3 or",
           "later (see copyright beside this file). Its sorvelin.wasm and",
           "sorvelin.js also hold the libraries below, built for the web from",
           "Debian's source packages at the versions shown; sorvelin.data",
           "carries two fonts cut down from Debian's IPA fonts and renamed, as",
           "the IPA Font License asks of a derived font, with that licence",
           "beside them (IPA_Font_License_Agreement_v1.0.txt). Each section",
           "below is the Debian copyright file of what it names.",
           "",
           "Portions of this software are copyright (C) %d The FreeType" % year,
           "Project (www.freetype.org). All rights reserved.",
           "",
           "This software is based in part on the work of the Independent JPEG",
           "Group.",
           "",
           "Contents:"] + contents
    for name, title, text in sections:
        out += ["", "=" * 76, title, "=" * 76, "", text.rstrip("\n")]
    return "\n".join(out) + "\n"


def deb(substvars):
    depends = ""
    for line in open(substvars, encoding="utf-8"):
        if line.startswith("shlibs:Depends="):
            depends = line.split("=", 1)[1]
    names = sorted({d.split()[0].split(":")[0] for d in depends.split(",")
                    if d.strip()})
    out = ["SorvelinIII: the other software it runs with", "",
           "The game is free software under the GNU GPL, version 3 or later",
           "(see copyright beside this file). It carries no other software: the",
           "program is linked with the libraries of these Debian packages and",
           "draws its texts with the fonts of the last two, each installed",
           "with its own copyright file:", ""]
    for name in names + list(IPA_FONTS):
        out.append("  %-26s /usr/share/doc/%s/copyright" % (name, name))
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    if sys.argv[1:2] == ["site"] and len(sys.argv) == 3:
        sys.stdout.write(site(sys.argv[2]))
    elif sys.argv[1:2] == ["deb"] and len(sys.argv) == 3:
        sys.stdout.write(deb(sys.argv[2]))
    elif sys.argv[1:] == ["ipa-licence"]:
        sys.stdout.write(ipa_licence())
    else:
        sys.exit(__doc__)
