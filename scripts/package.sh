#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package sorvelin_VERSION_ARCH.deb into OUTDIR (default:
# the top of the source tree) and checks it with lintian.
#
# The package build has a folder of its own (build-deb) with Debian's
# hardening flags (-z relro -z now, PIE, fortify, stack protector), the
# prefix /usr compiled in, and no tests; the test builds are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-$top}")
bash scripts/deps.sh --package

build=$top/build-deb
# dpkg-shlibdeps expects the package's tree at debian/PACKAGE.
stage=$build/debian/sorvelin
arch=$(dpkg --print-architecture)

# hardening=+all adds -z now (and -fcf-protection, -fstack-clash-protection)
# to Debian's defaults; gcc builds PIE by default.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DSORVELIN_TESTS=OFF -DSORVELIN_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
# As dh_strip strips: the debugging symbols and the notes no one reads.
strip --remove-section=.comment --remove-section=.note --strip-unneeded \
  "$stage/usr/games/sorvelin"
# Manuals and changelogs are compressed, without a time stamp inside.
gzip -9n "$stage/usr/share/man/man6/sorvelin.6"
gzip -9n "$stage/usr/share/doc/sorvelin/changelog"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/games/sorvelin"

# The libraries the program links, with the versions it needs, as
# dpkg-shlibdeps reads them from the binary; plus the Japanese fonts that
# fontconfig must find at run time. dpkg-shlibdeps finds the package's root
# by its DEBIAN folder.
mkdir -p "$stage/DEBIAN"
printf 'Source: sorvelin\n\nPackage: sorvelin\nArchitecture: any\n' \
  >"$build/debian/control"
libs=$(cd "$build" && dpkg-shlibdeps -O -e"debian/sorvelin/usr/games/sorvelin" |
  sed -n 's/^shlibs:Depends=//p')
depends="$libs, fonts-ipafont-gothic, fonts-ipafont-mincho"
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' packaging/changelog | head -1)

cat >"$stage/DEBIAN/control" <<CONTROL
Package: sorvelin
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Description: typing-action game: cut down a march of monsters
 SorvelinIII is a 2D typing-action game. You stand at the left of the
 screen while a line of 99 monsters marches in from the right; press the
 letter shown in the middle of the screen to cut down the first one in
 reach, and spend a charged gauge with the space bar on a wave of fire.
 .
 Every stage ends with a boss. Four stages train four groups of keys (left
 hand, right hand, centre, all 26 letters); the last leads to a short
 captioned ending. Every picture, sound and tune was made for the game by
 its own generators.
CONTROL
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) \
  >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$out"
deb=$out/sorvelin_${version}_${arch}.deb
dpkg-deb --build --root-owner-group -Zxz "$stage" "$deb" >/dev/null
echo "built $deb ($(du -k "$deb" | cut -f1) KiB)"
lintian --pedantic --fail-on error,warning "$deb"
echo "lintian: no errors, no warnings"
