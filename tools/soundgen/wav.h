// SPDX-License-Identifier: GPL-3.0-or-later
// 16-bit PCM WAV files.
#ifndef SORVELIN_TOOLS_SOUNDGEN_WAV_H_
#define SORVELIN_TOOLS_SOUNDGEN_WAV_H_

#include <string>
#include <vector>

namespace soundgen {

// Writes mono float samples (full scale = 1.0) as 16-bit PCM, rounding and
// clamping each sample; the file whole or not at all.
bool WriteWav(const std::string& path, const std::vector<float>& mono, int rate,
              std::string* error);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_WAV_H_
