// SPDX-License-Identifier: GPL-3.0-or-later
// The letters' names spoken, one short file a letter in each of the game's
// languages, for players who hear a letter sooner than they read it.
#ifndef SORVELIN_TOOLS_SOUNDGEN_LETTER_VOICES_H_
#define SORVELIN_TOOLS_SOUNDGEN_LETTER_VOICES_H_

#include <string>
#include <vector>

namespace soundgen {

// In the order of the game's languages (Japanese, then English).
inline constexpr const char* kLetterVoiceLanguages[] = {"ja", "en"};

// Every name is as loud as the others (its loudest 100 ms, K-weighted), set
// a little over the music so that it is heard through the band, and never
// peaks above the ceiling.
constexpr double kLetterVoiceLufs = -14.0;
constexpr double kLetterVoiceCeilingDb = -3.0;

// "letter_ja_a.wav" for language "ja" and letter 'a'.
std::string LetterVoiceFile(const char* language, char letter);

// The names of 'a' to 'z' as spoken in language (one of the above), mono at
// the effects' rate; false with a message when espeak-ng cannot say them.
bool SpeakLetterNames(const char* language,
                      std::vector<std::vector<float>>* out, std::string* error);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_LETTER_VOICES_H_
