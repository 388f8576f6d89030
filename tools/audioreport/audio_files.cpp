// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_files.h"

#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "whole_file.h"

namespace audioreport {

namespace {

// Replaces the contents of `bytes` with the whole file. The stream-buffer iterators pass every
// byte through, where formatted input would skip those that look like white space.
bool Slurp(const std::string& path, std::vector<unsigned char>* bytes,
           std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in),
                std::istreambuf_iterator<char>());
  return true;
}

// Built byte by byte, so the result does not depend on the host's byte order. The casts come
// before the shifts to keep the top byte out of an int's sign bit.
uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}
// Gives 0 to 65535; callers reading samples cast to int16_t to get the sign back, so 0xFFFF
// becomes -1.
int Le16(const unsigned char* p) { return p[0] | p[1] << 8; }

// Finds the fmt and data chunks of a 16-bit PCM WAV.
bool ParseWav(const std::vector<unsigned char>& b, int* channels,
              size_t* data_at, size_t* data_bytes, std::string* error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = "not a WAV file";
    return false;
  }
  *channels = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t length = Le32(&b[at + 4]);
    // Needs the 8-byte chunk header and 16 bytes of body. Format tag 1 is plain PCM; the
    // extensible tag, 0xFFFE, is refused even when its samples are 16-bit.
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 24 <= b.size()) {
      *channels = Le16(&b[at + 10]);
      if (Le16(&b[at + 8]) != 1 || Le16(&b[at + 22]) != 16) {
        *error = "not 16-bit PCM";
        return false;
      }
    }
    // A length beyond the end of the file is cut to the bytes present. The search ends here, so
    // fmt has to come first: without it the channel count is still 0 and the file is refused.
    if (std::memcmp(&b[at], "data", 4) == 0) {
      *data_at = at + 8;
      *data_bytes = std::min<size_t>(length, b.size() - at - 8);
      if (*channels < 1 || *channels > 2) {
        *error = "no usable fmt chunk";
        return false;
      }
      return true;
    }
    // RIFF pads a chunk of odd length with one byte its length leaves out: 5 bytes of body move on
    // by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1u);
  }
  *error = "no data chunk";
  return false;
}

}  // namespace

bool ReadRaw(const std::string& path, Stereo* out, bool* was_float,
             std::string* error) {
  std::vector<unsigned char> b;
  if (!Slurp(path, &b, error)) return false;
  const size_t floats = b.size() / 8;
  bool plausible = floats > 0;
  // Stops at the first implausible value. Pairs of 16-bit samples seldom pass for long: left 1
  // with right 0 reads as a float near 1.4e-45, and a right sample of -1 sets every exponent bit,
  // which is not finite. Exact zeros pass, as silence is valid in a float recording.
  for (size_t i = 0; i < floats * 2 && plausible; ++i) {
    float v;
    std::memcpy(&v, &b[i * 4], 4);
    plausible = std::isfinite(v) && std::fabs(v) <= 8.0f &&
                (v == 0.0f || std::fabs(v) > 1e-12f);
  }
  *was_float = plausible;
  out->left.clear();
  out->right.clear();
  if (plausible) {
    out->left.resize(floats);
    out->right.resize(floats);
    for (size_t i = 0; i < floats; ++i) {
      std::memcpy(&out->left[i], &b[i * 8], 4);
      std::memcpy(&out->right[i], &b[i * 8 + 4], 4);
    }
  } else {
    // Also reached by an empty file, which succeeds with no frames. Bytes short of a whole frame
    // are dropped.
    const size_t frames = b.size() / 4;
    out->left.resize(frames);
    out->right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      out->left[i] = static_cast<int16_t>(Le16(&b[i * 4])) / 32768.0f;
      out->right[i] = static_cast<int16_t>(Le16(&b[i * 4 + 2])) / 32768.0f;
    }
  }
  return true;
}

bool ReadWav(const std::string& path, Stereo* out, std::string* error) {
  std::vector<unsigned char> b;
  if (!Slurp(path, &b, error)) return false;
  int channels = 0;
  size_t at = 0, bytes = 0;
  if (!ParseWav(b, &channels, &at, &bytes, error)) {
    *error = path + ": " + *error;
    return false;
  }
  // ParseWav lets through one or two channels, so the divisor is 2 or 4 bytes per frame.
  const size_t frames = bytes / (2 * static_cast<size_t>(channels));
  out->left.resize(frames);
  // An empty right side is how the measuring code knows mono.
  out->right.assign(channels == 2 ? frames : 0, 0.f);
  for (size_t i = 0; i < frames; ++i) {
    const unsigned char* p = &b[at + i * 2 * static_cast<size_t>(channels)];
    out->left[i] = static_cast<int16_t>(Le16(p)) / 32768.0f;
    if (channels == 2)
      out->right[i] = static_cast<int16_t>(Le16(p + 2)) / 32768.0f;
  }
  return true;
}

bool ReadMp3(const std::string& path, Stereo* out, std::string* error) {
  // A function-local static is initialised once even when several threads arrive together, as they
  // do when the tunes are measured in parallel.
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised) {
    *error = "mpg123_init failed";
    return false;
  }
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) {
    *error = "mpg123_new failed";
    return false;
  }
  // Gapless decoding trims the encoder's delay and padding where the file records them, so that
  // frame 0 is the start of the tune.
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
  // Clearing the format table first leaves one permitted output, which the loop below relies on:
  // 44100 Hz to match kRate, and interleaved float pairs.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(h, path.c_str()) != MPG123_OK) {
    *error = path + ": " + mpg123_strerror(h);
    mpg123_delete(h);
    return false;
  }
  std::vector<float> buffer(8192);
  out->left.clear();
  out->right.clear();
  bool ok = true;
  for (;;) {
    size_t done = 0;
    const int r =
        mpg123_read(h, buffer.data(), buffer.size() * sizeof(float), &done);
    // `done` is in bytes. Samples are stored before the result is looked at, because a call that
    // ends the stream may still deliver some.
    for (size_t i = 0; i + 1 < done / sizeof(float); i += 2) {
      out->left.push_back(buffer[i]);
      out->right.push_back(buffer[i + 1]);
    }
    if (r == MPG123_DONE) break;
    // A new format is a notice, not an error, so reading goes on.
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
      *error = path + ": " + mpg123_strerror(h);
      ok = false;
      break;
    }
  }
  // Success and decoding errors both end here; the error text was copied from the handle before it
  // is freed.
  mpg123_close(h);
  mpg123_delete(h);
  return ok;
}

bool SilenceWav(const std::string& in, const std::string& out,
                std::string* error) {
  std::vector<unsigned char> b;
  if (!Slurp(in, &b, error)) return false;
  int channels = 0;
  size_t at = 0, bytes = 0;
  if (!ParseWav(b, &channels, &at, &bytes, error)) {
    *error = in + ": " + *error;
    return false;
  }
  // Zero is silence because ParseWav accepted signed 16-bit samples only. The other chunks and the
  // file's length stay as they were, so the effect keeps its duration.
  std::memset(&b[at], 0, bytes);
  std::string why;
  if (!WriteWholeBytes(out, b, why)) {
    *error = "cannot write " + out + ": " + why;
    return false;
  }
  return true;
}

}  // namespace audioreport
