// SPDX-License-Identifier: GPL-3.0-or-later
#include "wav.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "whole_file.h"

namespace soundgen {

namespace {
// Writes the low byte first whatever the host's byte order, as RIFF requires; bits above the
// sixteenth are dropped.
void Put16(std::vector<unsigned char>* b, uint32_t v) {
  b->push_back(static_cast<unsigned char>(v & 0xff));
  b->push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
void Put32(std::vector<unsigned char>* b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
// Copies exactly four characters without the terminator, hence the trailing space in "fmt ".
void PutTag(std::vector<unsigned char>* b, const char* tag) {
  b->insert(b->end(), tag, tag + 4);
}
}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& mono, int rate,
              std::string* error) {
  const uint32_t data_bytes = static_cast<uint32_t>(mono.size() * 2);
  std::vector<unsigned char> b;
  PutTag(&b, "RIFF");
  // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data header,
  // then the samples.
  Put32(&b, 36 + data_bytes);
  PutTag(&b, "WAVE");
  PutTag(&b, "fmt ");
  Put32(&b, 16);
  Put16(&b, 1);  // PCM
  Put16(&b, 1);  // mono
  Put32(&b, static_cast<uint32_t>(rate));
  // Bytes per second at two bytes a sample: 44100 gives 88200.
  Put32(&b, static_cast<uint32_t>(rate) * 2);
  Put16(&b, 2);
  Put16(&b, 16);
  PutTag(&b, "data");
  Put32(&b, data_bytes);
  for (float v : mono) {
    long s = std::lround(static_cast<double>(v) * 32767.0);
    // Samples beyond full scale clip here; the 16-bit cast would otherwise wrap 1.5 to a negative
    // value.
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    Put16(&b, static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xffff);
  }
  std::string why;
  if (!WriteWholeBytes(path, b, why)) {
    *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace soundgen
