#include "mp3.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "score.h"

namespace soundgen {

namespace {
struct LameDeleter {
  void operator()(lame_global_flags *g) const { lame_close(g); }
};
struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
} // namespace

bool WriteMp3(const std::string &path, const StereoLoop &loop,
              std::string *error) {
  std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
  if (!lame) {
    *error = "cannot start the LAME encoder";
    return false;
  }
  lame_set_in_samplerate(lame.get(), kSampleRate);
  lame_set_out_samplerate(lame.get(), kSampleRate);
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_brate(lame.get(), 160);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_quality(lame.get(), 2);
  lame_set_bWriteVbrTag(lame.get(), 1);
  lame_set_write_id3tag_automatic(lame.get(), 0);
  if (lame_init_params(lame.get()) < 0) {
    *error = "LAME rejected the encoder settings";
    return false;
  }
  std::vector<unsigned char> mp3;
  const size_t n = loop.left.size();
  constexpr size_t kChunk = 8192;
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  for (size_t at = 0; at < n; at += kChunk) {
    const int count = static_cast<int>(std::min(kChunk, n - at));
    const int got = lame_encode_buffer_ieee_float(
        lame.get(), loop.left.data() + at, loop.right.data() + at, count,
        buffer.data(), static_cast<int>(buffer.size()));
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
  std::copy(tag, tag + tag_size, mp3.begin());

  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f || std::fwrite(mp3.data(), 1, mp3.size(), f.get()) != mp3.size()) {
    *error = "cannot write " + path;
    return false;
  }
  if (std::fclose(f.release()) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

} // namespace soundgen
