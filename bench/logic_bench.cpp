// The game's logic alone, per frame: the autoplay plays through every scene
// on a platform that draws nothing.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/harness.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

static void StartAutoplayGame() {
  ResetGameState();
  PlatformOptions options;
  options.haveSeed = true;
  options.seed = 7;
  AutoplaySettings settings;
  settings.startOver = true;
  ConfigureAutoplay(settings);
  ConfigurePlatform(options);
  ReplayOptions replay;
  replay.keySource = AutoplayKeys;
  std::string replayError;
  StartReplay(replay, replayError);
  SetUpGame();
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
