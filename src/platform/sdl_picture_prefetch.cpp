// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the Material's pictures on a few threads ahead of the loader:
// start-up is mostly decoding, and the manifest knows every picture the
// loader will ask for, in order. The loader still checks, logs and fails
// each file itself, in its own order; it only skips a decode that was done
// ahead without a word from the decoders, for the same file as it is now.
#include <sys/resource.h>
#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "manifest/material.h"
#include "platform/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

// Threads besides the loader's. The big sheets are eight; more threads
// would each hold a sheet's scratch pixels at once for little gain.
constexpr unsigned kMaxHelpers = 3;

struct Ahead {
  std::string file;  // as the loader opens it
  Uint32 key = 0;
  bool mirrored = false;
  long long pixels = 0;  // the manifest's size, to start the largest first
  bool ready = false;
  struct stat seen {};
  Picture picture;
};

std::vector<Ahead> gAhead;
bool gTried = false;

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

}  // namespace

void PrefetchPictures(const char* path) {
  if (gTried) return;
  const manifest::MaterialFile* first = nullptr;
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    if (file.IsPicture() && *file.handle) {
      first = &file;
      break;
    }
  }
  // Only the loader's walk through the Material starts it, not a single
  // picture loaded by name.
  if (!first || LoaderPath(*first) != path) return;
  gTried = true;
#ifdef __EMSCRIPTEN__
  // A page runs on one thread: the loader decodes everything itself.
  return;
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned helpers = std::min(cores > 1 ? cores - 1 : 0u, kMaxHelpers);
  if (helpers == 0) return;
  // Under a limit of address space each thread's stack and malloc arena
  // take tens of megabytes of it before decoding a pixel: the loader then
  // decodes every picture itself, on the one thread.
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    return;
  }
#ifdef __GLIBC__
  // Each thread's decoded sheets come from its own malloc arena, which keeps
  // what is freed there resident once glibc has raised its threshold for
  // mapping blocks of their size; a fixed threshold hands them back at once.
  // Frames allocate nothing, so nothing later pays for it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    if (!file.IsPicture() || !*file.handle) continue;
    Ahead item;
    item.file = ResolvePath(LoaderPath(file).c_str());
    item.key = (Uint32(file.key.r) << 16) | (Uint32(file.key.g) << 8) |
               Uint32(file.key.b);
    item.mirrored = file.mirrored;
    item.pixels = static_cast<long long>(file.Width()) * file.Height();
    gAhead.push_back(std::move(item));
  }
  std::vector<std::size_t> order(gAhead.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [](std::size_t a, std::size_t b) {
                     return gAhead[a].pixels > gAhead[b].pixels;
                   });
  std::atomic<std::size_t> next{0};
  // A decode that runs out of memory leaves its picture to the loader,
  // which says so in a line: an exception must never end a thread (and with
  // it the game).
  auto work = [&order, &next] {
    try {
      PictureScratch scratch;
      for (std::size_t i; (i = next++) < order.size();) {
        try {
          Decode(gAhead[order[i]], scratch);
        } catch (const std::bad_alloc&) {
          FreeSurfaces(gAhead[order[i]].picture);
          gAhead[order[i]].picture = Picture();
          gAhead[order[i]].ready = false;
        }
      }
    } catch (const std::bad_alloc&) {
    }
  };
  // Whatever a decoder prints cannot be told apart between threads: one
  // word from any of them and the loader decodes every file again itself,
  // so that each message still names its file, in the loader's order.
  std::string chatter;
  {
    StderrCatcher catcher;
    std::vector<std::thread> threads;
    try {
      threads.reserve(helpers);
      for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::exception&) {
      // Fewer threads than asked (none, even): those running share the
      // work, and the loader does the rest.
    }
    work();
    for (std::thread& t : threads) t.join();
    chatter = catcher.Stop();
  }
  if (!chatter.empty()) ReleasePrefetched();
}

bool TakePrefetched(const std::string& file, Uint32 key, bool mirrored,
                    Picture& picture) {
  for (Ahead& item : gAhead) {
    if (!item.ready || item.file != file) continue;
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

void ReleasePrefetched() {
  for (Ahead& item : gAhead) {
    if (item.ready) FreeSurfaces(item.picture);
  }
  std::vector<Ahead>().swap(gAhead);
  gAheadBytes = 0;
  gTried = false;
}

}  // namespace sorvelin_sdl
