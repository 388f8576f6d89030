#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game for the web into build-web/site/: index.html, the page's
# script, sorvelin.js, sorvelin.wasm and sorvelin.data, each with a .gz copy.
# Serve it with: bash scripts/serve-web.sh (it sends the .gz copies).
#
# Everything comes from Debian: Emscripten, and the SDL2 family built from
# Debian's source packages into build-web/prefix (kept until the source
# versions or scripts/web-libs.sh change). The Material is drawn and composed
# by the native generators (build-web/native), which also build the native
# game the web tests compare against; SORVELIN_WEB_NATIVE=DIR takes both from
# another native build instead (CI reuses its test build).
# SORVELIN_WERROR=ON makes warnings errors, as in the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
jobs=${JOBS:-4}
# Debian's emcc runs its JavaScript tools with node and needs its modules.
export NODE_PATH=/usr/share/nodejs

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

bash scripts/deps.sh
packages=(emscripten dpkg-dev fonttools ninja-build gzip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# Source packages need deb-src entries beside the deb ones.
sources=/etc/apt/sources.list.d/debian.sources
if [ -f "$sources" ] && ! grep -q "deb-src" "$sources"; then
  echo "Adding deb-src to $sources"
  $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  $sudo apt-get update -qq
elif [ ! -f "$sources" ] && ! grep -rqs "^deb-src" /etc/apt/sources.list \
  /etc/apt/sources.list.d/; then
  grep -hs "^deb " /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    sed 's/^deb /deb-src /' | $sudo tee /etc/apt/sources.list.d/deb-src.list \
    >/dev/null
  $sudo apt-get update -qq
fi

# The SDL2 family: rebuilt only when a source version or its script changes.
lib_packages=$(sed -n '/^packages=(/,/)/p' scripts/web-libs.sh | tr -d '()' |
  sed 's/packages=//')
key=$(
  {
    sha256sum scripts/web-libs.sh
    for pkg in $lib_packages; do
      apt-get source --print-uris -qq "$pkg" 2>/dev/null | grep -o "'[^']*\.dsc'" ||
        echo "$pkg"
    done
    emcc --version | head -n1
  } | sha256sum | cut -c1-16
)
if [ "$(cat "$out/prefix/.key" 2>/dev/null)" != "$key" ]; then
  echo "Building the SDL2 family for the web (a few minutes)"
  bash scripts/web-libs.sh "$out/prefix" "$out/libsrc"
  echo "$key" >"$out/prefix/.key"
  rm -rf "$out/libsrc"
fi

# The native generators and game.
native=$out/native
if [ -n "${SORVELIN_WEB_NATIVE:-}" ]; then
  native=$(realpath -m "$SORVELIN_WEB_NATIVE")
else
  # A link left by an earlier SORVELIN_WEB_NATIVE run.
  [ -L "$native" ] && rm "$native"
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORVELIN_TESTS=OFF -DSORVELIN_BENCH=OFF >/dev/null
  cmake --build "$native" -j"$jobs" --target sorvelin material_graph \
    material_sound material_icons
fi
[ -x "$native/sorvelin" ] && [ -d "$native/Material/Graph" ] || {
  echo "no native game and Material in $native" >&2
  exit 1
}
# The web tests find the native game here.
if [ "$native" != "$out/native" ]; then
  rm -rf "$out/native"
  ln -s "$native" "$out/native"
fi

# The fonts, cut down to the characters of the game's texts (its sources
# hold them all), re-cut whenever those characters change.
mkdir -p "$out/fonts"
python3 - "$out/fonts/chars.txt" <<'EOF'
import glob, sys
chars = {chr(c) for c in range(0x20, 0x7F)}
for name in glob.glob("src/**/*.*", recursive=True):
    with open(name, encoding="utf-8") as f:
        chars |= {c for c in f.read() if ord(c) > 0x7E}
text = "".join(sorted(chars))
try:
    old = open(sys.argv[1], encoding="utf-8").read()
except OSError:
    old = None
if old != text:
    open(sys.argv[1], "w", encoding="utf-8").write(text)
EOF
# The IPA Font License lets a cut-down font be passed on only renamed and
# with the licence: web-fonts.py gives each its own family and file name,
# keeps its licence records, and the licence travels beside them. Debian's
# python3 has fontTools.
for face in ipam:mincho:Mincho ipag:gothic:Gothic; do
  IFS=: read -r name kind family <<<"$face"
  full=/usr/share/fonts/opentype/ipafont-$kind/$name.ttf
  cut=$out/fonts/sorvelin-$kind-subset.ttf
  if [ ! -f "$cut" ] || [ "$out/fonts/chars.txt" -nt "$cut" ] ||
    [ "$full" -nt "$cut" ] || [ scripts/web-fonts.py -nt "$cut" ]; then
    /usr/bin/python3 scripts/web-fonts.py "$full" "$out/fonts/chars.txt" \
      "$cut.tmp" "Sorvelin $family Subset"
    mv "$cut.tmp" "$cut"
  fi
done
rm -f "$out/fonts/ipam.ttf" "$out/fonts/ipag.ttf"
/usr/bin/python3 scripts/third-party.py ipa-licence \
  >"$out/fonts/IPA_Font_License_Agreement_v1.0.txt"

# The game itself.
mkdir -p "$out/game"
export PKG_CONFIG_LIBDIR=$out/prefix/lib/pkgconfig PKG_CONFIG_PATH=
emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSORVELIN_TESTS=OFF -DSORVELIN_BENCH=OFF -DSORVELIN_NULL_BACKEND=OFF \
  -DSORVELIN_WERROR="${SORVELIN_WERROR:-OFF}" \
  -DSORVELIN_WEB_MATERIAL="$native/Material" \
  -DSORVELIN_WEB_FONTS="$out/fonts" \
  -DCMAKE_FIND_ROOT_PATH="$out/prefix" -DCMAKE_PREFIX_PATH="$out/prefix" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
  >/dev/null
cmake --build "$out/game" -j"$jobs" --target sorvelin

# The page: its texts and manifest from the game's text table, the icons
# the generators drew, and a service worker that keeps this very build
# (named by the hash of all its other files) for offline play.
site=$out/site
rm -rf "$site.tmp"
mkdir -p "$site.tmp"
cp web/index.html web/page.js "$site.tmp/"
# What the page is made of and under which terms: the game's copyright,
# the IPA Font License of its fonts, and every library in the .wasm with
# the version built, from the Debian source packages' own copyright files.
cp debian/copyright "$site.tmp/copyright"
cp "$out/fonts/IPA_Font_License_Agreement_v1.0.txt" "$site.tmp/"
/usr/bin/python3 scripts/third-party.py site "$out/prefix/share/licences" \
  >"$site.tmp/THIRD-PARTY.txt"
python3 web/make_page_texts.py src/core/texts.txt "$site.tmp/page_texts.js" \
  "$site.tmp/manifest.webmanifest"
for size in 48 64 128 256; do
  cp "$native/icons/hicolor/${size}x$size/apps/sorvelin.png" \
    "$site.tmp/icon-$size.png"
done
cp "$out/game/sorvelin.js" "$out/game/sorvelin.wasm" "$out/game/sorvelin.data" \
  "$site.tmp/"
python3 web/make_worker.py "$site.tmp" web/sw.js
for f in "$site.tmp"/*; do
  case $f in *.png) ;; *) gzip -9 -k -n "$f" ;; esac
done
rm -rf "$site"
mv "$site.tmp" "$site"
ls -l "$site"
