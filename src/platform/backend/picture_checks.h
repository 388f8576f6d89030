// SPDX-License-Identifier: GPL-3.0-or-later
// What the game asks of a picture file before any decoder sees it: BMP,
// JPEG or PNG, a size it can use, and not cut short. Plain file reading, so
// every backend refuses the same files with the same words.
#pragma once

#include <string>

constexpr int kMaxPictureSide = 8192;
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

struct PictureFacts {
  bool jpeg = false, png = false, bmp = false;
  bool sizeKnown = false;  // the header gave a size (else a decoder decides)
  long long width = 0, height = 0;
};

// file is the path opened, path the one the game named (for messages).
// False with why set to the whole message ("PATH: cannot load picture:
// ...") when the file is refused.
bool CheckPictureFile(const std::string& file, const char* path,
                      PictureFacts& facts, std::string& why);

bool PictureTooLarge(long long width, long long height);
// The message for a picture too large to use.
std::string TooLargeMessage(const char* path, long long width,
                            long long height);
