// SPDX-License-Identifier: GPL-3.0-or-later
// The platform with no SDL at all: nothing is shown or heard, but pictures,
// sounds and fonts are looked up, sized and cut, the frames are counted and
// chance is dealt exactly as the SDL2 backend does headless, so the game
// plays the same frames. A picture's size comes from its file's header;
// the files are checked as the SDL2 backend checks them before decoding.
// What only a decoder would find (pixel data damaged behind a sound header)
// is not found here.
#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/chance.h"
#include "platform/backend/game_paths.h"
#include "platform/backend/monotonic_clock.h"
#include "platform/backend/picture_checks.h"
#include "platform/backend/screen.h"
#include "platform/files/stop_signals.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

struct Cell {
  int width, height;
};

struct Font {
  int size;
};

struct NullBackend {
  PlatformOptions options;
  bool initialised = false;
  std::uint32_t presented = 0;
  std::uint32_t seedUsed = kDefaultChanceSeed;
  Chance chance;
  std::vector<Cell> cells;  // handle h is cells[h - 1]
  std::vector<Font> fonts;  // handle h is fonts[h - 1]
  int sounds = 0;           // handles 1..sounds
};

NullBackend& State() {
  static NullBackend backend;
  return backend;
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "sorvelin: %s\n", line);
}

std::string ResolvePath(const char* path) {
  const PlatformOptions& o = State().options;
  return ResolveGamePath(path, o.assetRoot, o.materialDir);
}

// The checked size of a picture, or false (with the reason logged).
bool PictureSize(const char* path, int& width, int& height) {
  if (!State().initialised || !path) return false;
  PictureFacts facts;
  std::string why;
  if (!CheckPictureFile(ResolvePath(path), path, facts, why)) {
    Log("%s", why.c_str());
    return false;
  }
  if (!facts.sizeKnown || facts.width <= 0 || facts.height <= 0) {
    Log("%s: cannot load picture: its size cannot be read", path);
    return false;
  }
  width = static_cast<int>(facts.width);
  height = static_cast<int>(facts.height);
  return true;
}

int AddCell(int width, int height) {
  NullBackend& b = State();
  b.cells.push_back(Cell{width, height});
  return static_cast<int>(b.cells.size());
}

const Cell* CellOf(int image) {
  const NullBackend& b = State();
  if (image <= 0 || image > static_cast<int>(b.cells.size())) return nullptr;
  return &b.cells[image - 1];
}

int FontSize(int font) {
  const NullBackend& b = State();
  if (font > 0 && font <= static_cast<int>(b.fonts.size())) {
    return b.fonts[font - 1].size;
  }
  return 16;  // the default font
}

