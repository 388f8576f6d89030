#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the SDL2 family for the web from Debian's own source packages into
# one static prefix: bash scripts/web-libs.sh PREFIX WORKDIR
# scripts/web.sh calls it only when the source versions or this file change,
# because SDL2's configure alone takes minutes. Needs deb-src entries
# (bash scripts/deps.sh --web --deb-src).
set -euo pipefail
prefix=$(realpath -m "$1")
work=$(realpath -m "$2")
jobs=${JOBS:-4}
# Debian's emcc runs its JavaScript tools with node and needs its modules.
export NODE_PATH=/usr/share/nodejs

# Debian's source packages, each at the newest version the archive can
# still give (scripts/fetch-sources.sh). What was built is listed in
# PREFIX/VERSIONS.txt, one "PACKAGE VERSION" a line, for the site's credits.
packages=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsdl2
  libsdl2-image libsdl2-mixer libsdl2-ttf)
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$prefix" "$work"
mkdir -p "$prefix/lib/pkgconfig" "$work"
bash "$here/fetch-sources.sh" "$work" "${packages[@]}" >"$work/VERSIONS.txt"
cd "$work"

source_dir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" -print -quit; }
# upstream PACKAGE: the upstream version of PACKAGE's source as built,
# without Debian's repacking mark.
upstream() {
  local v
  v=$(awk -v p="$1" '$1 == p { print $2 }' "$work/VERSIONS.txt")
  v=${v#*:}
  v=${v%-*}
  echo "${v%%+*}"
}

# emcmake alone lets the host's /usr/include/SDL2 in through pkg-config.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
cmake_web() {
  local src=$1
  shift
  emcmake cmake -S "$src" -B "$src/build-web" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
    "$@" >"$src/configure.log" 2>&1 ||
    {
      tail -n 40 "$src/configure.log"
      return 1
    }
  cmake --build "$src/build-web" -j"$jobs" >"$src/build.log" 2>&1 ||
    {
      tail -n 40 "$src/build.log"
      return 1
    }
  cmake --install "$src/build-web" >/dev/null
}

# zlib's CMake wants a Windows resource file the Debian source drops.
(
  cd "$(source_dir zlib)"
  emconfigure ./configure --static --prefix="$prefix" >configure.log 2>&1
  emmake make -j"$jobs" libz.a >build.log 2>&1
  emmake make install >>build.log 2>&1
)
cmake_web "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -Dld-version-script=OFF -DZLIB_ROOT="$prefix"
cmake_web "$(source_dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
cmake_web "$(source_dir freetype)" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
# Debian's SDL_ttf lays text out with HarfBuzz, whose advances differ from
# FreeType's own by a pixel here and there: without it the web build's texts
# would not stand where the native game's do. The lean build keeps the
# OpenType shaping and drops what the game's fonts never use.
cmake_web "$(source_dir harfbuzz)" -DBUILD_SHARED_LIBS=OFF \
  -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_CXX_FLAGS=-DHB_LEAN -DHB_MINI" \
  -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_BUILD_TESTS=OFF
cmake_web "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
  -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
cmake_web "$(source_dir libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
cmake_web "$(source_dir libsdl2-image)" -DBUILD_SHARED_LIBS=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BMP=ON
cmake_web "$(source_dir libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OGG=OFF \
  -DSDL2MIXER_WAVPACK=OFF

# The static SDL_ttf, SDL_image and SDL_mixer install no .pc file. Mixer is
# named by its archive's path: a plain -lSDL2_mixer makes emcc fetch its own
# port from the internet.
write_pc() {
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 for the web
Version: $2
Requires: sdl2
Libs: $3
Cflags: -I$prefix/include/SDL2
EOF
}
write_pc SDL2_ttf "$(upstream libsdl2-ttf)" "-L$prefix/lib -lSDL2_ttf -lharfbuzz -lfreetype -lz"
write_pc SDL2_image "$(upstream libsdl2-image)" "-L$prefix/lib -lSDL2_image -lpng16 -ljpeg -lz"
write_pc SDL2_mixer "$(upstream libsdl2-mixer)" "$prefix/lib/libSDL2_mixer.a"
cp "$work/VERSIONS.txt" "$prefix/VERSIONS.txt"
# What the site credits (scripts/third-party.py): the copyright file and the
# version of each source package built.
mkdir -p "$prefix/share/licences"
for dsc in "$work"/*.dsc; do
  src=$(sed -n 's/^Source: //p' "$dsc")
  dir=$(source_dir "$src")
  cp "$dir/debian/copyright" "$prefix/share/licences/$src.copyright"
  sed -n 's/^Version: //p' "$dsc" >"$prefix/share/licences/$src.version"
done
ls "$prefix/lib"
