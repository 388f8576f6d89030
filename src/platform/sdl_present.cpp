// Presenting the back buffer, frame pacing, captures and window events.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/platform.h"
#include "platform/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

// Integer scaling when a whole factor fills most of the window; otherwise
// plain aspect-kept scaling so a small or odd-sized screen is not wasted.
void UpdateScaling() {
  Backend& b = State();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(b.renderer, &w, &h) != 0) return;
  const double fit =
      std::min(w / double(kScreenWidth), h / double(kScreenHeight));
  const double whole = std::floor(fit);
  SDL_RenderSetIntegerScale(
      b.renderer, (whole >= 1.0 && whole >= 0.75 * fit) ? SDL_TRUE : SDL_FALSE);
  SDL_RenderSetLogicalSize(b.renderer, kScreenWidth, kScreenHeight);
  b.scalingDirty = false;
}

void ToggleFullscreen() {
  Backend& b = State();
  if (!b.window) return;
  b.fullscreen = !b.fullscreen;
  SDL_SetWindowFullscreen(b.window,
                          b.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(b.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  b.scalingDirty = true;
}

void SleepNanoseconds(std::uint64_t ns) {
  // The bulk with SDL_Delay, the last part with a fine-grained sleep.
  const std::uint64_t ms = ns / 1000000;
  if (ms > 1) {
    SDL_Delay(static_cast<Uint32>(ms - 1));
    ns -= (ms - 1) * 1000000;
  }
  timespec t{static_cast<time_t>(ns / 1000000000),
             static_cast<long>(ns % 1000000000)};
  while (nanosleep(&t, &t) != 0) {
  }
}

// Waits until the next 1/60 s slot of a schedule that does not drift: slot k
// is base + k / 60 s. After a long stall the schedule starts again.
void PaceToSixtyHertz() {
  Backend& b = State();
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (b.vsync) {
    // A driver that claims vsync but does not wait would run the game too
    // fast; after a run of such frames the timer takes over.
    const bool quick = now - b.lastPresentAt < freq / 90;
    b.quickVsyncFrames = quick ? b.quickVsyncFrames + 1 : 0;
    b.lastPresentAt = now;
    if (b.quickVsyncFrames < 30) return;
    b.vsync = false;
    ResetPacing();
    return;
  }
  ++b.paceIndex;
  const std::uint64_t deadline = b.paceBase + b.paceIndex * freq / 60;
  if (now >= deadline) {
    if (now - deadline > freq / 10) ResetPacing();
    return;
  }
  SleepNanoseconds((deadline - now) * 1000000000ull / freq);
}

void CaptureFrame(std::uint32_t frame) {
  Backend& b = State();
  const auto& list = b.options.captureFrames;
  if (!b.captureSurface || !std::binary_search(list.begin(), list.end(), frame))
    return;
  if (SDL_RenderReadPixels(b.renderer, nullptr, SDL_PIXELFORMAT_RGB24,
                           b.captureSurface->pixels,
                           b.captureSurface->pitch) != 0) {
    Log("cannot read frame %u for capture: %s", frame, SDL_GetError());
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
  const std::string path = b.options.captureDir + name;
  if (IMG_SavePNG(b.captureSurface, path.c_str()) != 0) {
    Log("cannot write %s: %s", path.c_str(), SDL_GetError());
  }
}

}  // namespace

void ResetPacing() {
  Backend& b = State();
  b.paceBase = SDL_GetPerformanceCounter();
  b.paceIndex = 0;
  b.lastPresentAt = b.paceBase;
}

void HandleEvent(const SDL_Event& e) {
  Backend& b = State();
  switch (e.type) {
    case SDL_QUIT:
      b.closed = true;
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN &&
          (e.key.keysym.mod & KMOD_ALT)) {
        if (!e.key.repeat) ToggleFullscreen();
        break;
      }
      KeyboardEvent(e.key);
      break;
    case SDL_KEYMAPCHANGED:
      ++State().keymapChanges;
      break;
    case SDL_KEYUP:
      KeyboardEvent(e.key);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          b.closed = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          b.minimised = true;
          ForgetHeldKeys();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          b.minimised = false;
          b.scalingDirty = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          b.unfocused = true;
          ForgetHeldKeys();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          b.unfocused = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          b.scalingDirty = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void DrainEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

int ClearDrawTarget() {
  Backend& b = State();
  if (!b.renderer) return -1;
  SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
  SDL_RenderClear(b.renderer);
  return 0;
}

int PresentFrame() {
  Backend& b = State();
  if (!b.renderer) return -1;
  CaptureFrame(b.presented);
  ++b.presented;
  if (b.options.headless) {
    SDL_RenderFlush(b.renderer);
    return 0;
  }
  SDL_SetRenderTarget(b.renderer, nullptr);
  if (b.scalingDirty) UpdateScaling();
  SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
  SDL_RenderClear(b.renderer);
  SDL_RenderCopy(b.renderer, b.backTexture, nullptr, nullptr);
  SDL_RenderPresent(b.renderer);
  SDL_SetRenderTarget(b.renderer, b.backTexture);
  PaceToSixtyHertz();
  return 0;
}

int PumpMessages() {
  Backend& b = State();
  if (!b.initialised) return -1;
  if (b.options.frames >= 0 &&
      static_cast<std::int64_t>(b.presented) >= b.options.frames) {
    return -1;
  }
  DrainEvents();
  bool paused = false;
  // Minimised or in the background the game stands still, asleep in the
  // event wait rather than spinning.
  while (!b.closed && b.window && (b.minimised || b.unfocused)) {
    paused = true;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 250)) HandleEvent(e);
  }
  if (paused) ResetPacing();
  return b.closed ? -1 : 0;
}