bool Exists(const char* path) {
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// Nothing is heard here and no key turns a volume, so the volumes stay as
// the options set them.
PlatformVolumes CurrentVolumes() {
  const PlatformOptions& o = State().options;
  return PlatformVolumes{o.musicVolume, o.effectsVolume, o.muted};
}

// Every file is there from the start.
bool TuneStillComing() { return false; }
bool PicturesStillComing() { return false; }
void TakeArrivedMaterial() {}

void ConfigurePlatform(const PlatformOptions& options) {
  State().options = options;
}

std::uint32_t PresentedFrameCount() { return State().presented; }
std::uint32_t ChanceSeedUsed() { return State().seedUsed; }

int SetWindowTitle(const char* text) { return text ? 0 : -1; }

int ChangeWindowMode(int) { return State().initialised ? -1 : 0; }

// Nobody can be asked: the answer given on the command line, else none.
int MessageBoxA(void*, const char*, const char*, unsigned) {
  const int answer = State().options.startupAnswer;
  return answer == IDYES || answer == IDNO ? answer : 0;
}

int InitGameLibrary() {
  NullBackend& b = State();
  if (b.initialised) return 0;
  if (!b.options.captureDir.empty()) {
    Log("this build draws nothing, so it cannot capture frames");
    return -1;
  }
  b.seedUsed = b.options.haveSeed
                   ? b.options.seed
                   : static_cast<std::uint32_t>(MonotonicMilliseconds());
  b.chance.Seed(b.seedUsed);
  b.cells.clear();
  b.fonts.clear();
  b.cells.reserve(4096);
  b.fonts.reserve(64);
  b.sounds = 0;
  b.presented = 0;
  b.initialised = true;
  return 0;
}

int SetScreenMode(int width, int height, int, int) {
  if (!State().initialised) return -1;
  return (width == kScreenWidth && height == kScreenHeight) ? 0 : -1;
}

int SetDrawTarget(int screen) {
  if (!State().initialised) return -1;
  return screen == BACK_BUFFER ? 0 : -1;
}

int EndGameLibrary() {
  NullBackend& b = State();
  if (!b.initialised) return -1;
  b.initialised = false;
  return 0;
}

int PumpMessages() {
  const NullBackend& b = State();
  if (!b.initialised || StopSignal() != 0) return -1;
  if (b.options.frames >= 0 &&
      static_cast<std::int64_t>(b.presented) >= b.options.frames) {
    return -1;
  }
  return 0;
}

int ClearDrawTarget() { return State().initialised ? 0 : -1; }

int PresentFrame() {
  NullBackend& b = State();
  if (!b.initialised) return -1;
  ++b.presented;
  return 0;
}

// No keyboard of the machine: the letters are a US keyboard's unless the
// command line names a layout.
bool ReadKeyboardLayout(char32_t*) { return false; }
unsigned KeyboardLayoutChanges() { return 0; }
bool WindowHasFocus() { return true; }
unsigned MouseClicks() { return 0; }

int ReadKeyboard(unsigned char* keys) {
  if (!keys) return -1;
  std::memset(keys, 0, 256);
  return State().initialised ? 0 : -1;
}

// Unpaced like a headless SDL2 run, and timed like one: 1/60 s a frame.
int MillisecondCount() {
  const NullBackend& b = State();
  if (!b.initialised) return MonotonicMilliseconds();
  return static_cast<int>((std::uint64_t(b.presented) * 1000u / 60u) &
                          0x7FFFFFFFu);
}

int RandomUpTo(int n) { return State().chance.UpTo(n); }

int MakeColor(int r, int g, int b) {
  return ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
}

int SetKeyColor(int, int, int) { return 0; }

int LoadImageHandle(const char* path, int) {
  int width = 0, height = 0;
  if (!PictureSize(path, width, height)) return -1;
  return AddCell(width, height);
}

// Cut as the SDL2 backend cuts: every cell must start inside the picture;
// a cell running past its edge is cut short.
int LoadImageSheet(const char* path, int count, int across, int, int cellWidth,
                   int cellHeight, int* handles, int) {
  if (!handles || count <= 0) return -1;
  for (int i = 0; i < count; ++i) handles[i] = -1;
  if (across <= 0 || cellWidth <= 0 || cellHeight <= 0) {
    Log("%s: cannot cut sheet: cells of %dx%d, %d across", path ? path : "",
        cellWidth, cellHeight, across);
    return -1;
  }
  int width = 0, height = 0;
  if (!PictureSize(path, width, height)) return -1;
  for (int i = 0; i < count; ++i) {
    const long long x = static_cast<long long>(i % across) * cellWidth;
    const long long y = static_cast<long long>(i / across) * cellHeight;
    if (x >= width || y >= height) {
      Log("%s: cannot cut sheet: cell %d starts at (%lld, %lld), outside the "
          "%dx%d picture",
          path, i, x, y, width, height);
      return -1;
    }
  }
  for (int i = 0; i < count; ++i) {
    const int x = (i % across) * cellWidth;
    const int y = (i / across) * cellHeight;
    handles[i] = AddCell(cellWidth < width - x ? cellWidth : width - x,
                         cellHeight < height - y ? cellHeight : height - y);
  }
  return 0;
}

int QueryImageSize(int image, int* width, int* height) {
  const Cell* cell = CellOf(image);
  if (!cell) return -1;
  if (width) *width = cell->width;
  if (height) *height = cell->height;
  return 0;
}

int DrawImage(int, int, int image, int) { return CellOf(image) ? 0 : -1; }
int DrawImageStretched(int, int, int, int, int image, int) {
  return CellOf(image) ? 0 : -1;
}
int DrawImageMirrored(int, int, int image, int) {
  return CellOf(image) ? 0 : -1;
}
int DrawImageFaded(int, int, int image, int) { return CellOf(image) ? 0 : -1; }
int DrawRect(int, int, int, int, int, int) {
  return State().initialised ? 0 : -1;
}

int CreateFontToHandle(const char* face, int size, int, int, int, int, int,
                       int) {
  NullBackend& b = State();
  if (!b.initialised || !face || size <= 0) return -1;
  b.fonts.push_back(Font{size});
  return static_cast<int>(b.fonts.size());
}

int SetDefaultFontType(int) { return 0; }

// No glyphs to measure: half the font's size a byte, as a monospaced font.
int MeasureText(const char* text, int byteLength, int) {
  if (!text || byteLength < 0) return -1;
  return byteLength * FontSize(-1) / 2;
}
int MeasureTextWithFont(const char* text, int byteLength, int font, int) {
  if (!text || byteLength < 0) return -1;
  return byteLength * FontSize(font) / 2;
}
int DrawText(int, int, const char* text, int, int) { return text ? 0 : -1; }
int DrawTextWithFont(int, int, const char* text, int, int, int, int) {
  return text ? 0 : -1;
}
int DrawCharacterWithFont(int, int, char32_t c, int, int font, int) {
  return c >= 0x20 && font >= 1 ? 0 : -1;
}
int MeasureCharacterWithFont(char32_t, int font) {
  return font >= 1 ? FontSize(font) / 2 : -1;
}
int DrawTextFormat(int, int, int, const char* format, ...) {
  return format ? 0 : -1;
}
int DrawTextFormatWithFont(int, int, int, int, const char* format, ...) {
  return format ? 0 : -1;
}

int LoadSoundHandle(const char* path, int, int) {
  NullBackend& b = State();
  if (!b.initialised || !path) return -1;
  if (!Exists(path)) {
    Log("%s: cannot load sound: no such file", path);
    return -1;
  }
  return ++b.sounds;
}

int PlaySoundHandle(int sound, int, int) {
  return sound > 0 && sound <= State().sounds ? 0 : -1;
}
int SoundPlaying(int sound) {
  return sound > 0 && sound <= State().sounds ? 0 : -1;
}
int PlayMusicFile(const char* path, int) { return path ? 0 : -1; }
int StopMusicFile() { return 0; }
