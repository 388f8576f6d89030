// SPDX-License-Identifier: GPL-3.0-or-later
// Whole frames with drawing, through the real SDL2 backend headless: the
// heaviest steady frame of each scene of an autoplayed game, run again and
// again; a frame of each scene as the game goes; and the start-up to the
// first frame.
//
// Running one frame again: every global of the game, the harness and the
// backend lives in this program's data and bss segments, so a copy of them
// taken before the frame, put back after it, replays the very same frame
// (same keys, same chance, same caches). That is only sound for a frame that
// changes nothing outside those segments, which a steady frame does not: no
// picture or sound is loaded and no text is rendered anew (checked).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/testing/platform_testing.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

extern "C" char __data_start;
extern "C" char _end;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSeed = 7;
// The first frames of a scene start its music; they are not steady.
constexpr int kSettleFrames = 5;
constexpr std::size_t kCandidates = 4;
constexpr int kSceneCount = 5;
const char* const kSceneNames[kSceneCount] = {"exit", "title", "march", "boss",
                                              "ending"};

// Everything of the benchmark itself lives on the heap or the stack, never in
// the segments the snapshots put back.
struct Snapshot {
  std::vector<char> bytes;
  void Take() { bytes.assign(&__data_start, &_end); }
  void Restore() const {
    std::memcpy(&__data_start, bytes.data(), bytes.size());
  }
};

// SORVELIN_RUN_DIR, or the build folder above this program's bench/.
std::string RunDir() {
  if (const char* dir = std::getenv("SORVELIN_RUN_DIR")) return dir;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string dir = exe;
  dir.erase(dir.find_last_of('/'));
  return dir + "/..";
}

void NobodyAtTheKeys(unsigned char* keys, std::uint32_t) {
  std::memset(keys, 0, 256);
}

void StartGame(bool loop, KeySource keys = AutoplayKeys) {
  ResetGameState();
  AutoplaySettings settings;
  settings.startOver = loop;
  ConfigureAutoplay(settings);
  PlatformOptions options;
  options.headless = true;
  options.haveSeed = true;
  options.seed = kSeed;
  options.assetRoot = RunDir();
  ConfigurePlatform(options);
  ReplayOptions replay;
  replay.keySource = keys;
  std::string replayError;
  StartReplay(replay, replayError);
  if (InitGameLibrary() != 0) {
    std::fprintf(stderr,
                 "draw_bench: the game did not start; is the Material in %s? "
                 "(set SORVELIN_RUN_DIR)\n",
                 options.assetRoot.c_str());
    std::exit(1);
  }
  SetScreenMode(640, 480, 16, 60);
  SetDrawTarget(BACK_BUFFER);
  SetUpGame();
}

// One frame, timed; steady when it stays in its scene and renders no text.
double TimeFrame(bool& steady) {
  const int scene = Scene;
  const std::uint64_t renders = TextRenderCount();
  const auto start = Clock::now();
  const bool going = RunFrame();
  const double seconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  steady = going && Scene == scene && TextRenderCount() == renders;
  return seconds;
}

using Candidates = std::vector<std::vector<std::uint32_t>>;

// The frames worth a closer look: a whole game timed once, the slowest
// steady frames of each scene kept.
Candidates FindCandidates() {
  std::vector<std::vector<std::pair<double, std::uint32_t>>> slow(kSceneCount);
  StartGame(false);
  int inScene = 0;
  int previous = Scene;
  while (Scene != SCENE_EXIT) {
    const int scene = Scene;
    const std::uint32_t frame = FrameCount;
    inScene = scene == previous ? inScene + 1 : 0;
    previous = scene;
    bool steady = false;
    const double seconds = TimeFrame(steady);
    if (inScene < kSettleFrames || !steady || scene >= kSceneCount) continue;
    auto& list = slow[scene];
    list.emplace_back(seconds, frame);
    std::sort(list.rbegin(), list.rend());
    if (list.size() > kCandidates) list.pop_back();
  }
  EndGameLibrary();
  Candidates frames(kSceneCount);
  for (int scene = 0; scene < kSceneCount; ++scene) {
    for (const auto& s : slow[scene]) frames[scene].push_back(s.second);
    std::sort(frames[scene].begin(), frames[scene].end());
  }
  return frames;
}

