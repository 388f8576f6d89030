// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target over the platform's file loading: every input is written
// to a file and loaded the ways the game loads its Material, as a picture, as
// two sprite sheets and as a sound, then drawn and played. The library runs
// headless with the mixer open on SDL's dummy audio driver, so sounds go
// through the real decoder. Any crash, sanitizer report or hang is a finding.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/testing/platform_testing.h"

namespace {

// Every handle lives until the library ends, so the library is restarted
// now and then to keep memory flat over millions of inputs.
constexpr int kInputsPerLibrary = 1000;

std::string gFolder;
std::string gRelative;  // the game's own kind of path: "./Material/x"
int gInputsSinceStart = 0;
bool gStarted = false;

void Start() {
  PlatformOptions options;
  options.headless = true;
  options.haveSeed = true;
  options.seed = 1;
  options.assetRoot = gFolder;
  ConfigurePlatform(options);
  UseAudioWhenHeadlessForTesting(true);
  if (InitGameLibrary() != 0) {
    std::fprintf(stderr, "fuzz: the library did not start\n");
    std::abort();
  }
  SetDrawTarget(BACK_BUFFER);
  gStarted = true;
  gInputsSinceStart = 0;
}

void Restart() {
  if (gStarted) EndGameLibrary();
  Start();
}

bool WriteInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = gFolder + "/Material/input";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void DrawEveryWay(int image) {
  int w = -7, h = -7;
  if (QueryImageSize(image, &w, &h) == 0 && (w <= 0 || h <= 0)) {
    std::fprintf(stderr, "fuzz: a loaded image reports %dx%d\n", w, h);
    std::abort();
  }
  DrawImage(10, 20, image, 1);
  DrawImage(-w / 2, 400, image, 0);
  DrawImageStretched(0, 0, 33, 17, image, 1);
  DrawImageStretched(600, 470, 500, 300, image, 0);
  DrawImageMirrored(320, 240, image, 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  char folder[] = "/tmp/sorvelin-fuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  gFolder = folder;
  if (mkdir((gFolder + "/Material").c_str(), 0700) != 0) std::abort();
  gRelative = "./Material/input";
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (++gInputsSinceStart > kInputsPerLibrary) Restart();
  if (!WriteInput(data, size)) return 0;
  const char* path = gRelative.c_str();

  ClearDrawTarget();
  // The key colour decides which pixels are cut out at load time.
  SetKeyColor(size > 0 ? data[0] : 0, 210, 150);
  DrawEveryWay(LoadImageHandle(path, 0));

  int small[4];
  if (LoadImageSheet(path, 4, 2, 2, 16, 16, small, 0) == 0) {
    for (int cell : small) DrawEveryWay(cell);
  }
  int large[20];
  if (LoadImageSheet(path, 20, 5, 4, 192, 192, large, 0) == 0) {
    for (int cell : large) DrawEveryWay(cell);
  }
  PresentFrame();

  const int sound = LoadSoundHandle(path, 3, -1);
  for (int i = 0; i < 4; ++i) PlaySoundHandle(sound, 1, 1);
  return 0;
}
