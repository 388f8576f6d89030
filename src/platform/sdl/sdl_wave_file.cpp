// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds are RIFF WAVE files, read whole here and checked
// before any decoder sees them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

// A sound is held whole in memory; the game's longest is well under a
// megabyte, so a file past this is not one of its sounds.
constexpr long kMaxSoundBytes = 64L << 20;

constexpr int kMaxChannels = 8;

constexpr std::uint32_t kMaxRate = 384000;

std::uint32_t Little32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
         (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void PutLittle32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace

// Reads a WAV file whole and checks its RIFF chunks before a decoder sees
// them. SDL allocates what a chunk header claims before reading it, so a
// few bytes claiming gigabytes are refused here; a data chunk cut short
// (a truncated file) is shortened to what is there and played, with one
// line saying so. Anything but RIFF WAVE is refused: the mixer would
// otherwise try every music decoder it has on it, and a silent run, which
// decodes WAV only, would treat the same file differently.
bool ReadWave(const std::string& file, const char* path,
              std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    Log("%s: cannot load sound: %s", path, std::strerror(errno));
    return false;
  }
  struct stat info;
  if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(f);
    Log("%s: cannot load sound: %s", path,
        S_ISDIR(info.st_mode) ? "it is a folder, not a WAV file"
                              : "it is not a regular file");
    return false;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size > kMaxSoundBytes || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    if (size > kMaxSoundBytes) {
      Log("%s: cannot load sound: it has %ld bytes, more than the %ld a "
          "sound may have",
          path, size, kMaxSoundBytes);
    } else {
      Log("%s: cannot load sound: cannot read the file", path);
    }
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  const bool read =
      size == 0 || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read) {
    Log("%s: cannot load sound: cannot read the file", path);
    return false;
  }
  if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    Log("%s: cannot load sound: not a WAV file (%s)", path,
        size == 0 ? "it is empty" : "it does not start with RIFF ... WAVE");
    return false;
  }
  const std::size_t total = bytes.size();
  bool haveData = false;
  int channels = -1;
  std::uint32_t rate = 0;
  std::size_t pos = 12;
  while (pos + 8 <= total) {
    unsigned char* chunk = bytes.data() + pos;
    const std::uint32_t length = Little32(chunk + 4);
    const std::size_t room = total - pos - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 8 && room >= 8) {
      channels = chunk[10] | (chunk[11] << 8);
      rate = Little32(chunk + 12);
    }
    if (std::memcmp(chunk, "data", 4) == 0) {
      haveData = true;
      if (length > room) {
        Log("%s: sound cut short: %zu of its %u bytes of samples are there; "
            "playing those",
            path, room, length);
        PutLittle32(chunk + 4, static_cast<std::uint32_t>(room));
        PutLittle32(bytes.data() + 4, static_cast<std::uint32_t>(total - 8));
      }
      break;
    }
    if (length > room) {
      char id[5] = {};
      for (int i = 0; i < 4; ++i) {
        id[i] = (chunk[i] >= 0x20 && chunk[i] < 0x7F) ? chunk[i] : '?';
      }
      Log("%s: cannot load sound: its '%s' chunk claims %u bytes, the file "
          "has %zu after it",
          path, id, length, room);
      return false;
    }
    pos += 8 + length + (length & 1u);
  }
  if (!haveData) {
    Log("%s: cannot load sound: no sound data in the file", path);
    return false;
  }
  // The mixer converts up to 8 channels and rates up to about 4 MHz and
  // refuses more; a silent run refuses them too, so that one file is one
  // rule.
  if (channels > kMaxChannels) {
    Log("%s: cannot load sound: it has %d channels, more than the %d a sound "
        "may have",
        path, channels, kMaxChannels);
    return false;
  }
  if (rate > kMaxRate) {
    Log("%s: cannot load sound: its rate of %u samples a second is above the "
        "%u a sound may have",
        path, rate, kMaxRate);
    return false;
  }
  return true;
}
}  // namespace sorvelin_sdl
