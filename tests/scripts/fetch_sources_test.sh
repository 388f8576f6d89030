#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/fetch-sources.sh against stand-ins for apt-cache, apt-get and
# dpkg-source: the newest source whose files download is taken, whatever
# versions the archive has dropped since, and none at all is a clear error.
set -uo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
# apt-cache showsrc: the stanzas in $FAKE_SOURCES ("PACKAGE VERSION" lines).
cat >"$scratch/bin/apt-cache" <<'SH'
#!/bin/sh
[ "$1" = showsrc ] || exit 1
while read -r p v; do
  [ "$p" = "$2" ] || [ "$p" = "other-$2" ] || continue
  printf 'Package: %s\nBinary: %s\nVersion: %s\n\n' "$p" "$2" "$v"
done <"$FAKE_SOURCES"
SH
# apt-get source --download-only P=V: its files when "P=V" is in
# $FAKE_ON_MIRROR, else one file of three and a failure, as a 404 does.
cat >"$scratch/bin/apt-get" <<'SH'
#!/bin/sh
wanted=$4
p=${wanted%%=*} v=${wanted#*=}
v=${v#*:}
touch "${p}_${v%-*}.orig.tar.xz"
grep -qx "$wanted" "$FAKE_ON_MIRROR" || exit 100
touch "${p}_$v.dsc" "${p}_$v.debian.tar.xz"
SH
cat >"$scratch/bin/dpkg-source" <<'SH'
#!/bin/sh
[ -f "$2" ] && mkdir "${2%.dsc}.unpacked"
SH
chmod +x "$scratch/bin"/*

failures=0
# case NAME EXPECTED SOURCES ON_MIRROR: EXPECTED is the output, or "fails".
case_() {
  local name=$1 expected=$2 work=$scratch/$1 got status
  mkdir -p "$work"
  printf '%s\n' "$3" | tr ',' '\n' >"$work/sources"
  printf '%s\n' "$4" | tr ',' '\n' >"$work/mirror"
  got=$(cd "$work" && PATH=$scratch/bin:$PATH FAKE_SOURCES=$work/sources \
    FAKE_ON_MIRROR=$work/mirror bash "$script" "$work/out" ${5:-pkg} 2>"$work/err")
  status=$?
  if [ "$expected" = fails ]; then
    if [ $status -ne 0 ] && grep -q "no source of" "$work/err"; then
      echo "ok: $name"
      return
    fi
  elif [ $status -eq 0 ] && [ "$got" = "$expected" ] &&
    [ -z "$(find "$work/out" -name 'try-*')" ] &&
    [ "$(find "$work/out" -name '*.unpacked' | wc -l)" -eq "$(printf '%s\n' "$got" | wc -l)" ]; then
    echo "ok: $name"
    return
  fi
  echo "FAILED: $name: exit $status, printed '$got', expected '$expected'"
  sed 's/^/    /' "$work/err"
  failures=$((failures + 1))
}

case_ "the newest version when its files are there" "pkg 1.2-2" \
  "pkg 1.2-1,pkg 1.2-2" "pkg=1.2-1,pkg=1.2-2"
case_ "an update whose files are gone gives way to the release's" \
  "pkg 1:1.6.39-2+deb12u5" \
  "pkg 1:1.6.39-2+deb12u5,pkg 1:1.6.39-2+deb12u6" "pkg=1:1.6.39-2+deb12u5"
case_ "a pinned version replaced by a point release: the new one" \
  "pkg 1.6.39-2+deb12u6" \
  "pkg 1.6.39-2+deb12u6" "pkg=1.6.39-2+deb12u6"
case_ "versions ordered as Debian orders them, not as text" "pkg 1.10~rc1-1" \
  "pkg 1.9-1,pkg 1.10~rc1-1,pkg 1.9-1+deb12u1" \
  "pkg=1.9-1,pkg=1.10~rc1-1,pkg=1.9-1+deb12u1"
case_ "another source that builds the same binary is not taken" "pkg 1.0-1" \
  "pkg 1.0-1,other-pkg 9.0-1" "pkg=1.0-1,other-pkg=9.0-1"
case_ "no version downloads" fails "pkg 1.0-1,pkg 1.1-1" ""
case_ "no source known (no deb-src entry)" fails "" ""
case_ "each package on its own" $'pkg 2.0-1\nlib 3.0-1' \
  "pkg 2.0-1,lib 3.0-1,lib 3.1-1" "pkg=2.0-1,lib=3.0-1" "pkg lib"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
