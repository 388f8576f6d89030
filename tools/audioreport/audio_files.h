// SPDX-License-Identifier: GPL-3.0-or-later
// The sound files the report reads: the disk driver's raw output, the
// effects' WAVs and the tunes' MP3s, all as float samples.
#ifndef SORVELIN_TOOLS_AUDIOREPORT_AUDIO_FILES_H_
#define SORVELIN_TOOLS_AUDIOREPORT_AUDIO_FILES_H_

#include <string>
#include <vector>

namespace audioreport {

struct Stereo {
  std::vector<float> left, right;
  size_t size() const { return left.size(); }
};

// SDL's disk driver writes the device's samples as they are, with no
// header: 16-bit integers or 32-bit floats, interleaved stereo. Floats are
// recognised by every value being a plausible sample.
bool ReadRaw(const std::string& path, Stereo* out, bool* was_float,
             std::string* error);
// 16-bit PCM, mono or stereo; mono is kept in `left` only.
bool ReadWav(const std::string& path, Stereo* out, std::string* error);
bool ReadMp3(const std::string& path, Stereo* out, std::string* error);
// Rewrites a 16-bit WAV with the same header and only zeros.
bool SilenceWav(const std::string& in, const std::string& out,
                std::string* error);

}  // namespace audioreport

#endif  // SORVELIN_TOOLS_AUDIOREPORT_AUDIO_FILES_H_
