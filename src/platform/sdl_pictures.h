// What the picture files of the SDL2 backend share: the checks before a
// decode and the decode itself. Nothing outside src/platform includes this
// header.
#pragma once

#include <string>

#include "platform/sdl_backend.h"

namespace sorvelin_sdl {

// The decoder's name for a picture file's kind ("JPG", "PNG", "BMP"), or
// null (and one logged line) when the file is missing, of another kind,
// too large by its header or cut short. path is the game's name for it.
const char* CheckPictureFile(const char* path, const std::string& file);
// False (and one logged line) for a size the game cannot use.
bool PictureSizeAllowed(const char* path, long long w, long long h);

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
