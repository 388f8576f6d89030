// SPDX-License-Identifier: GPL-3.0-or-later
// How the program's command line steers the platform: headless runs, a fixed
// seed, frame captures. None of it changes the game when left at its
// defaults. Scripted and recorded keyboards are the game's side (replay/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames first to last, both included.
struct FrameRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

struct PlatformOptions {
  bool headless = false;     // no window, no audio device, no pacing
  int startupAnswer = 0;     // 0 ask; IDYES or IDNO answer without asking
  std::int64_t frames = -1;  // close the window after this many frames
  bool haveSeed = false;     // else InitGameLibrary seeds from the clock
  std::uint32_t seed = 0;
  std::string captureDir;                 // PNG of the back buffer of ...
  std::vector<FrameRange> captureFrames;  // ... these frames; apart, sorted
  std::string assetRoot;    // "./" in game paths means this folder
  std::string materialDir;  // when set, "./Material/" in game paths means this

  // The player's comfort: none of it is game state.
  int musicVolume = 10;    // 0-10
  int effectsVolume = 10;  // 0-10
  bool muted = false;
  int windowScale = 0;  // the window's size in whole 640x480s; 0 picks one
  // The game draws its own pause while the window lacks the focus, so the
  // platform goes on presenting frames then (it still sleeps while
  // minimised); otherwise the game stands still inside PumpMessages.
  bool gameShowsPause = false;
  // The frames are paced at this share of 60 a second (50-100); every frame
  // is the same game, only slower. Headless runs are not paced at all.
  int speedPercent = 100;
  // CP932 texts the platform shows itself, in the game's language: the
  // question's answers and the refusal of a second copy.
  std::string yesLabel;
  std::string noLabel;
  std::string alreadyRunningText;
  std::string alreadyRunningCaption;
};

// The volumes in force now (F5-F9 change them in play), for the settings.
struct PlatformVolumes {
  int music = 10;
  int effects = 10;
  bool muted = false;
};
PlatformVolumes CurrentVolumes();

// The window's size in whole 640x480s for a desktop of this size: the
// largest that leaves a tenth of it free, at least 1.
int WindowScaleFor(int desktopWidth, int desktopHeight);

// Called once before anything else of the platform; later calls replace the
// options wholesale.
void ConfigurePlatform(const PlatformOptions& options);

// Frames presented so far.
std::uint32_t PresentedFrameCount();

// The seed InitGameLibrary gave the random draw (the options' or the
// clock's), so a recording can name it.
std::uint32_t ChanceSeedUsed();

// A web page fetches the Material a stage needs (its effects' pictures, the
// tunes) while the title already plays. A picture or tune the page says is
// on its way loads empty or waits; the page calls TakeArrivedMaterial as
// files arrive, which loads them in place and starts a tune that waits.
// Elsewhere every file is there from the start and these say false.
bool TuneStillComing();
bool PicturesStillComing();
void TakeArrivedMaterial();
