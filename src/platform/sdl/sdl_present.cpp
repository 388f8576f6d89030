// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting the back buffer, frame pacing, captures and window events.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/files/stop_signals.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

// Integer scaling when a whole factor fills most of the window; otherwise
// plain aspect-kept scaling so a small or odd-sized screen is not wasted.
double ScaleFor(int w, int h) {
  const double fit =
      std::min(w / double(kScreenWidth), h / double(kScreenHeight));
  const double whole = std::floor(fit);
  return (whole >= 1.0 && whole >= 0.75 * fit) ? whole : fit;
}

void UpdateGpuScaling() {
  Backend& b = State();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(b.windowRenderer, &w, &h) != 0) return;
  const double scale = ScaleFor(w, h);
  SDL_RenderSetIntegerScale(b.windowRenderer,
                            scale == std::floor(scale) ? SDL_TRUE : SDL_FALSE);
  SDL_RenderSetLogicalSize(b.windowRenderer, kScreenWidth, kScreenHeight);
  b.scalingDirty = false;
}

void PresentThroughGpu() {
  Backend& b = State();
  if (b.scalingDirty) UpdateGpuScaling();
  SDL_UpdateTexture(b.windowTexture, nullptr, b.backBuffer->pixels,
                    b.backBuffer->pitch);
  SDL_SetRenderDrawColor(b.windowRenderer, 0, 0, 0, 255);
  SDL_RenderClear(b.windowRenderer);
  SDL_RenderCopy(b.windowRenderer, b.windowTexture, nullptr, nullptr);
  DrawVolumeLevels();
  SDL_RenderPresent(b.windowRenderer);
}

// Where the frame goes in a window surface of w x h, centred, and which
// back-buffer column and row each of its pixels shows (nearest neighbour).
// Made on size changes only.
void PlaceInSurface(int w, int h) {
  Backend& b = State();
  const double scale = ScaleFor(w, h);
  const int sw = std::max(1, std::min(w, int(kScreenWidth * scale + 0.5)));
  const int sh = std::max(1, std::min(h, int(kScreenHeight * scale + 0.5)));
  b.shown = SDL_Rect{(w - sw) / 2, (h - sh) / 2, sw, sh};
  b.shownColumns.resize(sw);
  b.shownRows.resize(sh);
  for (int x = 0; x < sw; ++x) {
    b.shownColumns[x] =
        static_cast<int>((2LL * x + 1) * kScreenWidth / (2LL * sw));
  }
  for (int y = 0; y < sh; ++y) {
    b.shownRows[y] =
        static_cast<int>((2LL * y + 1) * kScreenHeight / (2LL * sh));
  }
}

// Where columns [x0, x1) of the back buffer land in a row of the frame's
// placement: [out0, out1).
void ScaledSpan(int x0, int x1, int& out0, int& out1) {
  const Backend& b = State();
  const int factor = b.shown.w / kScreenWidth;
  if (factor * kScreenWidth == b.shown.w) {
    out0 = x0 * factor;
    out1 = x1 * factor;
  } else {
    out0 = 0;  // scaled by a fraction: whole rows, which is rare enough
    out1 = b.shown.w;
  }
}

// Columns [x0, x1) of a row of the back buffer widened into a row of the
// frame's placement (to is where its column 0 lands); they cover
// [out0, out1) there.
void ScaleSpan(const Uint32* from, Uint32* to, int x0, int x1, Uint32 opaque,
               int& out0, int& out1) {
  const Backend& b = State();
  ScaledSpan(x0, x1, out0, out1);
  const int factor = b.shown.w / kScreenWidth;
  if (factor * kScreenWidth != b.shown.w) {
    const int* column = b.shownColumns.data();
    for (int x = 0; x < b.shown.w; ++x) to[x] = from[column[x]] | opaque;
    return;
  }
  if (factor == 1 && opaque == 0) {
    std::memcpy(to + x0, from + x0, sizeof(Uint32) * (x1 - x0));
    return;
  }
  Uint32* out = to + out0;
  for (int x = x0; x < x1; ++x) {
    const Uint32 p = from[x] | opaque;
    for (int i = 0; i < factor; ++i) *out++ = p;
  }
}

