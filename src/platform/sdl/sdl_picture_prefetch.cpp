// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the Material's pictures on a few threads ahead of the loader:
// start-up is mostly decoding, and the manifest knows every picture the
// loader will ask for, in order. The loader still checks, logs and fails
// each file itself, in its own order; it only skips a decode that was done
// ahead, for the same file as it is now.
//
// Headless, everything is decoded at the loader's first picture and waited
// for there, with the decoders' words caught. In a window the decoding
// starts before the display is opened and is not waited for: a picture is
// waited for at its first use (drawn or measured), decoded by the game's
// thread itself if no helper has begun it, so the first screen waits only
// for its own few pictures and the rest arrive while the title runs.
#include <sys/resource.h>
#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "manifest/material.h"
#include "platform/sdl/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

// Threads besides the loader's. The big sheets are eight; more threads
// would each hold a sheet's scratch pixels at once for little gain.
constexpr unsigned kMaxHelpers = 3;

enum Stage : int { kQueued, kDecoding, kDone };

struct Ahead {
  std::string file;  // as the loader opens it
  Uint32 key = 0;
  bool mirrored = false;
  long long pixels = 0;  // the manifest's size, to start the largest first
  std::atomic<int> stage{kQueued};
  // Written by whoever decodes it, read once stage is kDone.
  bool ready = false;
  struct stat seen {};
  Picture picture;
  // The game's thread only: a load is waiting for it, and the file as that
  // load found it.
  bool claimed = false;
  struct stat loaded {};
};

std::unique_ptr<Ahead[]> gAhead;
std::size_t gCount = 0;
std::vector<std::size_t> gOrder;
std::atomic<std::size_t> gNext{0};
std::atomic<bool> gStopping{false};
std::atomic<unsigned> gRunning{0};
std::vector<std::thread> gHelpers;
std::mutex gDoneLock;
std::condition_variable gDone;
bool gTried = false;
bool gInBackground = false;
int gAwaited = 0;  // loads waiting for a background result
// While the game's thread makes its first frame the helpers start nothing
// new: on a busy machine they took its processor time, and the first
// frame's texts took three times as long. What that frame needs and no
// helper has begun is decoded by the game's thread.
std::mutex gHoldLock;
std::condition_variable gHoldEnded;
bool gHeld = false;

