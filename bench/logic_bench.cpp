// SPDX-License-Identifier: GPL-3.0-or-later
// The game's logic alone, per frame: the autoplay plays through every scene
// on the null backend, which draws and plays nothing but sizes the pictures
// of the Material built beside the game as the real backend does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/assets.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

// The build folder, which holds the Material (SORVELIN_RUN_DIR overrides).
static std::string RunDir() {
  if (const char* dir = std::getenv("SORVELIN_RUN_DIR")) return dir;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string dir = exe;
  dir.erase(dir.find_last_of('/'));
  return dir + "/..";
}

static void StartAutoplayGame() {
  EndGameLibrary();
  ResetGameState();
  PlatformOptions options;
  options.headless = true;
  options.haveSeed = true;
  options.seed = 7;
  options.assetRoot = RunDir();
  AutoplaySettings settings;
  settings.startOver = true;
  ConfigureAutoplay(settings);
  ConfigurePlatform(options);
  if (InitGameLibrary() != 0) {
    std::fprintf(stderr, "logic_bench: the platform did not start\n");
    std::exit(1);
  }
  ReplayOptions replay;
  replay.keySource = AutoplayKeys;
  std::string replayError;
  StartReplay(replay, replayError);
  SetUpGame();
  if (TitleImage < 0) {
    std::fprintf(stderr,
                 "logic_bench: no Material in %s (set "
                 "SORVELIN_RUN_DIR)\n",
                 options.assetRoot.c_str());
    std::exit(1);
  }
}

static void BM_LogicFrame(benchmark::State& state) {
  StartAutoplayGame();
  for (auto _ : state) {
    if (!RunFrame()) StartAutoplayGame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogicFrame);

// Frames of one scene alone, the others run untimed. A fixed count, as the
// autoplay spends few frames on the title: timing enough of them would take
// minutes of untimed play.
static void BM_LogicSceneFrame(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  StartAutoplayGame();
  for (auto _ : state) {
    while (Scene != scene) {
      if (!RunFrame()) StartAutoplayGame();
    }
    const auto start = std::chrono::steady_clock::now();
    const bool going = RunFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count());
    if (!going) StartAutoplayGame();
  }
}
BENCHMARK(BM_LogicSceneFrame)
    ->ArgName("scene")
    ->DenseRange(SCENE_TITLE, SCENE_ENDING)
    ->UseManualTime()
    ->Iterations(20000);

BENCHMARK_MAIN();
