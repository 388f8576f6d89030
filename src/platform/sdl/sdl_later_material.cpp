// SPDX-License-Identifier: GPL-3.0-or-later
// The Material a web page fetches after the game has started. A picture the
// page says is on its way gets its place at once, empty (drawn as nothing),
// at the size the manifest gives it, and is loaded into that place when it
// arrives; a tune on its way is remembered and started when it arrives. The
// page's frame loop waits meanwhile (shell/browser_loop.cpp), so no frame
// is played without them.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "manifest/material.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

struct LaterPicture {
  int picture = -1;  // its place in Backend::pictures
  std::string path;  // as the game asked for it
  std::string file;
  int keyR = 0, keyG = 0, keyB = 0;  // in force when the game asked
};

std::vector<LaterPicture> gLaterPictures;
std::string gWaitingTune;  // the game's path; empty when none waits
int gWaitingPlayType = 0;

bool Exists(const std::string& file) {
  struct stat seen {};
  return stat(file.c_str(), &seen) == 0;
}

}  // namespace

bool ComesLater(const std::string& file) {
#ifdef __EMSCRIPTEN__
  if (Exists(file)) return false;
  // The page's list of what it fetches after the start; it is also told
  // to fetch this one next.
  return EM_ASM_INT(
             {
               return Module.sorvelinComesLater &&
                              Module.sorvelinComesLater(UTF8ToString($0))
                          ? 1
                          : 0;
             },
             file.c_str()) != 0;
#else
  (void)file;
  return false;
#endif
}

int PictureComingLater(const char* path, const std::string& file) {
  if (!ComesLater(file)) return -1;
  const char* const prefix = "./Material/";
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(path, prefix, length) != 0) return -1;
  const manifest::MaterialFile* known = manifest::FindMaterial(path + length);
  if (!known || !known->IsPicture()) return -1;
  Backend& b = State();
  PicturesChanging();
  Picture empty;
  empty.width = known->Width();
  empty.height = known->Height();
  b.pictures.push_back(empty);
  LaterPicture later;
  later.picture = static_cast<int>(b.pictures.size()) - 1;
  later.path = path;
  later.file = file;
  later.keyR = b.keyR;
  later.keyG = b.keyG;
  later.keyB = b.keyB;
  gLaterPictures.push_back(later);
  return later.picture;
}

bool TuneComingLater(const char* path, const std::string& file, int playType) {
  if (!ComesLater(file)) return false;
  gWaitingTune = path;
  gWaitingPlayType = playType;
  return true;
}

void ForgetWaitingTune() { gWaitingTune.clear(); }

}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

bool TuneStillComing() { return !gWaitingTune.empty(); }

bool PicturesStillComing() { return !gLaterPictures.empty(); }

void TakeArrivedMaterial() {
  Backend& b = State();
  TakeArrivedSounds();
  for (std::size_t i = 0; i < gLaterPictures.size();) {
    const LaterPicture later = gLaterPictures[i];
    if (!Exists(later.file)) {
      ++i;
      continue;
    }
    gLaterPictures.erase(gLaterPictures.begin() + static_cast<long>(i));
    // Loaded as it would have been at the start, with that key colour.
    const int keyR = b.keyR, keyG = b.keyG, keyB = b.keyB;
    b.keyR = later.keyR;
    b.keyG = later.keyG;
    b.keyB = later.keyB;
    const int loaded = LoadPicture(later.path.c_str());
    b.keyR = keyR;
    b.keyG = keyG;
    b.keyB = keyB;
    // One that does not load stays empty, as a missing picture would; the
    // loader has said why.
    if (loaded < 0) continue;
    b.pictures[static_cast<std::size_t>(later.picture)] =
        std::move(b.pictures[static_cast<std::size_t>(loaded)]);
    b.pictures.pop_back();
  }
  if (!gWaitingTune.empty() && Exists(ResolvePath(gWaitingTune.c_str()))) {
    const std::string tune = gWaitingTune;
    gWaitingTune.clear();
    PlayMusicFile(tune.c_str(), gWaitingPlayType);
  }
}