double MedianReplay(const Snapshot& before, int times) {
  std::vector<double> seconds;
  for (int i = 0; i < times; ++i) {
    before.Restore();
    bool steady = false;
    seconds.push_back(TimeFrame(steady));
  }
  before.Restore();
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// Of the candidates, the slowest by the median of a few replays.
std::uint32_t Heaviest(const std::vector<std::uint32_t>& frames) {
  std::uint32_t best = frames.front();
  double slowest = 0;
  StartGame(false);
  for (std::uint32_t frame : frames) {
    while (FrameCount < frame) RunFrame();
    Snapshot before;
    before.Take();
    const double median = MedianReplay(before, 15);
    if (median > slowest) {
      slowest = median;
      best = frame;
    }
  }
  EndGameLibrary();
  return best;
}

// The game the benchmarks share: started, and for the heaviest frames
// played to a frame and copied, once for all repetitions.
struct Session {
  bool running = false;
  int preparedScene = -1;
  std::uint32_t frame = 0;
  Snapshot before;
  std::uint64_t renders = 0;

  void Start(bool loop, KeySource keys = AutoplayKeys) {
    Stop();
    StartGame(loop, keys);
    running = true;
  }
  void Stop() {
    if (running) EndGameLibrary();
    running = false;
    preparedScene = -1;
  }
  // Plays afresh to the frame, so that what the copy of the segments points
  // to on the heap is what it was then.
  void Prepare(int scene, const std::vector<std::uint32_t>& frames) {
    if (preparedScene == scene) return;
    Stop();
    frame = Heaviest(frames);
    Start(false);
    while (FrameCount < frame) RunFrame();
    before.Take();
    renders = TextRenderCount();
    preparedScene = scene;
  }
};

void BM_HeaviestFrame(benchmark::State& state, Session* session, int scene,
                      const std::vector<std::uint32_t>& frames) {
  if (frames.empty()) {
    state.SkipWithError("the scene never had a steady frame");
    return;
  }
  session->Prepare(scene, frames);
  for (auto _ : state) {
    session->before.Restore();
    const auto start = Clock::now();
    RunFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
  session->before.Restore();
  if (TextRenderCount() != session->renders) {
    state.SkipWithError("text rendered anew");
  }
  state.counters["frame"] = session->frame;
}

// Frames of one scene as the game goes, the others run untimed; the game
// starts over when it ends.
void BM_SceneFrame(benchmark::State& state, Session* session, int scene) {
  session->Start(true);
  for (auto _ : state) {
    while (Scene != scene) RunFrame();
    const auto start = Clock::now();
    RunFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The title with nobody at the keyboard (the autoplay leaves it at once).
void BM_IdleTitleFrame(benchmark::State& state, Session* session) {
  session->Start(false, NobodyAtTheKeys);
  for (auto _ : state) {
    const auto start = Clock::now();
    RunFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// From nothing to the first frame: the library, the screen, the fonts, every
// picture and sound, and the title's first frame.
void BM_StartUpToFirstFrame(benchmark::State& state, Session* session) {
  session->Stop();
  for (auto _ : state) {
    const auto start = Clock::now();
    StartGame(false);
    RunFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
    EndGameLibrary();
  }
}

void Register(const Candidates& candidates, Session* session) {
  for (int scene = SCENE_TITLE; scene <= SCENE_ENDING; ++scene) {
    const std::vector<std::uint32_t> frames = candidates[scene];
    benchmark::RegisterBenchmark(
        (std::string("BM_HeaviestFrame/") + kSceneNames[scene]).c_str(),
        [session, scene, frames](benchmark::State& state) {
          BM_HeaviestFrame(state, session, scene, frames);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RegisterBenchmark("BM_SceneFrame/title_idle", BM_IdleTitleFrame,
                               session)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  for (int scene = SCENE_MARCH; scene <= SCENE_ENDING; ++scene) {
    benchmark::RegisterBenchmark(
        (std::string("BM_SceneFrame/") + kSceneNames[scene]).c_str(),
        BM_SceneFrame, session, scene)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_StartUpToFirstFrame", BM_StartUpToFirstFrame,
                               session)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto* session = new Session;
  Register(FindCandidates(), session);
  benchmark::RunSpecifiedBenchmarks();
  session->Stop();
  delete session;
  benchmark::Shutdown();
  return 0;
}
