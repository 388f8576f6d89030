#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a player gets them: the source package built twice
# (in other folders, time zones, locales and umasks) to the same bytes and
# passed by lintian, both .debs installed with apt-get, the whole game
# played from $HOME with an empty ~/Material present exactly as the build
# folder's game plays, found by man and the desktop tools, and gone without a
# trace once purged. Needs root (apt-get); CI runs it after the suites.
#
# It installs into this machine's system, so it never touches a sorvelin
# someone else installed: it refuses to run then. Two runs at once take
# turns (a lock), and a run that died with its packages installed is
# cleaned up by the next.
# Usage: install_test.sh [BUILT_GAME] (default build-test/sorvelin).
set -uo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
reference=$(realpath "${1:-build-test/sorvelin}")
if [ "$(id -u)" -ne 0 ]; then
  echo "install_test.sh installs a package: run it as root" >&2
  exit 1
fi
[ -x "$reference" ] || { echo "no built game at $reference" >&2; exit 1; }

apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
present() {  # present PACKAGE: dpkg knows it in any state but not-installed
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -qv ' not-installed$'
}
absent() { ! present "$1"; }
state=/var/lib/sorvelin-package-test
mkdir -p "$state"
exec 9>"$state/lock"
flock -w 3600 9 || { echo "another package test held the lock for an hour" >&2; exit 1; }
for p in sorvelin sorvelin-data; do
  present "$p" || continue
  if [ -e "$state/installed-by-test" ]; then
    echo "purging $p, left installed by a package test that did not finish"
    apt purge sorvelin sorvelin-data >/dev/null 2>&1
  else
    echo "$p is installed on this machine, not by this test: refusing to" \
      "replace or purge it (remove it first, or run the test elsewhere)" >&2
    exit 1
  fi
done
rm -f "$state/installed-by-test"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0 passed=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passed=$((passed + 1))
  else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

bash scripts/package.sh "$scratch/out" ||
  { echo "FAILED: the packages build and lintian --pedantic passes them"; exit 1; }
echo "ok: the packages build and lintian --pedantic finds nothing"
# The second build differs in all a build may leak: its folder (package.sh
# makes a new one), time zone, locale and umask.
(umask 0002 && TZ=Asia/Tokyo LC_ALL=C.UTF-8 bash scripts/package.sh "$scratch/again") \
  >"$scratch/again.log" 2>&1 ||
  { cat "$scratch/again.log"; echo "FAILED: the second build"; exit 1; }
arch=$(dpkg --print-architecture)
for f in "sorvelin_*_$arch.deb" "sorvelin-data_*_all.deb" "sorvelin_*.dsc"; do
  # shellcheck disable=SC2086
  first=$(ls "$scratch"/out/$f) second=$(ls "$scratch"/again/$f)
  sha256sum "$first" "$second" | sed "s|$scratch/||"
  check "two builds of $(basename "$first") are the same bytes" \
    cmp -s "$first" "$second"
done
game_deb=$(ls "$scratch"/out/sorvelin_*_"$arch".deb)
data_deb=$(ls "$scratch"/out/sorvelin-data_*_all.deb)
check "sorvelin depends on this very sorvelin-data" \
  bash -c "dpkg-deb -f '$game_deb' Depends | grep -qF 'sorvelin-data (= $(dpkg-deb -f "$data_deb" Version))'"

touch "$state/installed-by-test"
(cd "$scratch/out" && apt install "./$(basename "$game_deb")" "./$(basename "$data_deb")") \
  >"$scratch/apt.log" 2>&1
for p in sorvelin sorvelin-data; do
  check "apt-get installs $p" \
    test "$(dpkg-query -W -f='${Status}' "$p")" = "install ok installed"
done
dpkg -L sorvelin sorvelin-data >"$scratch/files"
game=/usr/games/sorvelin
check "the program is position-independent" bash -c "readelf -h $game | grep -q 'Type:.*DYN'"
check "binds every symbol at start (-z now)" bash -c "readelf -d $game | grep -q 'FLAGS.*NOW'"
check "with read-only relocations (-z relro)" bash -c "readelf -l $game | grep -q GNU_RELRO"
check "calls the fortified functions" bash -c "readelf -W --dyn-syms $game | grep -q '__[a-z]*printf_chk'"
check "and is stripped" bash -c "! readelf -S $game | grep -q '\.symtab'"
check "the Material is sorvelin-data's" \
  test "$(dpkg -S /usr/share/games/sorvelin/Material | cut -d: -f1)" = sorvelin-data

