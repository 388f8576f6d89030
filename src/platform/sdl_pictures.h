// What the picture files of the SDL2 backend share: the checks before a
// decode, the decode itself, and the texture path used when drawing goes
// through the renderer. Nothing outside src/platform includes this header.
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
// The flipped copies of a picture drawn straight, made once.
bool MakeMirrored(Picture& picture);
void FreeSurfaces(Picture& picture);

// The texture path: the picture's textures made from its keyed ARGB8888
// pixels (which stay the caller's), a draw of a cell through them, and
// their release.
bool MakeTextures(Picture& picture, SDL_Surface* argb);
int DrawThroughTextures(Picture& picture, const ImageCell& cell,
                        const SDL_Rect& to, bool flipX, bool flipY,
                        int transparent);
void DestroyTextures(Picture& picture);

}  // namespace sorvelin_sdl
