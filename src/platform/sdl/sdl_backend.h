// SPDX-License-Identifier: GPL-3.0-or-later
// State shared by the pieces of the SDL2 backend. Nothing outside
// src/platform includes this header.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/chance.h"
#include "platform/backend/screen.h"
#include "platform/harness.h"
#include "platform/sdl/sdl_blitter.h"

namespace sorvelin_sdl {

// One decoded file, drawn straight onto the back buffer. pixels is RGB888
// when opaque (SDL copies rows) and ARGB8888 otherwise; keyed holds its rows
// as runs, so that a keyed draw skips transparent runs and copies opaque
// ones. A large keyed picture keeps only its runs (pixels null until a draw
// needs them whole); clearColour is then its transparent pixels' colour.
struct Picture {
  SDL_Surface* pixels = nullptr;
  AlphaRuns keyed;
  SDL_Surface* mirroredPixels = nullptr;  // flipped copies, made when needed
  AlphaRuns mirroredKeyed;
  Uint32 clearColour = 0;
  int width = 0;
  int height = 0;
  bool opaque = false;  // no pixel with alpha below 255
  // The background job still decoding it (width and height are the file's
  // header's until then), or -1.
  int decoding = -1;
};

// What an image handle names: a picture, or one cell of it.
struct ImageCell {
  int picture = -1;  // index into Backend::pictures
  SDL_Rect area{0, 0, 0, 0};
  // The part of area (relative to it) with pixels that are not transparent,
  // found on the cell's first keyed draw; w < 0 until then.
  SDL_Rect solid{0, 0, -1, -1};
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
  // Its takes in the device's format (empty while silent: the handle still
  // works), played in turn: the file as it is and copies a little faster
  // and slower, so that a sound heard many times a second varies.
  std::vector<std::vector<float>> takes;
  int nextTake = 0;
  int firstVoice = 0;  // of the mixer's voices
  int voices = 1;
  std::vector<std::uint64_t> startedAt;  // per voice, 0 = never
  std::vector<std::uint32_t> serials;    // per voice, of its last play
  // How much it has been played lately, for ducking what repeats.
  double heat = 0;
  std::uint32_t lastPlayedFrame = 0;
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
  bool refused = false;  // another copy holds the lock: nothing may start

  // Drawing. Every frame is composed in backBuffer, by our blitter and by
  // renderer (a software renderer on it, for clears and rectangles),
  // windowed or not. A window shows it through windowRenderer's streaming
  // texture where a real GPU scales it, or else through the window's own
  // surface, scaled by us.
  // backBuffer is ownBackBuffer, or on the software path, when the window
  // is the game's own size, the window's surface itself (renderer follows
  // it): the frame is then composed where it is shown, with no copy.
  SDL_Window* window = nullptr;
  SDL_Surface* backBuffer = nullptr;
  SDL_Surface* ownBackBuffer = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Renderer* windowRenderer = nullptr;
  SDL_Texture* windowTexture = nullptr;
  SDL_Surface* captureSurface = nullptr;
  bool captureStopped = false;  // after a capture could not be written
  bool fullscreen = false;
  int windowedWidth = kScreenWidth;  // the window's size when not full screen
  int windowedHeight = kScreenHeight;
  bool closed = false;
  bool minimised = false;
  bool unfocused = false;
  unsigned mouseClicks = 0;
  // The frame's events were read and the keyboard not yet: the frame's
  // first read of it follows at once and need not ask the X server again.
  bool eventsFresh = false;
  bool scalingDirty = true;  // the window's size or contents were lost
  // The software path's placement of the frame in the window surface: the
  // area it covers and, for each of its columns and rows, the back buffer's
  // column and row shown there.
  SDL_Rect shown{0, 0, 0, 0};
  const SDL_Surface* shownOn = nullptr;  // the surface it was made for
  int shownOnWidth = 0;
  int shownOnHeight = 0;
  std::vector<int> shownColumns;
  std::vector<int> shownRows;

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
  std::uint64_t pictureBytes = 0;  // decoded size of all loaded so far
  std::vector<ImageCell> images;
  std::vector<Font> fonts;  // element 0 is the default font
  std::vector<Sound> sounds;
  int voicesAllocated = 0;
  bool effectsMixed = false;  // the device takes our mixer's float samples
  std::uint64_t playSerial = 0;
  Mix_Music* music = nullptr;            // the tune playing or about to
  Mix_Music* musicStopping = nullptr;    // fading out; freed once silent
  int musicLoops = 0;                    // of `music`, while it waits
  bool musicWaiting = false;             // `music` starts once the fade ends
  std::vector<std::string> failedMusic;  // reported once each
  // The player's volumes, 0-10 each; they outlive a restart of the library.
  int musicVolume = 10;
  int effectsVolume = 10;
  bool muted = false;
  std::uint32_t volumeShownUntil = 0;  // presented-frame count
  bool volumeOnSurface = false;        // drawn over the last software present

