// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzer's seed corpus: one small, valid file of each kind the
// game loads (24- and 32-bit BMP, RGBA PNG, JPEG, 8- and 16-bit WAV), so the
// mutations start from inputs that reach deep into each decoder.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The surface is made in the given format, then converted, so the result is ARGB8888 whatever was
// asked for and the loop can write packed 32-bit pixels. The caller frees it; null means one of
// the two steps failed.
SDL_Surface* Pattern(int w, int h, Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return nullptr;
  for (int y = 0; y < h; ++y) {
    // Rows are found through the pitch, since a row may take more bytes than its pixels need.
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) +
                                            y * argb->pitch);
    for (int x = 0; x < w; ++x) {
      // Every third diagonal is fully transparent: in the 5x3 picture that is 5 of the 15 pixels,
      // so both alpha extremes occur.
      const Uint32 alpha = (x + y) % 3 == 0 ? 0x00 : 0xFF;
      row[x] = (alpha << 24) | (Uint32(x * 37 & 0xFF) << 16) |
               (Uint32(y * 59 & 0xFF) << 8) | ((x ^ y) * 13 & 0xFF);
    }
  }
  return argb;
}

bool SaveAs(SDL_Surface* argb, Uint32 format, const std::string& path,
            bool bmp) {
  // The conversion makes a copy in the wanted layout, so the same pattern can be saved several
  // times; the caller keeps the original.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(argb, format, 0);
  if (!s) return false;
  const bool ok = bmp ? SDL_SaveBMP(s, path.c_str()) == 0
                      : IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// WAV numbers are little-endian: 0x1234 goes out as 34 12.
void Put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& v, unsigned x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutTag(std::vector<std::uint8_t>& v, const char* tag) {
  v.insert(v.end(), tag, tag + 4);
}

bool WriteWav(const std::string& path, int channels, int bits, int frames) {
  // Bytes per frame over all channels: 1 x 16 / 8 and 2 x 8 / 8 both give 2.
  const int block = channels * bits / 8;
  std::vector<std::uint8_t> v;
  PutTag(v, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 32 mono 16-bit frames give 36 + 64 = 100.
  Put32(v, 36 + frames * block);
  PutTag(v, "WAVE");
  PutTag(v, "fmt ");
  Put32(v, 16);
  Put16(v, 1);
  Put16(v, channels);
  Put32(v, 22050);
  Put32(v, 22050 * block);
  Put16(v, block);
  Put16(v, bits);
  PutTag(v, "data");
  Put32(v, frames * block);
  for (int i = 0; i < frames * block; ++i) v.push_back((i * 29) & 0xFF);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
  // fclose comes first so that the file is closed even after a short write, and its late flush
  // errors count too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  SDL_Surface* small = Pattern(5, 3, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* sheet = Pattern(32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!small || !sheet) {
    std::fprintf(stderr, "cannot make a surface: %s\n", SDL_GetError());
    return 1;
  }
  bool ok = SaveAs(small, SDL_PIXELFORMAT_BGR24, dir + "/rgb24.bmp", true) &&
            SaveAs(small, SDL_PIXELFORMAT_ARGB8888, dir + "/argb.bmp", true) &&
            SaveAs(small, SDL_PIXELFORMAT_ABGR8888, dir + "/rgba.png", false) &&
            SaveAs(sheet, SDL_PIXELFORMAT_RGB24, dir + "/sheet.png", false) &&
            IMG_SaveJPG(sheet, (dir + "/sheet.jpg").c_str(), 70) == 0 &&
            WriteWav(dir + "/mono16.wav", 1, 16, 32) &&
            WriteWav(dir + "/stereo8.wav", 2, 8, 16);
  SDL_FreeSurface(small);
  SDL_FreeSurface(sheet);
  if (!ok) {
    std::fprintf(stderr, "cannot write the seeds: %s\n", SDL_GetError());
    return 1;
  }
  return 0;
}