// False once the helpers are told to stop.
bool WaitWhileHeld() {
  std::unique_lock<std::mutex> lock(gHoldLock);
  gHoldEnded.wait(lock, [] { return !gHeld || gStopping; });
  return !gStopping;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string LoaderPath(const manifest::MaterialFile& file) {
  return std::string("./Material/") + file.path;
}

// Decoding ahead keeps within the loaders' memory budget too: a folder of
// pictures at the size cap must not cost gigabytes before the loader has
// refused them. What is left out here is simply decoded by the loader.
std::atomic<std::uint64_t> gAheadBytes{0};

void Decode(Ahead& item, PictureScratch& scratch) {
  if (stat(item.file.c_str(), &item.seen) != 0) return;
  PictureFacts facts;
  std::string warning, failure;
  if (!CheckPictureFile(item.file, item.file.c_str(), facts, failure)) return;
  if (!facts.sizeKnown) return;
  const std::uint64_t bytes =
      std::uint64_t(facts.width) * std::uint64_t(facts.height) * 4u;
  if (gAheadBytes.fetch_add(bytes) + bytes > PictureBudgetBytes()) return;
  Picture picture;
  if (!BuildPicture(item.file, item.file.c_str(), facts, item.key,
                    item.mirrored, scratch, false, picture, warning, failure)) {
    return;
  }
  item.picture = std::move(picture);
  item.ready = true;
}

// A decode that runs out of memory leaves its picture to the loader, which
// says so in a line: an exception must never end a thread (and with it the
// game).
void DecodeOrLeave(Ahead& item, PictureScratch& scratch) {
  try {
    Decode(item, scratch);
  } catch (const std::bad_alloc&) {
    FreeSurfaces(item.picture);
    item.picture = Picture();
    item.ready = false;
  }
}

void MarkDone(Ahead& item) {
  {
    std::lock_guard<std::mutex> lock(gDoneLock);
    item.stage.store(kDone);
  }
  gDone.notify_all();
}

// True when this thread took the item from the queue.
bool Claim(Ahead& item) {
  int queued = kQueued;
  return item.stage.compare_exchange_strong(queued, kDecoding);
}

void Work() {
  PictureScratch scratch;
  for (std::size_t i; WaitWhileHeld() && (i = gNext++) < gCount;) {
    Ahead& item = gAhead[gOrder[i]];
    if (!Claim(item)) continue;
    DecodeOrLeave(item, scratch);
    MarkDone(item);
  }
}

void Helper() {
  try {
    Work();
  } catch (const std::bad_alloc&) {
  }
  gRunning.fetch_sub(1);
}

void StopHelpersAtExit();

// Lists the Material's pictures and starts the helpers on them; false
// (nothing started) where threads cannot be had. Waited for all at once,
// the largest go first, so that no thread is left with a big sheet at the
// end; in the background the smallest do, so that the most pictures (the
// title's few among them) are ready soonest.
bool StartHelpers(bool largestFirst) {
#ifdef __EMSCRIPTEN__
  // A page runs on one thread: the loader decodes everything itself.
  return false;
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned helpers = std::min(cores > 1 ? cores - 1 : 0u, kMaxHelpers);
  if (helpers == 0) return false;
  // Under a limit of address space each thread's stack and malloc arena
  // take tens of megabytes of it before decoding a pixel: the loader then
  // decodes every picture itself, on the one thread.
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    return false;
  }
#ifdef __GLIBC__
  // Each thread's decoded sheets come from its own malloc arena, which keeps
  // what is freed there resident once glibc has raised its threshold for
  // mapping blocks of their size; a fixed threshold hands them back at once.
  // Frames allocate nothing, so nothing later pays for it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::size_t count = 0;
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    count += file.IsPicture() && *file.handle;
  }
  gAhead.reset(new Ahead[count]);
  gCount = 0;
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    if (!file.IsPicture() || !*file.handle) continue;
    Ahead& item = gAhead[gCount++];
    item.file = ResolvePath(LoaderPath(file).c_str());
    item.key = (Uint32(file.key.r) << 16) | (Uint32(file.key.g) << 8) |
               Uint32(file.key.b);
    item.mirrored = file.mirrored;
    item.pixels = static_cast<long long>(file.Width()) * file.Height();
  }
  gOrder.resize(gCount);
  for (std::size_t i = 0; i < gCount; ++i) gOrder[i] = i;
  std::stable_sort(gOrder.begin(), gOrder.end(),
                   [largestFirst](std::size_t a, std::size_t b) {
                     return largestFirst ? gAhead[a].pixels > gAhead[b].pixels
                                         : gAhead[a].pixels < gAhead[b].pixels;
                   });
  gNext = 0;
  gStopping = false;
  gTried = true;
  static const bool stopAtExit = std::atexit(StopHelpersAtExit) == 0;
  (void)stopAtExit;
  try {
    gHelpers.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) {
      gRunning.fetch_add(1);
      try {
        gHelpers.emplace_back(Helper);
      } catch (...) {
        gRunning.fetch_sub(1);
        throw;
      }
    }
  } catch (const std::exception&) {
    // Fewer threads than asked (none, even): those running share the
    // work, and the loader does the rest.
  }
  return true;
}

// The first picture the loader asks for, or null.
const manifest::MaterialFile* FirstPicture() {
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    if (file.IsPicture() && *file.handle) return &file;
  }
  return nullptr;
}

void JoinHelpers() {
  {
    std::lock_guard<std::mutex> lock(gHoldLock);
    gStopping = true;
  }
  gHoldEnded.notify_all();
  for (std::thread& t : gHelpers) {
    // Only at an exit a decoder called itself.
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else {
      t.join();
    }
  }
  std::vector<std::thread>().swap(gHelpers);
}

// A run can end in exit() while helpers wait or decode: Xlib exits when the
// display goes away. They are stopped first, before the statics they use are
// destroyed under them (a condition destroyed with helpers waiting on it
// never returned, and a thread still joinable at its destruction aborts).
void StopHelpersAtExit() { JoinHelpers(); }

}  // namespace

void StartDecodingInBackground() {
  if (gTried) return;
  const manifest::MaterialFile* first = FirstPicture();
  // Only where the Material is: a game started elsewhere would only decode
  // for nothing.
  struct stat st {};
  if (!first || stat(ResolvePath(LoaderPath(*first).c_str()).c_str(), &st) != 0)
    return;
  gInBackground = StartHelpers(false);
}

