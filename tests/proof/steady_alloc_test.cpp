// SPDX-License-Identifier: GPL-3.0-or-later
// Counts heap allocations made on the game's thread while the autoplay plays
// through the real SDL2 backend headless, and checks that once every scene
// has been seen, its steady frames allocate nothing: no new, no malloc, no
// texture made for a text the cache should already hold.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "battle/battle.h"
#include "headless_game.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/testing/platform_testing.h"
#include "results/results.h"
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

// Only the thread that runs the game counts, and only while asked to: the
// audio thread and the test framework are not the game.
thread_local bool tCounting = false;
thread_local std::uint64_t tAllocations = 0;
// PROOF_ALLOC_TRACE=N prints the call stacks (addresses for addr2line) of
// the first N allocations of steady frames, to find where they come from;
// PROOF_ALLOC_TRACE_SCENE=S keeps to scene S. The stacks of a frame are kept
// until it is known to count.
int gTracesLeft = 0;
int gTraceScene = -1;
constexpr int kTraceDepth = 24;
constexpr int kTracesPerFrame = 8;
thread_local bool tInTrace = false;
thread_local void* tTraces[kTracesPerFrame][kTraceDepth];
thread_local int tTraceDepths[kTracesPerFrame];
thread_local int tTracesKept = 0;

void Note() {
  if (!tCounting) return;
  ++tAllocations;
  if (tTracesKept < kTracesPerFrame && tTracesKept < gTracesLeft && !tInTrace) {
    tInTrace = true;
    tTraceDepths[tTracesKept] = backtrace(tTraces[tTracesKept], kTraceDepth);
    ++tTracesKept;
    tInTrace = false;
  }
}

void PrintTraces(int scene) {
  if (gTraceScene < 0 || gTraceScene == scene) {
    for (int i = 0; i < tTracesKept && gTracesLeft > 0; ++i, --gTracesLeft) {
      std::fprintf(stderr, "---- allocation in a steady frame of scene %d\n",
                   scene);
      backtrace_symbols_fd(tTraces[i], tTraceDepths[i], 2);
    }
  }
  tTracesKept = 0;
}

}  // namespace

#if PROOF_ADDRESS_SANITIZER
// The sanitizer owns malloc; it reports every allocation to a hook instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, std::size_t),
    void (*onFree)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, std::size_t) { Note(); }
void OnFree(const volatile void*) {}
struct InstallHooks {
  InstallHooks() {
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  }
} gInstallHooks;
}  // namespace
#else
// Every malloc of the process, the libraries' included, comes through here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  Note();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  Note();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  Note();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Note();
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}  // extern "C"

void* operator new(std::size_t size) {
  void* p = malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
#endif

namespace {

constexpr int kSceneCount = 5;
const char* const kSceneNames[kSceneCount] = {"exit", "title", "march", "boss",
                                              "ending"};

// Frames of a scene right after it is entered start its music and load what
// it shows first; they are not steady.
constexpr int kSettleFrames = 30;

struct SceneTally {
  std::uint64_t steadyFrames = 0;
  std::uint64_t allocatingFrames = 0;
  std::uint64_t allocations = 0;
  std::uint64_t textRenders = 0;
  std::uint32_t firstAllocatingFrame = 0;
};

// The autoplay, or nobody at the keyboard.
bool gIdle = false;
void ProofKeys(unsigned char* keys, std::uint32_t readIndex) {
  if (gIdle) {
    std::memset(keys, 0, 256);
  } else {
    AutoplayKeys(keys, readIndex);
  }
}

class SteadyAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* n = std::getenv("PROOF_ALLOC_TRACE")) {
      void* warm[4];
      backtrace(warm, 4);  // loads the unwinder before anything is counted
      gTracesLeft = std::atoi(n);
    }
    if (const char* n = std::getenv("PROOF_ALLOC_TRACE_SCENE")) {
      gTraceScene = std::atoi(n);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    StartHeadless();
  }
  void TearDown() override { EndGameLibrary(); }

  // The start-up of GameMain up to the loop, headless with a fixed seed.
  static void StartHeadless() {
    gIdle = false;
    StartHeadlessGame(11, ProofKeys);
  }

  // Runs one frame; when it is a steady frame of its scene (the scene was
  // entered long enough ago and does not change within the frame), adds what
  // it allocated to the scene's tally.
  static void Step(SceneTally* tallies, bool count, int& inScene) {
    const int scene = Scene;
    const bool steady = count && inScene >= kSettleFrames;
    const std::uint64_t rendersBefore = TextRenderCount();
    tAllocations = 0;
    tTracesKept = 0;
    tCounting = steady;
    const bool going = RunFrame();
    tCounting = false;
    ASSERT_TRUE(going) << "the game ended at frame " << FrameCount;
    ASSERT_LT(FrameCount, 300000u) << "the autoplay never finished a loop";
    inScene = Scene == scene ? inScene + 1 : 0;
    if (!steady || Scene != scene || scene >= kSceneCount) return;
    SceneTally& t = tallies[scene];
    ++t.steadyFrames;
    t.textRenders += TextRenderCount() - rendersBefore;
    if (tAllocations != 0) {
      PrintTraces(scene);
      if (t.allocatingFrames == 0) t.firstAllocatingFrame = FrameCount - 1;
      ++t.allocatingFrames;
      t.allocations += tAllocations;
    }
  }

  // Plays until the autoplay has been through the ending and back to the
  // title `loops` times (it starts over instead of choosing EXIT).
  static void Play(int loops, SceneTally* tallies, bool count) {
    int endings = 0;
    int inScene = 0;
    while (endings < loops) {
      const int scene = Scene;
      Step(tallies, count, inScene);
      if (::testing::Test::HasFatalFailure()) return;
      if (scene == SCENE_ENDING && Scene != SCENE_ENDING) ++endings;
    }
  }
};

