# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` with DESTDIR into a scratch folder lays down exactly these
# files: the table below, plus the build's Material without hidden files
# (older builds left generator stamps there).
set -uo pipefail
cmake=$1 build=$2
SORVELIN=unused source "$(dirname "$0")/../harness/lib.sh"

expected=(
  usr/games/sorvelin
  usr/share/applications/org.sorvelin.Sorvelin.desktop
  usr/share/metainfo/org.sorvelin.Sorvelin.metainfo.xml
  usr/share/icons/hicolor/48x48/apps/sorvelin.png
  usr/share/icons/hicolor/64x64/apps/sorvelin.png
  usr/share/icons/hicolor/128x128/apps/sorvelin.png
  usr/share/icons/hicolor/256x256/apps/sorvelin.png
  usr/share/man/man6/sorvelin.6
  usr/share/doc/sorvelin/copyright
  usr/share/doc/sorvelin/changelog
  usr/share/doc/sorvelin/LICENSE
)

DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr >"$scratch/log" 2>&1
check "the install succeeds" test $? -eq 0

(cd "$build" && find Material -type f ! -name '.*' | sed 's|^|usr/share/games/sorvelin/|') >"$scratch/material"
check "the build has Material to install" test -s "$scratch/material"
{ printf '%s\n' "${expected[@]}"; cat "$scratch/material"; } | sort >"$scratch/want"
(cd "$scratch/root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$scratch/got"
check "exactly the expected files are installed" diff "$scratch/want" "$scratch/got"
check "no hidden file is installed" test -z "$(grep '/\.' "$scratch/got")"
check "the program is executable" test -x "$scratch/root/usr/games/sorvelin"
while read -r f; do
  cmp -s "$build/${f#usr/share/games/sorvelin/}" "$scratch/root/$f" ||
    { echo "differs: $f"; failures=$((failures + 1)); }
done <"$scratch/material"
for size in 48 64 128 256; do
  icon="$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/sorvelin.png"
  check "the ${size}px icon is ${size}x${size}" \
    test "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon")" = "${size}x${size}"
done
finish
