#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and its two binary packages, sorvelin
# (the program) and sorvelin-data (the Material), into OUTDIR (default: the
# top of the source tree) and checks all three with lintian --pedantic.
#
# The build runs on a clean copy of the tracked files (build folders and
# Material of the working tree stay out of it) with dpkg-buildpackage, as a
# distributor would build it; debian/rules says how.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-$top}")
bash scripts/deps.sh --package

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
# Every date in the packages is the changelog's, so two builds are the same
# to the byte (dpkg-buildpackage sets this itself; the tarball needs it too).
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
export SOURCE_DATE_EPOCH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/sorvelin-$upstream
mkdir "$tree"
git ls-files -z | tar -C "$top" --null -T - -c | tar -C "$tree" -x
# Modes as git keeps them, whatever the umask of the checkout or of now.
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -type f -perm /0100 -exec chmod 0755 {} +
find "$tree" -type f ! -perm /0100 -exec chmod 0644 {} +
# The upstream tarball is the same tree without debian/.
tar -C "$work" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 \
  --group=0 --numeric-owner --exclude="sorvelin-$upstream/debian" \
  -c "sorvelin-$upstream" | xz -9 >"$work/sorvelin_$upstream.orig.tar.xz"

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc >"$work/build.log" 2>&1) ||
  { tail -n 40 "$work/build.log" >&2; echo "dpkg-buildpackage failed" >&2; exit 1; }

mkdir -p "$out"
arch=$(dpkg --print-architecture)
changes=sorvelin_${version}_${arch}.changes
# The files the .changes lists, and the .changes itself.
files=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' \
  "$work/$changes")
for f in $files $changes; do cp "$work/$f" "$out/"; done
for f in $files; do
  case $f in *.deb | *.dsc) echo "built $out/$f ($(du -k "$out/$f" | cut -f1) KiB)" ;; esac
done
lintian --pedantic --fail-on error,warning,info,pedantic "$out/$changes"
echo "lintian --pedantic: no tag on the source package or either .deb"
