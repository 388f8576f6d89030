// SPDX-License-Identifier: GPL-3.0-or-later
// Words spoken by espeak-ng, for the battle shout and the letter voices.
#ifndef SORVELIN_TOOLS_SOUNDGEN_SPEECH_H_
#define SORVELIN_TOOLS_SOUNDGEN_SPEECH_H_

#include <cstddef>
#include <string>
#include <vector>

namespace soundgen {

struct SpeechVoice {
  const char* name;      // an espeak-ng voice, e.g. "en+m3"
  const char* fallback;  // tried when the data lacks that one
  int rate, pitch, range;
};

// One text as spoken: 16-bit samples at the library's rate, and the span
// from the first to past the last sample louder than the silence around it.
struct Speech {
  std::vector<short> samples;
  int rate = 0;
  size_t first = 0, last = 0;
};

// Speaks each text (UTF-8; SSML when ssml) with one voice. False with a
// message when the library cannot start, lacks the voice or says nothing
// of a text.
bool Speak(const SpeechVoice& voice, const std::vector<std::string>& texts,
           bool ssml, std::vector<Speech>* out, std::string* error);

// The speech at a fractional position (cubic between samples, held at the
// span's ends), in -1..1.
double SpeechAt(const Speech& speech, double pos);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_SPEECH_H_
