// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdlib>

namespace soundgen {

namespace {

// Synthesises texts with espeak-ng into 16-bit samples and reads them back at fractional
// positions. Speak points g_speech at the current text's buffer, CollectSpeech appends each block
// to it, and espeak_Synchronize returns once the text is done. The pointer is a plain global, so
// calls to Speak must not overlap.
std::vector<short>* g_speech = nullptr;

// Returning 0 lets synthesis continue; a null `wav` marks its end and adds nothing.
int CollectSpeech(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0) g_speech->insert(g_speech->end(), wav, wav + count);
  return 0;
}

// Quieter than this at the ends is the silence around the word.
constexpr int kSilence = 200;

// The library's sample rate. It is started once for the whole run: started
// again after espeak_Terminate, espeak-ng 1.51 waits for ever in its first
// espeak_Synchronize.
int Library() {
  // A failed start is remembered too, so later calls get the same error value without another
  // attempt.
  static const int rate = [] {
    const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (r > 0) std::atexit([] { espeak_Terminate(); });
    return r;
  }();
  return rate;
}

}  // namespace

bool Speak(const SpeechVoice& voice, const std::vector<std::string>& texts,
           bool ssml, std::vector<Speech>* out, std::string* error) {
  const int rate = Library();
  if (rate <= 0) {
    *error = "espeak-ng could not start (is espeak-ng-data installed?)";
    return false;
  }
  espeak_SetSynthCallback(CollectSpeech);
  if (espeak_SetVoiceByName(voice.name) != EE_OK &&
      espeak_SetVoiceByName(voice.fallback) != EE_OK) {
    *error = std::string("espeak-ng has no voice ") + voice.fallback;
    return false;
  }
  espeak_SetParameter(espeakRATE, voice.rate, 0);
  espeak_SetParameter(espeakPITCH, voice.pitch, 0);
  espeak_SetParameter(espeakRANGE, voice.range, 0);
  espeak_SetParameter(espeakVOLUME, 100, 0);
  out->clear();
  bool ok = true;
  for (const std::string& text : texts) {
    Speech speech;
    speech.rate = rate;
    g_speech = &speech.samples;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8 | (ssml ? espeakSSML : 0), nullptr, nullptr);
    espeak_Synchronize();
    g_speech = nullptr;
    const std::vector<short>& s = speech.samples;
    // Trimming only moves the bounds [first, last); the quiet samples stay in the buffer.
    size_t first = 0, last = s.size();
    while (first < last && std::abs(s[first]) < kSilence) ++first;
    while (last > first && std::abs(s[last - 1]) < kSilence) --last;
    speech.first = first;
    speech.last = last;
    // A twentieth of a second is the minimum: 1102 samples at 22050 Hz. On failure `out` keeps the
    // texts already finished.
    if (last - first < static_cast<size_t>(rate / 20)) {
      *error = "espeak-ng produced no speech for " + text;
      ok = false;
      break;
    }
    out->push_back(std::move(speech));
  }
  return ok;
}

double SpeechAt(const Speech& speech, double pos) {
  // Indices past either bound repeat the edge sample, which requires last > first.
  auto at = [&](long i) {
    i = std::max<long>(static_cast<long>(speech.first),
                       std::min<long>(static_cast<long>(speech.last) - 1, i));
    return speech.samples[static_cast<size_t>(i)] / 32768.0;
  };
  const long k = static_cast<long>(pos);
  const double f = pos - static_cast<double>(k);
  // Catmull-Rom cubic through four neighbours: f = 0 gives y1, and 0, 0, 1, 1 at f = 0.5 gives
  // 0.5.
  const double y0 = at(k - 1), y1 = at(k), y2 = at(k + 1), y3 = at(k + 2);
  return y1 + 0.5 * f *
                  (y2 - y0 +
                   f * (2 * y0 - 5 * y1 + 4 * y2 - y3 +
                        f * (3 * (y1 - y2) + y3 - y0)));
}

}  // namespace soundgen
