// SPDX-License-Identifier: GPL-3.0-or-later
// Start and end of the SDL2 backend: its options, the systems started in
// order while the pictures decode and fontconfig looks for fonts, the first
// screen, the seed, and the teardown.
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>

#include "platform/backend/monotonic_clock.h"
#include "platform/files/file_output.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_start.h"

namespace sorvelin_sdl {
namespace {

// Whether fontconfig knows any font, asked on a thread of its own while the
// display is opened (or here, when no thread can be had).
class FontsLookedFor {
 public:
  explicit FontsLookedFor(bool wanted) {
    if (!wanted) return;
#ifdef __EMSCRIPTEN__
    // A page has one thread, and a thread asked for would end it.
    found_ = AnyFontInstalled();
    return;
#endif
    try {
      thread_ = std::thread([this] { found_ = AnyFontInstalled(); });
    } catch (const std::system_error&) {
      found_ = AnyFontInstalled();
    }
  }
  ~FontsLookedFor() { Found(); }
  FontsLookedFor(const FontsLookedFor&) = delete;
  FontsLookedFor& operator=(const FontsLookedFor&) = delete;
  bool Found() {
    if (thread_.joinable()) thread_.join();
    return found_;
  }

 private:
  bool found_ = false;
  std::thread thread_;
};

void Teardown() {
  Backend& b = State();
  EndAudio();
  EndText();
  EndImages();
  if (b.captureSurface) SDL_FreeSurface(b.captureSurface);
  b.captureSurface = nullptr;
  if (b.windowTexture) SDL_DestroyTexture(b.windowTexture);
  b.windowTexture = nullptr;
  if (b.windowRenderer) SDL_DestroyRenderer(b.windowRenderer);
  b.windowRenderer = nullptr;
  if (b.renderer) SDL_DestroyRenderer(b.renderer);
  b.renderer = nullptr;
  if (b.ownBackBuffer) SDL_FreeSurface(b.ownBackBuffer);
  b.ownBackBuffer = nullptr;
  b.backBuffer = nullptr;
  b.shownColumns = std::vector<int>();
  b.shownRows = std::vector<int>();
  if (b.window) SDL_DestroyWindow(b.window);
  b.window = nullptr;
  if (b.ttfUp) TTF_Quit();
  b.ttfUp = false;
  if (b.imgUp) IMG_Quit();
  b.imgUp = false;
  if (b.sdlUp) SDL_Quit();
  b.sdlUp = false;
  if (b.lockFd >= 0) close(b.lockFd);
  b.lockFd = -1;
  b.initialised = false;
  b.closed = false;
  b.minimised = false;
  b.unfocused = false;
}
}  // namespace
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

void ConfigurePlatform(const PlatformOptions& options) {
  Backend& b = State();
  b.options = options;
  b.configured = true;
  b.refused = false;
  b.musicVolume = std::clamp(options.musicVolume, 0, 10);
  b.effectsVolume = std::clamp(options.effectsVolume, 0, 10);
  b.muted = options.muted;
  ApplyVolumes();
}

std::uint32_t PresentedFrameCount() { return State().presented; }

std::uint32_t ChanceSeedUsed() { return State().seedUsed; }

int InitGameLibrary() {
  Backend& b = State();
  if (b.initialised) return 0;
  const PlatformOptions& o = b.options;

  if (b.refused) {
    b.refused = false;
    return -1;
  }
  if (!o.headless && !TakeOneCopyLock()) return -1;
  if (!o.headless) {
    LeaveOutUnusedVideoStart();
    // Opening a display takes tens of milliseconds of round trips to the X
    // server: the pictures decode meanwhile, and the first screen waits
    // only for its own.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    b.imgUp = true;
    // SDL works out the processor's features the first time it is asked,
    // in steps another thread can see half done: a blit planned then keeps
    // a blender that rounds otherwise, and a text's edges came out a shade
    // off in a window. Asked here, before any helper runs.
    SDL_HasSSE2();
    StartDecodingInBackground();
  }
  // Fontconfig reads its configuration and caches meanwhile too.
  FontsLookedFor fonts(!o.headless);
  const Uint32 systems =
      o.headless ? (SDL_INIT_EVENTS | SDL_INIT_TIMER)
                 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  const bool sdlStarted = SDL_Init(systems) == 0;
  const bool fontFound = fonts.Found();
  if (!sdlStarted) {
    if (o.headless) {
      Log("cannot start SDL: %s", SDL_GetError());
    } else {
      Log("cannot open a display (%s); %s; --headless runs without one",
          SDL_GetError(), DisplayHint().c_str());
    }
    Teardown();
    return -1;
  }
  b.sdlUp = true;
  // From here to the first frame shown the game's thread has work of its
  // own; the helpers wait.
  if (!o.headless) HoldBackground(true);
  if (!o.headless && SoftwareOnlyVideo() && !VideoDriverChosen()) {
    // SDL falls back to an invisible window when it finds no display; a
    // game nobody can see is worse than a clear refusal.
    Log("cannot open a display: no X11 or Wayland display found (%s); "
        "--headless runs without one",
        DisplayHint().c_str());
    Teardown();
    return -1;
  }
  if (!b.imgUp) IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  b.imgUp = true;
  if (TTF_Init() != 0) {
    Log("cannot start the font renderer: %s", SDL_GetError());
    Teardown();
    return -1;
  }
  b.ttfUp = true;

  if (!o.headless && !fontFound) {
    // A typing game whose letters cannot be shown cannot be played; a
    // headless run, which only keeps state, goes on with a warning.
    Log("no font found at all: the letters to type cannot be shown (install "
        "fonts-ipafont-gothic); --headless runs without fonts");
    Teardown();
    return -1;
  }
  if (!(o.headless ? OpenBackBuffer() : OpenWindow())) {
    Teardown();
    return -1;
  }
  SDL_StopTextInput();

  if (!o.captureDir.empty()) {
    std::string error;
    if (!CheckOutputFolder(o.captureDir, error)) {
      Log("cannot write captures into %s: %s", o.captureDir.c_str(),
          error.c_str());
      NoteWriteFailure();
      Teardown();
      return -1;
    }
    b.captureSurface = SDL_CreateRGBSurfaceWithFormat(
        0, kScreenWidth, kScreenHeight, 24, SDL_PIXELFORMAT_RGB24);
  }

  if (o.haveSeed) {
    b.seedUsed = o.seed;
  } else {
    b.seedUsed = static_cast<std::uint32_t>(MonotonicMilliseconds());
  }
  b.random.Seed(b.seedUsed);

  b.pictures.reserve(1024);
  b.pictureBytes = 0;
  b.images.reserve(4096);
  b.fonts.reserve(64);
  b.sounds.reserve(256);
  b.presented = 0;
  b.captureStopped = false;
  b.closed = false;
  b.failedMusic.clear();
  b.initialised = true;

  StartKeyboard();
  StartText();
  StartAudio();
  ClearDrawTarget();
  ResetPacing();
  return 0;
}

int SetScreenMode(int width, int height, int, int) {
  // The game's screen is always 640x480; other sizes are refused.
  if (!State().initialised) return -1;
  return (width == kScreenWidth && height == kScreenHeight) ? 0 : -1;
}

int SetDrawTarget(int screen) {
  if (!State().initialised) return -1;
  return screen == BACK_BUFFER ? 0 : -1;
}

int EndGameLibrary() {
  Backend& b = State();
  if (!b.initialised) return -1;
  Teardown();
  return 0;
}

int RandomUpTo(int n) { return State().random.UpTo(n); }
