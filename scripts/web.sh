#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game for the web into build-web/site/: index.html, the page's
# script, sorvelin.js, sorvelin.wasm and sorvelin.data, each with a .gz copy.
# Serve it with: bash scripts/serve-web.sh (it sends the .gz copies).
#
# Everything comes from Debian: Emscripten, and the SDL2 family built from
# Debian's source packages into build-web/prefix (kept until the source
# versions or scripts/web-libs.sh change; bash scripts/web.sh --libs builds
# only that). The Material is drawn and composed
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

bash scripts/deps.sh --web --deb-src

# The SDL2 family: rebuilt only when a source version or its script changes.
# The build is kept outside the clone, in SORVELIN_WEB_CACHE
# (/var/cache/sorvelin by default) as web-prefix-KEY, where every clone on
# the machine finds it; build-web/prefix links to it. Where that folder
# cannot be written the prefix stays in build-web/.
lib_packages=$(sed -n '/^packages=(/,/)/p' scripts/web-libs.sh | tr -d '()' |
  sed 's/packages=//')
emcc_version=$(emcc --version)
key=$(
  {
    sha256sum scripts/web-libs.sh scripts/fetch-sources.sh
    for pkg in $lib_packages; do
      apt-cache showsrc "$pkg" 2>/dev/null | grep "^Version: " || echo "$pkg"
    done
    echo "${emcc_version%%$'\n'*}"
  } | sha256sum | cut -c1-16
)
cache=${SORVELIN_WEB_CACHE:-/var/cache/sorvelin}
prefix=$cache/web-prefix-$key
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  prefix=$out/prefix-$key
fi
mkdir -p "$out"
# Two runs at once build it once: the second waits for the first.
(
  flock 9
  if [ "$(cat "$prefix/.key" 2>/dev/null)" != "$key" ]; then
    echo "Building the SDL2 family for the web (a few minutes)"
    libsrc=$(mktemp -d "$out/libsrc.XXXXXX")
    bash scripts/web-libs.sh "$prefix" "$libsrc"
    echo "$key" >"$prefix/.key"
    rm -rf "$libsrc"
  fi
) 9>"$prefix.lock"
# An earlier run's prefix folder (not a link) or link gives way to this one.
[ -L "$out/prefix" ] || rm -rf "$out/prefix"
ln -sfn "$prefix" "$out/prefix"
if [ "${1:-}" = "--libs" ]; then
  exit 0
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

# What the title needs comes in the data package; the pictures only the
# stages and the ending draw (never measured by the game, which loads them
# empty until they arrive) and every tune are fetched by the page while the
# title plays (web/page.js), in the manifest's order unless the game asks
# for one first; the letters' voices (only --speak plays them) come last
# and are silent until they arrive. The tunes come from the same generator
# at a lower bit rate: six tunes at 160 kbit/s were most of the site.
later_files=('Graph/animation_*.png' 'Graph/bg[123].jpg' 'Graph/ending.jpg'
  'BGM/*.mp3' 'SE/letter_*.wav')
web_kbps=64
first=$out/material-first
rm -rf "$first"
cp -a "$native/Material" "$first"
# shellcheck disable=SC2068 # the patterns are for here
(cd "$first" && rm -f ${later_files[@]})
tunes=$out/web-tunes-$web_kbps
soundgen=$native/tools/soundgen/soundgen
if [ ! -f "$tunes/.made" ] || [ "$soundgen" -nt "$tunes/.made" ]; then
  rm -rf "$tunes" "$tunes.tmp"
  "$soundgen" "$tunes.tmp" "$web_kbps" >/dev/null
  rm -rf "$tunes.tmp/SE"
  touch "$tunes.tmp/.made"
  mv "$tunes.tmp" "$tunes"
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
  -DSORVELIN_WEB_MATERIAL="$first" \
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
# The Material that comes later, under the paths the game names it by,
# and the page's list of it.
(
  cd "$native/Material"
  # shellcheck disable=SC2068
  for f in ${later_files[@]}; do
    mkdir -p "$site.tmp/Material/$(dirname "$f")"
    case $f in
      BGM/*) cp "$tunes/$f" "$site.tmp/Material/$f" ;;
      *) cp "$f" "$site.tmp/Material/$f" ;;
    esac
  done
)
# The title waits for its tune: the page asks for it first, by the name
# the built game itself gives it.
title_tune=$(node --no-experimental-fetch web/title_tune.js "$out/game/sorvelin.js")
python3 web/make_later_list.py src/manifest/material.txt "$site.tmp" \
  "$title_tune"
python3 web/make_worker.py "$site.tmp" web/sw.js
# Pictures and tunes are compressed already. Zopfli's gzip streams are
# any gzip reader's, a twentieth smaller than gzip -9's: on a slow link the
# title comes a third of a second sooner.
for f in "$site.tmp"/*; do
  case $f in *.png | */Material) ;; *) printf '%s\0' "$f" ;; esac
done | xargs -0 -n1 -P"$jobs" zopfli --i5
rm -rf "$site"
mv "$site.tmp" "$site"
ls -l "$site"
