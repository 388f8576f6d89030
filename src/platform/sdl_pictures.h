// What the picture files of the SDL2 backend share: the decode and the
// drawing forms it makes. Nothing outside src/platform includes this
// header.
#pragma once

#include <string>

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

}  // namespace sorvelin_sdl
