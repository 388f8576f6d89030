// The game's logic alone, per frame: the autoplay plays through every scene
// on a platform that draws nothing.
#include <benchmark/benchmark.h>

#include "platform/harness.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

static void StartAutoplayGame() {
  ResetGameState();
  PlatformOptions options;
  options.haveSeed = true;
  options.seed = 7;
  options.keySource = AutoplayKeys;
  AutoplaySettings settings;
  settings.startOver = true;
  ConfigureAutoplay(settings);
  ConfigurePlatform(options);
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

BENCHMARK_MAIN();