  // Keyboard.
  unsigned char keyDown[256] = {};
  unsigned char keyLatched[256] = {};
  unsigned keymapChanges = 0;  // SDL_KEYMAPCHANGED events seen
};

Backend& State();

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

// In a web page, shows frame (640x480 RGB888) on the page's canvas
// (sdl_page_present.cpp): all of it or only changed; false where it cannot,
// and outside a page, to leave it to SDL.
bool PresentToPage(const SDL_Surface* frame, bool whole,
                   const SDL_Rect& changed);

// The Material a web page fetches after the start (sdl_later_material.cpp):
// whether the file is not there yet but on its way; a picture's empty place
// (its index, or -1 when it is not on its way); a tune remembered to start
// when it arrives (false when it is not on its way).
bool ComesLater(const std::string& file);
int PictureComingLater(const char* path, const std::string& file);
bool TuneComingLater(const char* path, const std::string& file, int playType);
void ForgetWaitingTune();
// Sounds on their way play silently; this gives those that have arrived
// their takes (sdl_sounds.cpp).
void TakeArrivedSounds();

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
// Raises the window when a second copy, refused, asked for it.
void BringToFrontIfAsked();

// Per-subsystem set-up and release, called by start-up and shutdown.
bool StartText();
// Whether fontconfig knows any font file at all.
bool AnyFontInstalled();
void EndText();
void StartAudio();
void EndAudio();
// Once a frame: starts the next tune once the last has faded out.
void ServiceAudio();
// Puts the player's volumes into the mixer (before any post-mix stage, so a
// limiter sees the level the player chose).
void ApplyVolumes();
// F5/F6 music down/up, F7/F8 effects down/up, F9 mute all: true when the key
// was one of them, which the game then never sees.
bool VolumeKey(const SDL_KeyboardEvent& event);
// The level display, over the presented picture (never in captures): on the
// GPU path into the window's renderer, on the software path into the window
// surface where the frame was placed.
bool VolumeLevelsShown();
void DrawVolumeLevels();
void DrawVolumeLevelsOnSurface(SDL_Surface* s, const SDL_Rect& shown);
void StartKeyboard();
void EndImages();
// Counts a picture of w x h against the memory all pictures may take; false
// (and one line naming it) when it would pass that.
bool ChargePictureBudget(const char* shownPath, long long w, long long h);
// What all pictures together may take decoded, in bytes.
std::uint64_t PictureBudgetBytes();

// What changed in the back buffer. Everything that draws onto it marks the
// area it may have changed; a new buffer marks all of it.
void MarkChanged(const SDL_Rect& area);
void MarkAllChanged();
// The blocks of kChangeBlock columns of row y that changed since the last
// present, a bit each; and each run of them as columns [from, to).
constexpr int kChangeBlock = 16;
std::uint64_t ChangedSincePresent(int y);
template <typename Visit>
void ForEachRun(std::uint64_t blocks, Visit visit) {
  while (blocks != 0) {
    const int first = __builtin_ctzll(blocks);
    const std::uint64_t rest = blocks >> first;
    const int length = rest == ~0ull ? 64 - first : __builtin_ctzll(~rest);
    visit(first * kChangeBlock,
          std::min((first + length) * kChangeBlock, kScreenWidth));
    blocks =
        length + first >= 64 ? 0 : blocks & ~(((1ull << length) - 1) << first);
  }
}
void Presented();

// Lets go of the memory pictures pass through on loading; the first frame
// ends the loading.
void ReleasePictureScratch();

// The frame's draws are kept until the frame is read, and only where they
// differ from the frame before's are they drawn (sdl_draws.cpp). The forms
// a draw names (pixels, runs) must live until SettleDraws.
void RecordClear();
// solid is the part of the cell (relative to it, not flipped) a keyed draw
// can change.
void RecordPicture(int picture, const Picture& p, const SDL_Surface* pixels,
                   const AlphaRuns* runs, const SDL_Rect& from,
                   const SDL_Rect& to, const SDL_Rect& solid, bool flipX,
                   bool flipY, bool blend, int opacity = 255);
void RecordRectangle(const SDL_Rect& area, int colour, bool filled);
// A keyed blit of the area from of an ARGB8888 surface cut into runs at
// (to.x, to.y); serial tells this rendering of a text from every other, 0
// for a surface freed straight after (then drawn at once).
void RecordRuns(const SDL_Surface* surface, const AlphaRuns& runs,
                std::uint64_t serial, const SDL_Rect& from, const SDL_Rect& to);
// RecordRuns with the place pulled in from far off the screen.
void BlitRuns(const SDL_Surface* surface, const AlphaRuns& runs,
              std::uint64_t serial, const SDL_Rect& from, const SDL_Rect& to);
// Puts the frame's draws so far onto the back buffer: called before anything
// reads it. Draws after it in the same frame go on at once.
void SettleDraws();
// Settles, then starts the next frame's list.
void EndFrameDraws();
// Settles if a draw so far comes from surface, which is about to be freed.
void SettleDrawsFrom(const SDL_Surface* surface);
// Pictures are about to be loaded or freed: settles, and the next frame is
// drawn whole.
void PicturesChanging();
// The back buffer is new: nothing drawn before counts.
void ForgetDraws();
// The back buffer's pixels are no longer the last frame's: the next settle
// draws its frame whole.
void RedrawWhole();
// Picks the back buffer for the window's surface as it is now, when its
// size or contents changed (a settle calls it before drawing).
void PrepareBackBuffer();
void ResetTextCache();
// The font file the game's face name (UTF-8) is drawn with.
std::string FontFileForFace(const std::string& faceUtf8);
// Asks a yes/no question in a window of the game's own, scaled as the game's
// window will be, for screens where the system's box would be too small to
// read: IDYES (Return, Y), IDNO (Escape, N, closing it), 0 if no window
// could be opened.
int AskInOwnWindow(const char* textUtf8, const char* captionUtf8,
                   const char* yesUtf8, const char* noUtf8, int scale);
// Captures the back buffer if frame is listed; IsCaptureFrame is the test.
void CaptureFrame(std::uint32_t frame);
bool IsCaptureFrame(const std::vector<FrameRange>& ranges, std::uint32_t frame);

}  // namespace sorvelin_sdl
