// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/picture_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

std::uint32_t ReadBig32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
         (std::uint32_t(p[2]) << 8) | p[3];
}

int ReadLittle32(const unsigned char* p) {
  return static_cast<int>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                          (std::uint32_t(p[2]) << 16) |
                          (std::uint32_t(p[3]) << 24));
}

// The size a picture file declares, read from its header without decoding,
// so that a corrupt or hostile header is refused before any memory is
// committed. False when the size could not be read.
bool PeekPictureSize(std::FILE* f, long long& w, long long& h) {
  unsigned char head[32];
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  static const unsigned char kPng[8] = {0x89, 'P',  'N',  'G',
                                        0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 24 && std::memcmp(head, kPng, 8) == 0) {
    w = ReadBig32(head + 16);
    h = ReadBig32(head + 20);
    return true;
  }
  if (n >= 26 && head[0] == 'B' && head[1] == 'M') {
    const int dib = ReadLittle32(head + 14);
    if (dib == 12) {
      w = head[18] | (head[19] << 8);
      h = head[20] | (head[21] << 8);
    } else {
      w = ReadLittle32(head + 18);
      h = ReadLittle32(head + 22);
    }
    if (w < 0) w = -w;
    if (h < 0) h = -h;
    return true;
  }
  if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
    long pos = 2;
    for (int segments = 0; segments < 4096; ++segments) {
      unsigned char m[9];
      if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(m, 1, 4, f) != 4)
        return false;
      if (m[0] != 0xFF) return false;
      const int marker = m[1];
      if (marker == 0xFF) {  // fill byte
        ++pos;
        continue;
      }
      const int length = (m[2] << 8) | m[3];
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                         marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (std::fread(m + 4, 1, 5, f) != 5) return false;
        h = (m[5] << 8) | m[6];
        w = (m[7] << 8) | m[8];
        return true;
      }
      if (marker == 0xD9 || marker == 0xDA || length < 2) return false;
      pos += 2 + length;
    }
  }
  return false;
}

// libjpeg fills the rest of a cut-off JPEG with grey and calls it a warning;
// a file without its end-of-image marker near the end is refused instead,
// like a cut-off PNG or BMP. Markers are never stuffed inside the data, so
// FF D9 in the last kilobyte is the real end.
bool JpegHasEnd(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return true;
  const long size = std::ftell(f);
  const long from = size > 1024 ? size - 1024 : 0;
  unsigned char tail[1024];
  if (size < 4 || std::fseek(f, from, SEEK_SET) != 0) return size >= 4;
  const std::size_t n = std::fread(tail, 1, sizeof tail, f);
  for (std::size_t i = n; i >= 2; --i) {
    if (tail[i - 2] == 0xFF && tail[i - 1] == 0xD9) return true;
  }
  return false;
}

// libpng skips a chunk it does not want by reading it to its claimed end, a
// kilobyte at a time even past the end of the file: a 22-byte file claiming
// a 2 GB chunk stalls the load for seconds. Every chunk must fit in the file
// (which also tells a cut-off PNG from a damaged one).
bool PngChunksFit(std::FILE* f, const char*& why) {
  if (std::fseek(f, 0, SEEK_END) != 0) return true;
  const long size = std::ftell(f);
  long pos = 8;
  while (pos + 12 <= size) {
    unsigned char head[8];
    if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8)
      break;
    const std::uint32_t length = ReadBig32(head);
    if (length > static_cast<std::uint32_t>(size - pos - 12)) {
      why =
          "a chunk runs past the end of the file (the file is cut short "
          "or damaged)";
      return false;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
    pos += 12 + static_cast<long>(length);
  }
  why = "the file ends before its last chunk (the file is cut short)";
  return false;
}

std::string Refusal(const char* path, const std::string& reason) {
  return std::string(path) + ": cannot load picture: " + reason;
}

}  // namespace

bool PictureTooLarge(long long w, long long h) {
  return w > kMaxPictureSide || h > kMaxPictureSide ||
         w * h > kMaxPicturePixels;
}

std::string TooLargeMessage(const char* path, long long w, long long h) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%lldx%lld is larger than the game can use (%d pixels a side, "
                "%lld in all)",
                w, h, kMaxPictureSide, kMaxPicturePixels);
  return Refusal(path, line);
}

bool CheckPictureFile(const std::string& file, const char* path,
                      PictureFacts& facts, std::string& why) {
  facts = PictureFacts();
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    why = Refusal(path, std::strerror(errno));
    return false;
  }
  struct stat info;
  if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(f);
    why = Refusal(path, S_ISDIR(info.st_mode) ? "it is a folder, not a picture"
                                              : "it is not a regular file");
    return false;
  }
  unsigned char magic[2] = {};
  const bool read = std::fread(magic, 1, 2, f) == 2;
  facts.jpeg = read && magic[0] == 0xFF && magic[1] == 0xD8;
  facts.png = read && magic[0] == 0x89 && magic[1] == 'P';
  facts.bmp = read && magic[0] == 'B' && magic[1] == 'M';
  if (!facts.jpeg && !facts.png && !facts.bmp) {
    std::fclose(f);
    why = Refusal(path, std::string("not a BMP, JPEG or PNG file") +
                            (info.st_size == 0 ? " (it is empty)" : ""));
    return false;
  }
  std::rewind(f);
  facts.sizeKnown = PeekPictureSize(f, facts.width, facts.height);
  const bool ended = !facts.jpeg || JpegHasEnd(f);
  const char* cut = "";
  const bool fits = !facts.png || PngChunksFit(f, cut);
  std::fclose(f);
  if (facts.sizeKnown && PictureTooLarge(facts.width, facts.height)) {
    why = TooLargeMessage(path, facts.width, facts.height);
    return false;
  }
  if (!fits) {
    why = Refusal(path, cut);
    return false;
  }
  if (!ended) {
    why = Refusal(path,
                  "the JPEG data stops before its end marker (the file is cut "
                  "short)");
    return false;
  }
  return true;
}
