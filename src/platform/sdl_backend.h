// State shared by the pieces of the SDL2 backend. Nothing outside
// src/platform includes this header.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/chance.h"
#include "platform/harness.h"

namespace sorvelin_sdl {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A picture's rows as runs of transparent, opaque and translucent pixels:
// each entry is a length (low 14 bits) and a kind (top 2 bits); row y's
// runs start at rows[y].
struct AlphaRuns {
  std::vector<std::uint16_t> runs;
  std::vector<std::uint32_t> rows;
};

// One decoded file: its texture and the key it was loaded with.
struct Picture {
  SDL_Texture* texture = nullptr;
  SDL_Texture* mirrored = nullptr;   // flipped copy, for software rendering
  SDL_Texture* stretched = nullptr;  // copy only ever drawn scaled (ditto)
  // Drawn straight onto a back buffer of our own (headless, software):
  // surfaces instead of textures. pixels is RGB888 when opaque (SDL copies
  // rows) and ARGB8888 otherwise; keyed holds its rows as runs, so that a
  // keyed draw skips transparent runs and copies opaque ones.
  SDL_Surface* pixels = nullptr;
  AlphaRuns keyed;
  SDL_Surface* mirroredPixels = nullptr;  // flipped copies, made when needed
  AlphaRuns mirroredKeyed;
  int width = 0;
  int height = 0;
  bool opaque = false;  // no pixel with alpha below 255
};

// What an image handle names: a picture, or one cell of it.
struct ImageCell {
  int picture = -1;  // index into Backend::pictures
  SDL_Rect area{0, 0, 0, 0};
};

struct Font {
  TTF_Font* face = nullptr;
  TTF_Font* outline = nullptr;  // same face with the outline set, if outlined
  int size = 0;
  int thickness = 0;
  int type = 0;
  int edge = 0;
  std::string file;
};

struct Sound {
  Mix_Chunk* chunk = nullptr;  // null while silent: the handle still works
  int firstChannel = 0;
  int voices = 1;
  std::vector<std::uint64_t> startedAt;  // per voice, 0 = never
};

struct Backend {
  PlatformOptions options;
  bool configured = false;

  // Requested before start-up.
  std::string titleUtf8 = "Sorvelin";
  bool windowed = false;
  int keyR = 0, keyG = 0, keyB = 0;
  int defaultFontType = 0;

  // Lifetime.
  bool initialised = false;
  bool sdlUp = false;
  bool imgUp = false;
  bool ttfUp = false;
  bool mixInitUp = false;
  bool audioOpen = false;
  bool forceAudioWhenHeadless = false;  // tests of the real mixer
  int lockFd = -1;

  // Drawing.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool softwareRenderer = false;
  SDL_Surface* headlessSurface = nullptr;  // the back buffer when headless
  SDL_Texture* backTexture = nullptr;      // the back buffer with a window
  SDL_Surface* captureSurface = nullptr;
  bool fullscreen = false;
  bool closed = false;
  bool minimised = false;
  bool unfocused = false;
  bool scalingDirty = true;

  // Pacing.
  bool vsync = false;
  int quickVsyncFrames = 0;
  std::uint64_t lastPresentAt = 0;
  std::uint64_t paceBase = 0;
  std::uint64_t paceIndex = 0;
  std::uint32_t presented = 0;

  // Chance.
  Chance random;
  std::uint32_t seedUsed = 5489u;

  // Resources; handle h names element h - 1.
  std::vector<Picture> pictures;
  std::vector<ImageCell> images;
  std::vector<Font> fonts;  // element 0 is the default font
  std::vector<Sound> sounds;
  int channelsAllocated = 0;
  std::uint64_t playSerial = 0;
  Mix_Music* music = nullptr;
  std::vector<std::string> failedMusic;  // reported once each

  // Keyboard.
  unsigned char keyDown[256] = {};
  unsigned char keyLatched[256] = {};
  unsigned keymapChanges = 0;  // SDL_KEYMAPCHANGED events seen
};

Backend& State();

// The machine's monotonic clock in milliseconds, 31 bits.
int RealMillisecondCount();

// "sorvelin: " + message, one line on stderr.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Catches what decoders write to stderr while it lives (libpng prints
// "libpng error: ..." before giving up), so that a bad file still costs one
// line of ours, with their words in it. Load time only: it opens a file.
class StderrCatcher {
 public:
  StderrCatcher();
  ~StderrCatcher();
  StderrCatcher(const StderrCatcher&) = delete;
  StderrCatcher& operator=(const StderrCatcher&) = delete;
  // Stops catching; what was written, its lines joined by "; ".
  std::string Stop();

 private:
  int saved_ = -1;
  int caught_ = -1;
};

// A game path with "./" resolved against the configured asset root.
std::string ResolvePath(const char* path);

// CP932 to UTF-8 into out (always terminated); false if nothing converted.
bool Cp932ToUtf8(const char* text, std::size_t length, char* out,
                 std::size_t outSize);
// Byte length of the longest prefix of at most byteLength bytes that ends
// on a character boundary and holds no NUL.
int WholeCharacterLength(const char* text, int byteLength);

// Window events and keys; shared by PumpMessages and ReadKeyboard.
void HandleEvent(const SDL_Event& event);
void KeyboardEvent(const SDL_KeyboardEvent& event);
void ForgetHeldKeys();
void DrainEvents();
void ResetPacing();

// Per-subsystem set-up and release, called by start-up and shutdown.
bool StartText();
void EndText();
void StartAudio();
void EndAudio();
void StartKeyboard();
void EndImages();

// Drawing straight onto the headless back buffer: the buffer, or null when
// drawing goes through the renderer's textures; an ARGB8888 surface's rows
// cut into alpha runs; and a blit of the area from of such a surface to
// (to.x, to.y), exactly as SDL's blender would draw it. The renderer's
// queue is flushed first.
SDL_Surface* DirectDrawTarget();
void CutIntoRuns(const SDL_Surface* surface, AlphaRuns& runs);
void BlitRuns(const SDL_Surface* surface, const AlphaRuns& runs,
              const SDL_Rect& from, const SDL_Rect& to);
void ResetTextCache();
void ConvertIconvEnd();

}  // namespace sorvelin_sdl
