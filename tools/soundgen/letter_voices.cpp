// SPDX-License-Identifier: GPL-3.0-or-later
#include "letter_voices.h"

#include <algorithm>
#include <cstring>

#include "dsp.h"
#include "loudness.h"
#include "score.h"
#include "speech.h"

namespace soundgen {

namespace {

// The names as Japanese say them, in katakana. W is written ダブルユー: the
// Japanese voice of espeak-ng 1.51 reads リュ as "rya-u".
const char* const kJapaneseNames[26] = {
    "エー",   "ビー",       "シー",     "ディー", "イー",  "エフ",   "ジー",
    "エイチ", "アイ",       "ジェー",   "ケー",   "エル",  "エム",   "エヌ",
    "オー",   "ピー",       "キュー",   "アール", "エス",  "ティー", "ユー",
    "ブイ",   "ダブルユー", "エックス", "ワイ",   "ゼット"};

std::vector<std::string> Texts(const char* language) {
  std::vector<std::string> texts;
  for (int k = 0; k < 26; ++k) {
    if (std::strcmp(language, "ja") == 0) {
      texts.push_back(kJapaneseNames[k]);
    } else {
      // Said as a letter's name, never as the word "a".
      texts.push_back(std::string("<say-as interpret-as=\"characters\">") +
                      static_cast<char>('a' + k) + "</say-as>");
    }
  }
  return texts;
}

// A little quicker than a reading voice: a name should be over before the
// next letter is likely to come.
SpeechVoice VoiceOf(const char* language) {
  if (std::strcmp(language, "ja") == 0) return {"ja", "ja", 190, 50, 50};
  return {"en-us", "en", 190, 50, 50};
}

}  // namespace

std::string LetterVoiceFile(const char* language, char letter) {
  return std::string("letter_") + language + "_" + letter + ".wav";
}

bool SpeakLetterNames(const char* language,
                      std::vector<std::vector<float>>* out,
                      std::string* error) {
  std::vector<Speech> spoken;
  if (!Speak(VoiceOf(language), Texts(language), true, &spoken, error)) {
    return false;
  }
  out->clear();
  for (const Speech& speech : spoken) {
    // Up to the effects' rate by cubic interpolation.
    const double step = static_cast<double>(speech.rate) / kSampleRate;
    std::vector<float> x;
    for (double pos = static_cast<double>(speech.first);
         pos < static_cast<double>(speech.last); pos += step) {
      x.push_back(static_cast<float>(SpeechAt(speech, pos)));
    }
    // 5 ms in and 10 ms out, so neither end clicks.
    const size_t in = std::min<size_t>(x.size(), 220);
    const size_t fade = std::min<size_t>(x.size(), 441);
    for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < fade; ++i) {
      const double u = static_cast<double>(i) / static_cast<double>(fade);
      x[x.size() - 1 - i] *= static_cast<float>(u * u);
    }
    // Speech is peaky: set to the loudness, the few peaks above the knee
    // are rounded off under the ceiling, then the level is set again (never
    // over the ceiling).
    const double knee = DbToGain(kLetterVoiceCeilingDb - 4);
    const double ceiling = DbToGain(kLetterVoiceCeilingDb);
    double gain = DbToGain(kLetterVoiceLufs - ShortLoudness(x, kSampleRate));
    for (float& v : x) {
      v = static_cast<float>(SoftClip(v * gain, knee, ceiling));
    }
    gain = std::min(DbToGain(kLetterVoiceLufs - ShortLoudness(x, kSampleRate)),
                    ceiling / Peak(x));
    for (float& v : x) v = static_cast<float>(v * gain);
    out->push_back(std::move(x));
  }
  return true;
}

}  // namespace soundgen
