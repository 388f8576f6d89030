#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player gets it: built and checked by lintian,
# installed with apt-get, played from an empty folder exactly as the build
# folder's game plays, found by man and the desktop tools, and gone without
# a trace once purged. Needs root (apt-get); CI runs it after the suites.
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

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0 passed=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passed=$((passed + 1))
  else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

bash scripts/package.sh "$scratch/out" || { echo "FAILED: the package builds and lintian passes it"; exit 1; }
echo "ok: the package builds and lintian finds no error or warning"
deb=$(ls "$scratch"/out/sorvelin_*_"$(dpkg --print-architecture)".deb)
apt install "$deb" >"$scratch/apt.log" 2>&1
check "apt-get installs it" \
  test "$(dpkg-query -W -f='${Status}' sorvelin)" = "install ok installed"
dpkg -L sorvelin >"$scratch/files"
game=/usr/games/sorvelin
check "the program is position-independent" bash -c "readelf -h $game | grep -q 'Type:.*DYN'"
check "binds every symbol at start (-z now)" bash -c "readelf -d $game | grep -q 'FLAGS.*NOW'"
check "with read-only relocations (-z relro)" bash -c "readelf -l $game | grep -q GNU_RELRO"
check "calls the fortified functions" bash -c "readelf -W --dyn-syms $game | grep -q '__[a-z]*printf_chk'"
check "and is stripped" bash -c "! readelf -S $game | grep -q '\.symtab'"

# Players' shells have /usr/games on their PATH; root's has not.
export PATH=$PATH:/usr/games SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir "$scratch/empty" "$scratch/ref"
cd "$scratch/empty"
check "sorvelin --version" test "$(sorvelin --version)" = \
  "sorvelin $(dpkg-query -W -f='${Version}' sorvelin)"
touch "$scratch/before"
sleep 1
sorvelin --headless --autoplay --seed 1 --dump-state "$scratch/installed.json" \
  >"$scratch/out.txt" 2>"$scratch/err.txt"
check "the installed game plays the whole game" test $? -eq 0
check "with every Material file found" test ! -s "$scratch/err.txt"
cat "$scratch/err.txt"
check "and writes nothing in the folder it starts in" test -z "$(ls -A)"
check "nor under the install prefix" test -z "$(find /usr/games/sorvelin \
  /usr/share/games/sorvelin -newer "$scratch/before")"
(cd "$scratch/ref" && "$reference" --headless --autoplay --seed 1 \
  --dump-state "$scratch/built.json" >/dev/null 2>&1)
check "its dump is the build folder's" cmp "$scratch/installed.json" "$scratch/built.json"
check "man -w finds the page" test "$(man -w sorvelin)" = /usr/share/man/man6/sorvelin.6.gz
check "desktop-file-validate passes the menu entry" \
  desktop-file-validate /usr/share/applications/org.sorvelin.Sorvelin.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.sorvelin.Sorvelin.metainfo.xml \
  >"$scratch/as.txt" 2>&1
check "appstreamcli validate --no-net passes the metainfo" test $? -eq 0
check "with no warning" test -z "$(grep -E '^[EW]: ' "$scratch/as.txt")"
cat "$scratch/as.txt"
cd "$top"

apt purge sorvelin >>"$scratch/apt.log" 2>&1
check "apt-get purge removes it" test -z "$(dpkg-query -W -f='${Status}' sorvelin 2>/dev/null | grep -v not-installed)"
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
check "and leaves nothing of it behind" test "$left" -eq 0
check "not even its data folder" test ! -e /usr/share/games/sorvelin

echo "package: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