void PrefetchPictures(const char* path) {
  if (gTried) return;
  const manifest::MaterialFile* first = FirstPicture();
  // Only the loader's walk through the Material starts it, not a single
  // picture loaded by name.
  if (!first || LoaderPath(*first) != path) return;
  gTried = true;
  // Whatever a decoder prints cannot be told apart between threads: one
  // word from any of them and the loader decodes every file again itself,
  // so that each message still names its file, in the loader's order.
  std::string chatter;
  {
    StderrCatcher catcher;
    if (StartHelpers(true)) {
      try {
        Work();
      } catch (const std::bad_alloc&) {
      }
      JoinHelpers();
    }
    chatter = catcher.Stop();
  }
  if (!chatter.empty()) ReleasePrefetched();
}

bool TakePrefetched(const std::string& file, Uint32 key, bool mirrored,
                    Picture& picture) {
  if (gInBackground) return false;
  for (std::size_t i = 0; i < gCount; ++i) {
    Ahead& item = gAhead[i];
    if (item.stage != kDone || !item.ready || item.file != file) continue;
    item.ready = false;
    struct stat now {};
    if (stat(file.c_str(), &now) == 0 && SameFile(now, item.seen) &&
        item.key == key && item.mirrored == mirrored) {
      picture = std::move(item.picture);
      item.picture = Picture();
      return true;
    }
    FreeSurfaces(item.picture);
    return false;
  }
  return false;
}

int WaitInBackground(const std::string& file, Uint32 key, bool mirrored) {
  if (!gInBackground) return -1;
  for (std::size_t i = 0; i < gCount; ++i) {
    Ahead& item = gAhead[i];
    if (item.claimed || item.file != file || item.key != key ||
        item.mirrored != mirrored) {
      continue;
    }
    if (stat(file.c_str(), &item.loaded) != 0) return -1;
    item.claimed = true;
    ++gAwaited;
    return static_cast<int>(i);
  }
  return -1;
}

bool BackgroundResultReady(int job) {
  return job >= 0 && static_cast<std::size_t>(job) < gCount &&
         gAhead[job].stage == kDone;
}

bool AwaitBackground(int job, PictureScratch& scratch, Picture& picture) {
  if (job < 0 || static_cast<std::size_t>(job) >= gCount) return false;
  Ahead& item = gAhead[job];
  --gAwaited;
  if (Claim(item)) {
    DecodeOrLeave(item, scratch);
    MarkDone(item);
  } else {
    std::unique_lock<std::mutex> lock(gDoneLock);
    gDone.wait(lock, [&item] { return item.stage == kDone; });
  }
  if (!item.ready) return false;
  item.ready = false;
  if (!SameFile(item.seen, item.loaded)) {
    // Changed between its load and its decode: decoded again as it is.
    FreeSurfaces(item.picture);
    return false;
  }
  picture = std::move(item.picture);
  item.picture = Picture();
  return true;
}

bool BackgroundJobOf(int job, std::string& file, Uint32& key, bool& mirrored) {
  if (job < 0 || static_cast<std::size_t>(job) >= gCount) return false;
  file = gAhead[job].file;
  key = gAhead[job].key;
  mirrored = gAhead[job].mirrored;
  return true;
}

bool BackgroundOpen() { return gInBackground; }

void HoldBackground(bool held) {
  {
    std::lock_guard<std::mutex> lock(gHoldLock);
    gHeld = held && gInBackground;
  }
  gHoldEnded.notify_all();
}

bool BackgroundAwaited() { return gAwaited > 0; }

bool BackgroundBusy() { return gInBackground && gRunning > 0; }

void ReleasePrefetched() {
  JoinHelpers();
  for (std::size_t i = 0; i < gCount; ++i) {
    if (gAhead[i].ready) FreeSurfaces(gAhead[i].picture);
  }
  gAhead.reset();
  gCount = 0;
  std::vector<std::size_t>().swap(gOrder);
  gAheadBytes = 0;
  gRunning = 0;
  gAwaited = 0;
  gTried = false;
  gInBackground = false;
  gHeld = false;
}

}  // namespace sorvelin_sdl
