// SPDX-License-Identifier: GPL-3.0-or-later
// A tune as the generator composes it: channel setups and timed MIDI events,
// with the loop length fixed to a whole number of bars.
#ifndef SORVELIN_TOOLS_SOUNDGEN_SCORE_H_
#define SORVELIN_TOOLS_SOUNDGEN_SCORE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100;
constexpr int kTicksPerBeat = 96;  // 16th = 24, 8th triplet = 32
constexpr int kDrumChannel = 9;

// Each bus is rendered by its own synth so that the guitars can be driven and
// equalised without touching the drums and bass.
enum Bus : uint8_t { kBusDry = 0, kBusRhythm = 1, kBusLead = 2, kBusCount = 3 };

struct ChannelSetup {
  int channel;
  int program;  // on the drum channel, the drum kit
  Bus bus;
  int volume;  // CC7
  int pan;     // CC10, 64 = centre
  int reverb;  // CC91
};

enum EventKind : uint8_t { kNote, kControl, kPitchBend };

struct Event {
  int64_t tick;
  int64_t length;  // notes only
  uint8_t kind;
  uint8_t channel;
  uint8_t data1;  // key or controller
  uint8_t data2;  // velocity or value
  int bend;       // pitch bend value (0..16383)
};

// How a tune is finished once its buses are mixed. Each tune has a colour
// of its own, so the tunes differ in sound as well as in notes; measuring
// the mix then keeps every one within bounds (none thin, boomy or dull)
// whatever the soundfont's instruments are like.
struct Mastering {
  // The tune's colour: filters over the whole mix.
  double bass_db = 0;               // shelf under 120 Hz
  double mid_hz = 700, mid_db = 0;  // a broad bell for the body
  double presence_db = -2.5;  // bell at 2.5 kHz: where the guitars turn harsh
  double air_db = 3;          // shelf over 7 kHz
  double top_db = 0;          // shelf over 14 kHz, above the octaves weighed
  // Then, measured on the mix: at least this share of the power above
  // 8 kHz, and the octaves from 63 Hz to 8 kHz held to `balance`, each
  // octave's level against their mean in dB (empty: no further from the
  // pink slope than `balance_rms_db` RMS, a tune further off keeping its
  // shape, made shallower). A balance of its own for each tune keeps the
  // tunes apart in sound while every one stays near the slope.
  double lead_db = 5;  // the melody's bus over the band
  double air_share = 0;
  std::vector<double> balance;
  double balance_rms_db = 100;
  double under_lead_db = -5;  // the rhythm guitars where the melody sings
  double sparkle = 0;  // overtones made above 4 kHz, for a dull instrument
};

struct Tune {
  std::string file;     // e.g. "maoudamashii-neorock02.mp3"
  std::string summary;  // tempo, key, form for the record
  int bpm = 120;
  int beats_per_bar = 4;
  int bars = 0;
  float level_trim_db = 0;  // loudness against the other tunes, in LU
  Mastering mastering;
  std::vector<ChannelSetup> channels;
  std::vector<Event> events;

  int64_t TicksPerBar() const { return int64_t{kTicksPerBeat} * beats_per_bar; }
  int64_t LoopTicks() const { return TicksPerBar() * bars; }
  // Sample position of a tick; exact at every bar line when the bar is a whole
  // number of samples, which the composer guarantees.
  int64_t SampleAt(int64_t tick) const {
    const int64_t num = tick * int64_t{kSampleRate} * 60;
    const int64_t den = int64_t{bpm} * kTicksPerBeat;
    return (num * 2 + den) / (den * 2);
  }
  int64_t LoopSamples() const { return SampleAt(LoopTicks()); }
};

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_SCORE_H_
