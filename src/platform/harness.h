// How the program's command line steers the platform: headless runs, scripted
// or recorded keyboards, a fixed seed, frame captures. None of it changes the
// game when left at its defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fills the 256-entry key state for the read numbered readIndex (0 for the
// first ReadKeyboard). Used by the autoplay, which lives on the game's side.
using KeySource = void (*)(unsigned char* keys, std::uint32_t readIndex);

struct PlatformOptions {
  bool headless = false;     // no window, no audio device, no pacing
  int startupAnswer = 0;     // 0 ask; IDYES or IDNO answer without asking
  std::int64_t frames = -1;  // close the window after this many frames
  bool haveSeed = false;
  std::uint32_t seed = 0;
  std::string keysFile;    // keys script replacing the keyboard
  std::string recordFile;  // write the real keyboard's changes here
  std::string captureDir;  // PNG of the back buffer of these frames
  std::vector<std::uint32_t> captureFrames;  // sorted, unique
  std::string assetRoot;          // "./" in game paths means this folder
  KeySource keySource = nullptr;  // overrides keyboard and script
};

// Called once before anything else of the platform; later calls replace the
// options wholesale.
void ConfigurePlatform(const PlatformOptions& options);

// Writes "# line" into the --record file, if one is being written.
void NoteInRecord(const char* line);

// Frames presented so far.
std::uint32_t PresentedFrameCount();
