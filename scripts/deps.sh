#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the game, its Material generators and its
# tests need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-mincho fonts-ipafont-gothic
  libcairo2-dev libfluidsynth-dev fluidr3mono-gm-soundfont
  libmp3lame-dev
  libmpg123-dev libespeak-ng-dev espeak-ng-data fonts-dejavu-core
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    googletest libgtest-dev libbenchmark-dev
    xvfb xdotool xfonts-base x11-utils x11-xkb-utils imagemagick openbox time
    clang libclang-rt-14-dev valgrind clang-format
    desktop-file-utils appstream man-db
  )
fi
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev debhelper lintian xz-utils desktop-file-utils appstream
    man-db)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
  --no-install-recommends "${missing[@]}"
