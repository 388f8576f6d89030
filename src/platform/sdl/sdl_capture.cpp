// SPDX-License-Identifier: GPL-3.0-or-later
// Frame captures: the back buffer of the listed frames as PNG files, each
// written whole or not at all. The first failure stops the captures with
// one line (a full disk would otherwise cost a line and a broken file per
// frame) and makes the run's exit status 1.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/file_output.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

// A 640x480 RGB PNG is at most its raw rows plus zlib's stored-block
// overhead; twice that is room enough, and a picture that still did not
// fit is an error of the encoder's, not a cut file.
constexpr std::size_t kPngRoom = 2u * kScreenWidth * kScreenHeight * 3u;

std::vector<unsigned char>& PngBuffer() {
  static std::vector<unsigned char> buffer;
  return buffer;
}

bool SavePng(SDL_Surface* surface, const std::string& path,
             std::string& error) {
  std::vector<unsigned char>& buffer = PngBuffer();
  if (buffer.size() < kPngRoom) buffer.resize(kPngRoom);
  SDL_RWops* memory =
      SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  if (!memory) {
    error = SDL_GetError();
    return false;
  }
  const bool encoded = IMG_SavePNG_RW(surface, memory, 0) == 0;
  const Sint64 size = SDL_RWtell(memory);
  SDL_RWclose(memory);
  if (!encoded || size <= 0) {
    error = std::string("cannot encode the PNG: ") + SDL_GetError();
    return false;
  }
  AtomicFile file;
  if (!file.Begin(path, error)) return false;
  if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(size),
                  file.Stream()) != static_cast<std::size_t>(size)) {
    error = std::strerror(errno);
    return false;
  }
  return file.Commit(error);
}

}  // namespace

bool IsCaptureFrame(const std::vector<FrameRange>& ranges,
                    std::uint32_t frame) {
  auto after = std::upper_bound(
      ranges.begin(), ranges.end(), frame,
      [](std::uint32_t f, const FrameRange& r) { return f < r.first; });
  return after != ranges.begin() && frame <= std::prev(after)->last;
}

void CaptureFrame(std::uint32_t frame) {
  Backend& b = State();
  if (!b.captureSurface || b.captureStopped ||
      !IsCaptureFrame(b.options.captureFrames, frame)) {
    return;
  }
  if (SDL_RenderReadPixels(b.renderer, nullptr, SDL_PIXELFORMAT_RGB24,
                           b.captureSurface->pixels,
                           b.captureSurface->pitch) != 0) {
    Log("cannot read frame %u for capture: %s", frame, SDL_GetError());
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
  const std::string path = b.options.captureDir + name;
  std::string error;
  if (!SavePng(b.captureSurface, path, error)) {
    Log("cannot write the capture %s: %s; no more frames are captured",
        path.c_str(), error.c_str());
    b.captureStopped = true;
    NoteWriteFailure();
  }
}

}  // namespace sorvelin_sdl
