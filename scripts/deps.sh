#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the game, its Material generators and its
# tests need. Safe to run again: apt-get skips what is already there.
#   bash scripts/deps.sh [--tests] [--package] [--web] [--web-tests] [--peer]
# --web adds what scripts/web.sh builds with, --web-tests what
# tests/web/run.sh drives the page with (node 18 or later, npm 7 or later,
# Chromium). apt waits for another apt or dpkg to finish (up to
# APT_LOCK_WAIT seconds, 600 by default) instead of failing at once.
# --deb-src adds Debian's source entries (web-libs.sh builds from them) as a
# file of its own, whatever form the system's sources take. --peer adds
# Tux Typing, the typing game bench/cpu_window.py --peer measures beside ours.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-mincho fonts-ipafont-gothic
  libcairo2-dev libfluidsynth-dev fluidr3mono-gm-soundfont
  libmp3lame-dev
  libmpg123-dev libespeak-ng-dev espeak-ng-data fonts-dejavu-core
)
deb_src=no
for arg in "$@"; do
  case $arg in
    --tests)
      packages+=(
        googletest libgtest-dev libbenchmark-dev
        xvfb xdotool xfonts-base x11-utils x11-xkb-utils imagemagick openbox
        time clang libclang-rt-14-dev valgrind clang-format ccache
        desktop-file-utils appstream man-db
      )
      ;;
    --package)
      packages+=(dpkg-dev debhelper lintian xz-utils desktop-file-utils appstream
        man-db)
      ;;
    --web) packages+=(emscripten dpkg-dev fonttools ninja-build gzip zopfli) ;;
    --web-tests)
      packages+=(chromium nodejs)
      # A node from outside Debian (NodeSource's) carries its own npm and
      # conflicts with Debian's.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    --deb-src) deb_src=yes ;;
    --peer) packages+=(tuxtype) ;;
    *)
      echo "usage: $0 [--tests] [--package] [--web] [--web-tests] [--deb-src] [--peer]" >&2
      exit 2
      ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get \
    -o DPkg::Lock::Timeout="${APT_LOCK_WAIT:-600}" "$@"
}
updated=no
update() {
  [ "$updated" = yes ] && return 0
  apt_get update -qq
  updated=yes
}

if [ "$deb_src" = yes ]; then
  # Debian's own entries, in either of apt's forms, again as deb-src.
  list=/etc/apt/sources.list.d/sorvelin-deb-src.list
  debian_sources=$(apt-get indextargets --format '$(SITE)' 'Created-By: Sources' \
    2>/dev/null) || :
  if [[ $debian_sources != *debian* ]]; then
    entries=$(
      {
        grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || :
        python3 - /etc/apt/sources.list.d/*.sources <<'EOF'
import sys
for name in sys.argv[1:]:
    try:
        text = open(name, encoding="utf-8").read()
    except OSError:
        continue
    for stanza in text.split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[:1].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled") == ["no"]:
            continue
        signed = fields.get("signed-by")
        option = " [signed-by=%s]" % signed[0] if signed else ""
        for uri in fields.get("uris", []):
            for suite in fields.get("suites", []):
                print("deb%s %s %s %s" % (option, uri, suite,
                                          " ".join(fields.get("components", []))))
EOF
      } | grep -E '^deb (\[[^]]*\] )?[^ ]*debian' | sed 's/^deb /deb-src /' |
        sort -u
    )
    [ -n "$entries" ] || {
      echo "no Debian entries in apt's sources to take deb-src from" >&2
      exit 1
    }
    echo "Adding Debian's source entries in $list"
    printf '%s\n' "$entries" | $sudo tee "$list" >/dev/null
    updated=no
    update
  fi
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || :
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

for arg in "$@"; do
  [ "$arg" = --web-tests ] || continue
  node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null) || :
  npm_version=$(npm --version 2>/dev/null) || :
  if [ "${node_major:-0}" -lt 18 ] || [ "${npm_version%%.*}" -lt 7 ] 2>/dev/null ||
    [ -z "$npm_version" ]; then
    echo "the web tests need node 18 or later and npm 7 or later" \
      "(have node ${node_major:-none}, npm ${npm_version:-none})" >&2
    exit 1
  fi
done