# Players' shells have /usr/games on their PATH; root's has not. Desktop
# launchers start the game in $HOME, where a player may keep a Material
# folder of their own making.
export PATH=$PATH:/usr/games SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export HOME=$scratch/home
mkdir -p "$HOME/Material" "$scratch/ref"
cd "$HOME"
version=$(dpkg-query -W -f='${Version}' sorvelin)
check "sorvelin --version names the packaged version" \
  test "$(sorvelin --version | head -1)" = "sorvelin ${version%-*}"
touch "$scratch/before"
# Whatever this file system's time resolution, files the game might write
# from here on are newer than the mark: wait until a file touched now is.
until [ "$scratch/probe" -nt "$scratch/before" ]; do touch "$scratch/probe"; done
sorvelin --headless --autoplay --seed 1 --dump-state "$scratch/installed.json" \
  >"$scratch/out.txt" 2>"$scratch/err.txt"
check "the installed game plays the whole game from \$HOME" test $? -eq 0
check "with every Material file found, the empty ~/Material passed over" \
  test ! -s "$scratch/err.txt"
cat "$scratch/err.txt"
check "and writes nothing in the folder it starts in" \
  test "$(find . -mindepth 1)" = ./Material
check "nor under the install prefix" test -z "$(find /usr/games/sorvelin \
  /usr/share/games/sorvelin -newer "$scratch/before")"
(cd "$scratch/ref" && "$reference" --headless --autoplay --seed 1 \
  --dump-state "$scratch/built.json" >/dev/null 2>&1)
check "its dump is the build folder's" cmp "$scratch/installed.json" "$scratch/built.json"
AUTOPKGTEST_TMP=$(mktemp -d -p "$scratch") bash "$top/debian/tests/whole-game" \
  >"$scratch/autopkgtest.log" 2>&1
check "the autopkgtest passes on the installed packages" test $? -eq 0
cat "$scratch/autopkgtest.log"
check "man -w finds the page" test "$(man -w sorvelin)" = /usr/share/man/man6/sorvelin.6.gz
check "desktop-file-validate passes the menu entry" \
  desktop-file-validate /usr/share/applications/org.sorvelin.Sorvelin.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.sorvelin.Sorvelin.metainfo.xml \
  >"$scratch/as.txt" 2>&1
check "appstreamcli validate --no-net passes the metainfo" test $? -eq 0
check "with no warning" test -z "$(grep -E '^[EW]: ' "$scratch/as.txt")"
cat "$scratch/as.txt"
for p in sorvelin sorvelin-data; do
  check "$p's copyright file is the source's" \
    cmp "/usr/share/doc/$p/copyright" "$top/debian/copyright"
done
third=/usr/share/doc/sorvelin/THIRD-PARTY.txt
check "THIRD-PARTY.txt names the libraries the program links with" \
  bash -c "grep -q libsdl2-ttf $third && grep -q fonts-ipafont-gothic $third"
missing=$(grep -o '/usr/share/doc/[^ ]*/copyright' "$third" |
  while read -r f; do [ -f "$f" ] || echo "$f"; done)
check "and every copyright file it points to is installed" test -z "$missing"
echo "$missing"
cd "$top"

apt purge sorvelin sorvelin-data >>"$scratch/apt.log" 2>&1
for p in sorvelin sorvelin-data; do
  check "apt-get purge removes $p" absent "$p"
done
rm -f "$state/installed-by-test"
left=0
while read -r path; do
  [ -e "$path" ] || continue
  # Folders shared with other packages stay, with their own files.
  if [ -d "$path" ] && { dpkg -S "$path" >/dev/null 2>&1 || [ -n "$(ls -A "$path")" ]; }; then
    continue
  fi
  echo "left behind: $path"
  left=$((left + 1))
done <"$scratch/files"
check "and leaves nothing of them behind" test "$left" -eq 0
check "not even the data folder" test ! -e /usr/share/games/sorvelin

echo "package: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
