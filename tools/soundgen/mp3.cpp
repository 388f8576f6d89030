// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "score.h"
#include "whole_file.h"

namespace soundgen {

namespace {

// Audio from the other end of the loop is fed to the encoder on both sides,
// so the first and last frames are coded in context instead of against
// silence; the info tag then tells the decoder to drop it again.
constexpr size_t kLeadIn = 2304;
constexpr size_t kLeadOut = 1152;

// CRC-16 (polynomial 0x8005, reflected) as the info tag uses it.
uint16_t TagCrc(const unsigned char* data, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                      : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

// Adds the lead-in and lead-out to the delay and padding recorded in the
// LAME extension of the info tag and re-seals its checksum.
bool PatchGaplessTag(unsigned char* tag, size_t size, std::string* error) {
  size_t lame = 0;
  for (size_t i = 0; i + 4 <= size; ++i) {
    if (std::memcmp(tag + i, "LAME", 4) == 0) {
      lame = i;
      break;
    }
  }
  const size_t delays = lame + 21, crc_at = lame + 34;
  if (lame == 0 || crc_at + 2 > size) {
    *error = "info tag has no LAME extension";
    return false;
  }
  const uint16_t stored =
      static_cast<uint16_t>(tag[crc_at] << 8 | tag[crc_at + 1]);
  if (TagCrc(tag, crc_at) != stored) {
    *error = "info tag checksum is not the expected kind";
    return false;
  }
  const unsigned delay =
      (unsigned{tag[delays]} << 4 | tag[delays + 1] >> 4) + kLeadIn;
  const unsigned padding =
      ((unsigned{tag[delays + 1]} & 0xF) << 8 | tag[delays + 2]) + kLeadOut;
  if (delay > 0xFFF || padding > 0xFFF) {
    *error = "encoder delay does not fit the info tag";
    return false;
  }
  tag[delays] = static_cast<unsigned char>(delay >> 4);
  tag[delays + 1] =
      static_cast<unsigned char>((delay & 0xF) << 4 | padding >> 8);
  tag[delays + 2] = static_cast<unsigned char>(padding & 0xFF);
  const uint16_t crc = TagCrc(tag, crc_at);
  tag[crc_at] = static_cast<unsigned char>(crc >> 8);
  tag[crc_at + 1] = static_cast<unsigned char>(crc & 0xFF);
  return true;
}

struct LameDeleter {
  void operator()(lame_global_flags* g) const { lame_close(g); }
};
}  // namespace

bool WriteMp3(const std::string& path, const StereoLoop& loop,
              std::string* error, int kbps) {
  std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
  if (!lame) {
    *error = "cannot start the LAME encoder";
    return false;
  }
  lame_set_in_samplerate(lame.get(), kSampleRate);
  lame_set_out_samplerate(lame.get(), kSampleRate);
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_brate(lame.get(), kbps);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_quality(lame.get(), 2);
  lame_set_bWriteVbrTag(lame.get(), 1);
  lame_set_write_id3tag_automatic(lame.get(), 0);
  if (lame_init_params(lame.get()) < 0) {
    *error = "LAME rejected the encoder settings";
    return false;
  }
  std::vector<unsigned char> mp3;
  const size_t loop_size = loop.left.size();
  if (loop_size < kLeadIn + kLeadOut) {
    *error = "loop too short to encode";
    return false;
  }
  std::vector<float> left, right;
  for (const auto& [in, out] : {std::make_pair(&loop.left, &left),
                                std::make_pair(&loop.right, &right)}) {
    out->reserve(loop_size + kLeadIn + kLeadOut);
    out->insert(out->end(), in->end() - kLeadIn, in->end());
    out->insert(out->end(), in->begin(), in->end());
    out->insert(out->end(), in->begin(), in->begin() + kLeadOut);
  }
  const size_t n = left.size();
  constexpr size_t kChunk = 8192;
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  for (size_t at = 0; at < n; at += kChunk) {
    const int count = static_cast<int>(std::min(kChunk, n - at));
    const int got = lame_encode_buffer_ieee_float(
        lame.get(), left.data() + at, right.data() + at, count, buffer.data(),
        static_cast<int>(buffer.size()));
    if (got < 0) {
      *error = "LAME failed while encoding";
      return false;
    }
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + got);
  }
  const int tail = lame_encode_flush(lame.get(), buffer.data(),
                                     static_cast<int>(buffer.size()));
  if (tail < 0) {
    *error = "LAME failed while flushing";
    return false;
  }
  mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);
  // The first frame was reserved for the info tag; fill it in now that the
  // totals are known.
  unsigned char tag[4096];
  const size_t tag_size = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
  if (tag_size == 0 || tag_size > mp3.size()) {
    *error = "LAME produced no info tag";
    return false;
  }
  if (!PatchGaplessTag(tag, tag_size, error)) return false;
  std::copy(tag, tag + tag_size, mp3.begin());

  std::string why;
  if (!WriteWholeBytes(path, mp3, why)) {
    *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace soundgen