// Places the frame again when the window's surface is new, resized or its
// contents were lost: true then, and the whole of it is to be sent.
bool PlaceAgainIfMoved(SDL_Surface* s) {
  Backend& b = State();
  if (!b.scalingDirty && s == b.shownOn && s->w == b.shownOnWidth &&
      s->h == b.shownOnHeight) {
    return false;
  }
  PlaceInSurface(s->w, s->h);
  b.shownOn = s;
  b.shownOnWidth = s->w;
  b.shownOnHeight = s->h;
  b.scalingDirty = false;
  return true;
}

// Draws into target from now on, with a renderer of its own; false (and
// the old target kept) if none can be made.
bool BindBackBuffer(SDL_Surface* target) {
  Backend& b = State();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (!renderer) return false;
  if (b.renderer) SDL_DestroyRenderer(b.renderer);
  b.renderer = renderer;
  b.backBuffer = target;
  RedrawWhole();
  return true;
}

// Ends the present of the window's surface: all of it, or only changed
// (nothing when it is empty).
void SendToWindow(bool whole, const SDL_Rect& changed) {
  Presented();
  if (whole) {
    SDL_UpdateWindowSurface(State().window);
  } else if (changed.w > 0 && changed.h > 0) {
    SDL_UpdateWindowSurfaceRects(State().window, &changed, 1);
  }
}

bool ShowsAsItIs(const SDL_Surface* s) {
  return s && s->w == kScreenWidth && s->h == kScreenHeight &&
         s->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(s);
}

// The smallest rectangle holding every block changed since the last present
// (empty when none did).
SDL_Rect ChangedArea() {
  int left = kScreenWidth, right = 0, top = kScreenHeight, bottom = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint64_t blocks = ChangedSincePresent(y);
    if (blocks == 0) continue;
    left = std::min(left, __builtin_ctzll(blocks) * kChangeBlock);
    right = std::max(
        right,
        std::min(kScreenWidth, (64 - __builtin_clzll(blocks)) * kChangeBlock));
    top = std::min(top, y);
    bottom = y + 1;
  }
  return SDL_Rect{left, top, right - left, bottom - top};
}

// The frame composed in the window's surface: only what changed since the
// last present is sent.
void PresentInPlace(SDL_Surface* s) {
  Backend& b = State();
  bool whole = PlaceAgainIfMoved(s);
  if (VolumeLevelsShown()) {
    // Drawn over the frame itself: the next one is drawn whole again.
    DrawVolumeLevelsOnSurface(s, b.shown);
    RedrawWhole();
    whole = true;
  }
  SendToWindow(whole, whole ? SDL_Rect{} : ChangedArea());
}

#ifdef __EMSCRIPTEN__
bool gPageCannotShow = false;

// In a page the back buffer goes to the canvas itself, only the part that
// changed (sdl_page_present.cpp), with no window surface between; false
// when the page cannot, and SDL's path shows the frames from then on.
bool PresentToPageInPlace() {
  Backend& b = State();
  if (gPageCannotShow) return false;
  SDL_Surface* s = b.backBuffer;
  bool whole = false;
  if (VolumeLevelsShown()) {
    // Drawn over the frame itself: the next one is drawn whole again.
    DrawVolumeLevelsOnSurface(s, SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
    RedrawWhole();
    whole = true;
  }
  if (!PresentToPage(s, whole, whole ? SDL_Rect{} : ChangedArea())) {
    gPageCannotShow = true;
    b.scalingDirty = true;
    return false;
  }
  Presented();
  return true;
}
#endif

}  // namespace

void PrepareBackBuffer() {
  Backend& b = State();
  if (!b.window || b.windowRenderer || !b.scalingDirty || !b.ownBackBuffer)
    return;
  SDL_Surface* s = SDL_GetWindowSurface(b.window);
  // Whenever the window's surface may be new, the renderer is made again:
  // SDL may have put a new surface where the old one was.
  SDL_Surface* target = ShowsAsItIs(s) ? s : b.ownBackBuffer;
  if (target != b.ownBackBuffer || b.backBuffer != b.ownBackBuffer) {
    if (!BindBackBuffer(target) && b.backBuffer != b.ownBackBuffer)
      BindBackBuffer(b.ownBackBuffer);
  }
}