// With no options, and with the options that draw more: the bar marks write
// both lives as figures, which fall by each hit.
struct DrawingOptions {
  const char* name;
  bool barMarks;
};
void PrintTo(const DrawingOptions& options, std::ostream* out) {
  *out << options.name;
}

class SteadyAllocationWith
    : public SteadyAllocation,
      public ::testing::WithParamInterface<DrawingOptions> {};

// The first loop warms every cache (pictures, sounds, the texts of every
// scene); the second must then allocate nothing in any steady frame. It is
// played by another hand (slower, a miss now and then), as a player's next
// attempts are: its panels show figures and letters the first loop's never
// did, and a text drawn for the first time there would be seen.
TEST_P(SteadyAllocationWith, SteadyFramesOfEverySceneAllocateNothing) {
  BarMarks = GetParam().barMarks ? 1 : 0;
  SceneTally tallies[kSceneCount];
  ASSERT_NO_FATAL_FAILURE(Play(1, tallies, false));
  double warmKpm[STAGE_COUNT];
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    warmKpm[stage] = StageRecords[stage].LastKpm;
  }
  AutoplaySettings otherHand;
  otherHand.startOver = true;
  otherHand.pressEvery = 9;
  otherHand.missEvery = 4;
  ConfigureAutoplay(otherHand);
  ASSERT_NO_FATAL_FAILURE(Play(1, tallies, true));
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    EXPECT_NE(StageRecords[stage].LastKpm, warmKpm[stage])
        << "STAGE0" << stage + 1 << " showed the warm-up's figures again";
  }
  // The autoplay leaves the title at once; a player may stand there.
  gIdle = true;
  int inScene = 0;
  for (int i = 0; i < 600; ++i) {
    ASSERT_NO_FATAL_FAILURE(Step(tallies, true, inScene));
    ASSERT_EQ(Scene, SCENE_TITLE);
  }
  for (int scene = SCENE_TITLE; scene <= SCENE_ENDING; ++scene) {
    const SceneTally& t = tallies[scene];
    std::printf(
        "%-6s steady frames %8llu, allocating %6llu (first at frame %u), "
        "allocations %8llu, texts rendered %6llu\n",
        kSceneNames[scene], static_cast<unsigned long long>(t.steadyFrames),
        static_cast<unsigned long long>(t.allocatingFrames),
        t.firstAllocatingFrame, static_cast<unsigned long long>(t.allocations),
        static_cast<unsigned long long>(t.textRenders));
    EXPECT_GT(t.steadyFrames, 0u) << kSceneNames[scene] << " was never steady";
    EXPECT_EQ(t.allocatingFrames, 0u)
        << kSceneNames[scene] << ": " << t.allocatingFrames
        << " steady frames allocated, " << t.allocations
        << " allocations in all, " << t.textRenders
        << " texts rendered anew; the first at frame "
        << t.firstAllocatingFrame;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, SteadyAllocationWith,
    ::testing::Values(DrawingOptions{"None", false},
                      DrawingOptions{"BarMarks", true}),
    [](const ::testing::TestParamInfo<DrawingOptions>& info) {
      return std::string(info.param.name);
    });

// The counter itself: a plain new and a plain malloc on the game's thread are
// seen, so a zero above means something.
TEST_F(SteadyAllocation, TheCounterSeesNewAndMalloc) {
  tAllocations = 0;
  tCounting = true;
  // An optimiser may take malloc for a call that reads no variable of ours,
  // and move the switch across it, or leave out an allocation whose memory
  // nothing reads: the barriers and the pointers seen from outside keep the
  // three where they are written.
  asm volatile("" ::: "memory");
  int* p = new int(3);
  void* q = std::malloc(40);
  std::string s(100, 'x');
  asm volatile("" : : "r"(p), "r"(q), "r"(s.data()) : "memory");
  tCounting = false;
  delete p;
  std::free(q);
  EXPECT_EQ(tAllocations, 3u);
}

}  // namespace
