// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture files of the SDL2 backend share: the decode and the
// drawing forms it makes. Nothing outside src/platform includes this
// header.
#pragma once

#include <string>
#include <vector>

#include "platform/picture_checks.h"
#include "platform/sdl_backend.h"

namespace sorvelin_sdl {

// Decodes a file into a new element of Backend::pictures with the key in
// force baked in as alpha 0; its index, or -1 (and one logged line).
int LoadPicture(const char* path);
void FreeSurfaces(Picture& picture);
// A picture's runs, flipped or not (the flipped ones made the first time),
// or null when out of memory.
const AlphaRuns* KeyedRuns(Picture& picture, bool mirrored);
// A picture's whole surface, flipped or not, made the first time when only
// its runs were kept; null when out of memory.
SDL_Surface* WholePixels(Picture& picture, bool mirrored);

// Pixels between the decoder and a picture's drawing form, kept between
// loads on one thread.
struct PictureScratch {
  std::vector<Uint32> pixels[2];
};

// A checked file (facts from CheckPictureFile) decoded into picture's
// drawing forms with key baked in, flipped copies too when mirrored. Touches
// neither the back buffer nor the log, so any thread may call it. With
// catchMessages the decoder's own messages are caught for warning (on
// success) or failure; false with failure set to the one line to log.
bool BuildPicture(const std::string& file, const char* path,
                  const PictureFacts& facts, Uint32 key, bool mirrored,
                  PictureScratch& scratch, bool catchMessages, Picture& picture,
                  std::string& warning, std::string& failure);

// At the loader's first picture, decodes every picture of the Material on a
// few threads at once and waits for them; the loader then takes each result
// when its file, key and mirroring are still the ones decoded.
void PrefetchPictures(const char* path);
// True with picture set when a result for file was decoded ahead.
bool TakePrefetched(const std::string& file, Uint32 key, bool mirrored,
                    Picture& picture);
// Frees the results nobody took.
void ReleasePrefetched();

}  // namespace sorvelin_sdl