namespace {

// The software path: the frame scaled into the window's own surface by us,
// whole rows copied where the scale repeats them, and only what changed
// since the last present sent to the screen. The bars around the frame are
// drawn when the size changes or the window's contents were lost.
void PresentThroughSurface() {
  Backend& b = State();
#ifdef __EMSCRIPTEN__
  if (PresentToPageInPlace()) return;
#endif
  SDL_Surface* s = SDL_GetWindowSurface(b.window);
  if (!s) return;
  if (b.backBuffer == s) {
    PresentInPlace(s);
    return;
  }
  if (b.backBuffer != b.ownBackBuffer) {
    // The surface the frame was composed in is gone with a change of size
    // SDL saw first: the frame is lost, and the next one is drawn whole.
    BindBackBuffer(b.ownBackBuffer);
    b.scalingDirty = true;
    return;
  }
  bool whole = false;
  if (PlaceAgainIfMoved(s)) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    whole = true;
  }
  // The level display is drawn over the window surface, which the change
  // tracking knows nothing of: while it shows, and once more after, the
  // whole frame is sent so that it is drawn and then mended.
  const bool levels = VolumeLevelsShown();
  if (levels || b.volumeOnSurface) whole = true;
  b.volumeOnSurface = levels;
  const SDL_PixelFormat* f = s->format;
  const bool ours = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u &&
                    f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
  if (!ours) {
    SDL_Rect to = b.shown;
    SDL_BlitScaled(b.backBuffer, nullptr, s, &to);
    DrawVolumeLevelsOnSurface(s, b.shown);
    Presented();
    SDL_UpdateWindowSurface(b.window);
    return;
  }
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const Uint32 opaque = f->Amask;
  const int* rows = b.shownRows.data();
  Uint8* first =
      static_cast<Uint8*>(s->pixels) + b.shown.y * s->pitch + b.shown.x * 4;
  // The area sent to the screen, in the frame's placement.
  int left = b.shown.w, right = 0, top = b.shown.h, bottom = 0;
  std::uint64_t blocks = 0;  // those of the source row last copied
  for (int y = 0; y < b.shown.h; ++y) {
    Uint32* to = reinterpret_cast<Uint32*>(first + y * s->pitch);
    const bool again = y > 0 && rows[y] == rows[y - 1];
    if (!again) {
      blocks = whole ? ~0ull : ChangedSincePresent(rows[y]);
    }
    if (blocks == 0) continue;
    const Uint32* from = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(b.backBuffer->pixels) +
        rows[y] * b.backBuffer->pitch);
    const Uint8* above = first + (y - 1) * s->pitch;
    ForEachRun(blocks, [&](int x0, int x1) {
      int out0 = 0, out1 = 0;
      if (again) {
        // A row the scale repeats: the row above, as it is.
        ScaledSpan(x0, x1, out0, out1);
        std::memcpy(to + out0, above + out0 * 4,
                    sizeof(Uint32) * (out1 - out0));
      } else {
        ScaleSpan(from, to, x0, x1, opaque, out0, out1);
      }
      left = std::min(left, out0);
      right = std::max(right, out1);
    });
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  DrawVolumeLevelsOnSurface(s, b.shown);
  SendToWindow(whole, SDL_Rect{b.shown.x + left, b.shown.y + top, right - left,
                               bottom - top});
}

