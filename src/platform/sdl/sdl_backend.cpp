// SPDX-License-Identifier: GPL-3.0-or-later
// What every part of the SDL2 backend shares: its one state, its log line,
// the decoders' own messages caught, and the game's paths resolved.
#include "platform/sdl/sdl_backend.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend/game_paths.h"

namespace sorvelin_sdl {

Backend& State() {
  static Backend backend;
  return backend;
}

void Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "sorvelin: %s\n", line);
}

StderrCatcher::StderrCatcher() {
  std::fflush(stderr);
#ifdef __EMSCRIPTEN__
  // A browser has no in-memory files to catch into; its console shows the
  // decoders' own lines instead.
  return;
#else
  caught_ = memfd_create("sorvelin-decoder-messages", MFD_CLOEXEC);
#endif
  if (caught_ < 0) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0 || dup2(caught_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(caught_);
    saved_ = caught_ = -1;
  }
}

StderrCatcher::~StderrCatcher() { Stop(); }

std::string StderrCatcher::Stop() {
  if (caught_ < 0) return std::string();
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::string text;
  char chunk[512];
  ssize_t n = 0;
  if (lseek(caught_, 0, SEEK_SET) == 0) {
    while (text.size() < 4096 && (n = read(caught_, chunk, sizeof chunk)) > 0)
      text.append(chunk, static_cast<std::size_t>(n));
  }
  close(caught_);
  saved_ = caught_ = -1;
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      line += c;
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
    line.pop_back();
  return line;
}

std::string ResolvePath(const char* path) {
  const PlatformOptions& o = State().options;
  return ResolveGamePath(path, o.assetRoot, o.materialDir);
}
}  // namespace sorvelin_sdl
