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
  int program;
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

struct Tune {
  std::string file;     // e.g. "maoudamashii-neorock02.mp3"
  std::string summary;  // tempo, key, form for the record
  int bpm = 120;
  int beats_per_bar = 4;
  int bars = 0;
  float level_trim_db = 0;  // balance of the mix before loudness matching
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