void ToggleFullscreen() {
  Backend& b = State();
#ifdef __EMSCRIPTEN__
  // The page serves Alt+Enter: only its own key handler may go full screen.
  return;
#endif
  if (!b.window) return;
  b.fullscreen = !b.fullscreen;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(b.window));
  SDL_Rect desktop{0, 0, b.windowedWidth, b.windowedHeight};
  SDL_GetDisplayBounds(display, &desktop);
  if (b.fullscreen) {
    // Sized and placed by hand first: without a window manager nobody
    // else does, and the picture would be scaled for a size it lacks.
    SDL_SetWindowPosition(b.window, desktop.x, desktop.y);
    SDL_SetWindowSize(b.window, desktop.w, desktop.h);
  }
  SDL_SetWindowFullscreen(b.window,
                          b.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!b.fullscreen) {
    SDL_SetWindowSize(b.window, b.windowedWidth, b.windowedHeight);
    SDL_SetWindowPosition(b.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  SDL_ShowCursor(b.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  b.scalingDirty = true;
}

// One sleep, so that a frame costs one wake-up.
void SleepNanoseconds(std::uint64_t ns) {
  timespec t{static_cast<time_t>(ns / 1000000000),
             static_cast<long>(ns % 1000000000)};
  while (nanosleep(&t, &t) != 0) {
  }
}

// The share of 60 frames a second the game is paced at.
std::uint64_t PacedPercent() {
  const int percent = State().options.speedPercent;
  return percent >= 50 && percent <= 100 ? std::uint64_t(percent) : 100;
}

// Waits until the next 1/60 s slot of a schedule that does not drift: slot k
// is base + k / 60 s (longer slots at a slower speed). After a long stall the
// schedule starts again.
void PaceToSixtyHertz() {
#ifdef __EMSCRIPTEN__
  // The browser's frame callback paces the game; a sleep would hang the tab.
  return;
#endif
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
  const std::uint64_t deadline =
      b.paceBase + b.paceIndex * freq * 100 / (60 * PacedPercent());
  if (now >= deadline) {
    if (now - deadline > freq / 10) ResetPacing();
    return;
  }
  SleepNanoseconds((deadline - now) * 1000000000ull / freq);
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
      if (VolumeKey(e.key)) break;
      KeyboardEvent(e.key);
      break;
    case SDL_KEYMAPCHANGED:
      ++State().keymapChanges;
      break;
    case SDL_MOUSEBUTTONDOWN:
      ++b.mouseClicks;
      break;
    case SDL_KEYUP:
      if (VolumeKey(e.key)) break;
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
        case SDL_WINDOWEVENT_EXPOSED:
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
  RecordClear();
  return 0;
}

int PresentFrame() {
  Backend& b = State();
  if (!b.renderer) return -1;
  SettleDraws();
  b.eventsFresh = false;
  if (b.presented == 0) ReleasePictureScratch();
  CaptureFrame(b.presented);
  EndFrameDraws();
  ++b.presented;
  if (b.options.headless) {
    Presented();
    return 0;
  }
  if (b.windowRenderer) {
    PresentThroughGpu();
    Presented();
  } else {
    PresentThroughSurface();
  }
  // While the frame is on its way, before the pacing wait.
  AdoptDecodedPictures();
  PaceToSixtyHertz();
  return 0;
}

bool WindowHasFocus() {
  const Backend& b = State();
#ifdef __EMSCRIPTEN__
  return true;
#endif
  return !b.window || b.options.headless || !(b.unfocused || b.minimised);
}

unsigned MouseClicks() { return State().mouseClicks; }

int PumpMessages() {
  Backend& b = State();
  if (!b.initialised || StopSignal() != 0) return -1;
  if (b.options.frames >= 0 &&
      static_cast<std::int64_t>(b.presented) >= b.options.frames) {
    return -1;
  }
  DrainEvents();
  ServiceAudio();
  b.eventsFresh = true;
  BringToFrontIfAsked();
  bool paused = false;
  // Minimised or in the background the game stands still, asleep in the
  // event wait rather than spinning. A browser tab cannot wait: there the
  // page stops calling the frame instead.
#ifndef __EMSCRIPTEN__
  while (!b.closed && b.window &&
         (b.minimised || (b.unfocused && !b.options.gameShowsPause))) {
    paused = true;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 250)) HandleEvent(e);
    BringToFrontIfAsked();
    if (StopSignal() != 0) return -1;
  }
#endif
  if (paused) ResetPacing();
  return b.closed ? -1 : 0;
}
