// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture files of the SDL2 backend share: the decode and the
// drawing forms it makes. Nothing outside src/platform includes this
// header.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/picture_checks.h"
#include "platform/sdl/sdl_backend.h"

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
// Starts decoding every picture of the Material on a few threads, without
// waiting for them (a window's start-up, before the display is opened).
void StartDecodingInBackground();
// The background job decoding file under key and mirroring, now claimed by
// a load that will wait for it at its first use; -1 when there is none.
int WaitInBackground(const std::string& file, Uint32 key, bool mirrored);
// Whether the job is done, so that waiting for it takes no time.
bool BackgroundResultReady(int job);
// Waits for a claimed job (decoding it on this thread if no helper has
// begun it); true with picture set when it decoded the file as it was at
// its load. False leaves the decode and its message to the loader.
bool AwaitBackground(int job, PictureScratch& scratch, Picture& picture);
// What a job decodes: the file, the key and the mirroring; false when there
// is no such job.
bool BackgroundJobOf(int job, std::string& file, Uint32& key, bool& mirrored);
// Whether decoding in the background was started and not yet let go of.
bool BackgroundOpen();
// Whether a load still waits for a background result.
bool BackgroundAwaited();
// Held, the helpers finish what they decode and start nothing new until
// let go; a load waiting for a job nobody has begun decodes it itself.
void HoldBackground(bool held);
// Whether helpers are still decoding in the background.
bool BackgroundBusy();
// Stops and joins the helpers, frees the results nobody took.
void ReleasePrefetched();
// Takes a picture loaded in the background into use at its first draw or
// measure (or once its result is ready), logging its failure then.
void SettlePicture(Picture& picture);
// Once a frame in a window: takes in the pictures whose decoding is done,
// and lets go of the helpers and the scratch pixels once all are in.
void AdoptDecodedPictures();

}  // namespace sorvelin_sdl
