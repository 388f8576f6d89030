// SPDX-License-Identifier: GPL-3.0-or-later
// A short soak in one process: the autoplay plays the game over and over
// through the real SDL2 backend headless, and the resident memory after many
// frames stays within a megabyte of what it was after the first loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "headless_game.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

// g++ and clang++ tell of the address sanitizer differently.
#if defined(__SANITIZE_ADDRESS__)
#define PROOF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROOF_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PROOF_ADDRESS_SANITIZER
#define PROOF_ADDRESS_SANITIZER 0
#endif

namespace {

// VmRSS of this process in kB, or -1 when /proc cannot tell.
long ResidentKilobytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kb = std::strtol(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

// Frames of the soak; the environment may ask for a longer one.
std::uint32_t Frames(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

TEST(Soak, ResidentMemoryStaysFlatOverManyLoops) {
#if PROOF_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's quarantine grows by design";
#endif
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::uint32_t early = Frames("PROOF_SOAK_EARLY_FRAMES", 20000);
  const std::uint32_t late = Frames("PROOF_SOAK_FRAMES", 100000);
  ASSERT_LT(early, late);

  StartHeadlessGame(3, AutoplayKeys);
  if (HasFatalFailure()) return;

  long earlyKb = -1;
  int scenesSeen = 0;
  while (FrameCount < late) {
    ASSERT_TRUE(RunFrame()) << "the game ended at frame " << FrameCount;
    scenesSeen |= 1 << Scene;
    if (FrameCount == early) earlyKb = ResidentKilobytes();
  }
  const long lateKb = ResidentKilobytes();
  EndGameLibrary();
  std::printf("resident after %u frames: %ld kB, after %u frames: %ld kB\n",
              early, earlyKb, late, lateKb);
  ASSERT_GT(earlyKb, 0);
  EXPECT_LE(lateKb - earlyKb, 1024)
      << "grew from " << earlyKb << " kB to " << lateKb << " kB";
  // Every scene came round, so the soak covered the whole game.
  for (int scene = SCENE_TITLE; scene <= SCENE_ENDING; ++scene) {
    EXPECT_TRUE(scenesSeen & (1 << scene)) << "scene " << scene << " not seen";
  }
}

}  // namespace
