# SPDX-License-Identifier: GPL-3.0-or-later
"""The files an install ships beside the program: the menu entry and the
AppStream data pass their validators, the man page formats without a warning
and lists the options --help lists, and every file names the same release."""
import email.utils
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SORVELIN = os.environ["SORVELIN"]
PACKAGING = os.environ["PACKAGING"]
BUILT = os.environ["BUILT"]
APP_ID = os.environ["APP_ID"]
VERSION = os.environ["VERSION"]

DESKTOP = os.path.join(PACKAGING, "sorvelin.desktop")
METAINFO = os.path.join(BUILT, APP_ID + ".metainfo.xml")
MANPAGE = os.path.join(BUILT, "sorvelin.6")
CHANGELOG = os.path.join(PACKAGING, "changelog")

failures = []
skipped = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        if detail:
            print(detail.rstrip())
        failures.append(what)


def run(*args, stdout=True):
    p = subprocess.run(args, capture_output=True, text=True)
    return p.returncode, (p.stdout if stdout else "") + p.stderr


def help_options(text):
    """'--flag ARG' for each option line of --help."""
    found = set()
    for line in text.splitlines():
        m = re.match(r"^  (--[a-z-]+)(?: ([A-Z]+))?\s{2,}", line)
        if m:
            found.add(m.group(1) + (" " + m.group(2) if m.group(2) else ""))
    return found


def man_options(roff):
    """'--flag ARG' for each .TP entry of the OPTIONS section."""
    section = roff.split(".SH OPTIONS", 1)[1].split("\n.SH ", 1)[0]
    found = set()
    lines = section.splitlines()
    for i, line in enumerate(lines):
        if line != ".TP" or i + 1 >= len(lines):
            continue
        tag = lines[i + 1].replace("\\-", "-")
        m = re.match(r'^\.(?:B|BI|BR) (--[a-z-]+)(?: "\s*([A-Z]+)")?', tag)
        if m:
            found.add(m.group(1) + (" " + m.group(2) if m.group(2) else ""))
    return found


def validators():
    if shutil.which("desktop-file-validate"):
        code, out = run("desktop-file-validate", DESKTOP)
        check("desktop-file-validate finds nothing", code == 0 and not out, out)
    else:
        skipped.append("desktop-file-validate")
    if shutil.which("appstreamcli"):
        code, out = run("appstreamcli", "validate", "--no-net", METAINFO)
        bad = [l for l in out.splitlines() if re.match(r"^[EW]: ", l)]
        check("appstreamcli validate --no-net: no error or warning",
              code == 0 and not bad, out)
    else:
        skipped.append("appstreamcli")
    if shutil.which("man"):
        # As lintian formats it: only groff's complaints reach stderr.
        code, out = run("man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8",
                        "-Z", MANPAGE, stdout=False)
        check("the man page formats without a warning", code == 0 and not out,
              out)
    else:
        skipped.append("man")


def man_matches_help():
    code, text = run(SORVELIN, "--help")
    check("--help succeeds", code == 0, text)
    roff = open(MANPAGE, encoding="utf-8").read()
    in_help, in_man = help_options(text), man_options(roff)
    check("--help lists options", len(in_help) > 10, text)
    check("the man page lists the options of --help, with their arguments",
          in_help == in_man,
          "only in --help: %s\nonly in the man page: %s" %
          (sorted(in_help - in_man), sorted(in_man - in_help)))
    # The keyboard layouts --layout takes, as --help names them (from the
    # game's own table of layouts) and as the man page does.
    said = re.search(r"them: (.*?) \(by", " ".join(text.split()))
    in_help = re.split(r", | or ", said.group(1)) if said else []
    entry = roff.split('--layout " NAME"'.replace("-", "\\-"), 1)[-1]
    names = re.search(r"^\.BR (.*)$", entry, re.M)
    in_man = [n for n in re.findall(r"\w+", names.group(1) if names else "")
              if n != "or"]
    check("the man page names the layouts --help names",
          len(in_help) > 1 and in_help == in_man,
          "--help: %s\nthe man page: %s" % (in_help, in_man))


def same_release():
    code, out = run(SORVELIN, "--version")
    lines = out.splitlines()
    check("--version names the version", lines[:1] == ["sorvelin " + VERSION],
          out)
    check("and the licence, on one line",
          len(lines) == 2 and "GPL-3.0-or-later" in lines[1], out)
    code, text = run(SORVELIN, "--help")
    last = text.rstrip().splitlines()[-2:]
    check("--help ends with the licence and where its terms are",
          "GNU GPL, version 3 or later" in last[0] and
          last[-1].endswith("/share/doc/sorvelin/copyright."), text)
    changelog = open(CHANGELOG, encoding="utf-8").read()
    top = re.match(r"^sorvelin \(([^)]+)\)", changelog)
    check("the changelog's last entry is this version",
          top is not None and top.group(1) == VERSION, changelog[:200])
    trailer = re.search(r"^ -- .+ <.+>  (.+)$", changelog, re.M)
    date = email.utils.parsedate_to_datetime(trailer.group(1)).date().isoformat()
    root = ET.parse(METAINFO).getroot()
    release = root.find("releases/release")
    check("the AppStream release is this version, on the changelog's date",
          release.get("version") == VERSION and release.get("date") == date,
          str(release.attrib))
    th = re.search(r'^\.TH SORVELIN 6 "([^"]+)" "sorvelin ([^"]+)"',
                   open(MANPAGE, encoding="utf-8").read(), re.M)
    check("the man page is dated and versioned like the release",
          th is not None and th.groups() == (date, VERSION))
    desktop = dict(l.split("=", 1) for l in
                   open(DESKTOP, encoding="utf-8").read().splitlines()
                   if "=" in l)
    check("the AppStream data launches this menu entry",
          root.findtext("launchable") == APP_ID + ".desktop")
    check("and shows its icon", root.findtext("icon") == desktop["Icon"])
    check("the menu entry starts the installed program",
          desktop["Exec"] == "sorvelin")


validators()
man_matches_help()
same_release()
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
if skipped:
    print("not installed, so not run: " + ", ".join(skipped))
    sys.exit(77)
print("all checks passed")
