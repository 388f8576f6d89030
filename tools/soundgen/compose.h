// SPDX-License-Identifier: GPL-3.0-or-later
// Building blocks for writing tunes: scale-degree melodies, chord charts,
// drum grids and rhythm-section patterns, all laid into a Tune.
#ifndef SORVELIN_TOOLS_SOUNDGEN_COMPOSE_H_
#define SORVELIN_TOOLS_SOUNDGEN_COMPOSE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

namespace soundgen {

using Scale = std::array<int, 7>;
constexpr Scale kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor = {0, 2, 3, 5, 7, 8, 10};

// General MIDI drum keys.
enum Drum : int {
  kKick = 36,
  kSnare = 38,
  kRimshot = 37,
  kClap = 39,
  kLowFloorTom = 41,
  kClosedHat = 42,
  kFloorTom = 43,
  kPedalHat = 44,
  kLowTom = 45,
  kOpenHat = 46,
  kMidTom = 47,
  kHighTom = 50,
  kCrash = 49,
  kRide = 51,
  kChina = 52,
  kRideBell = 53,
  kSplash = 55,
  kCrash2 = 57,
};

// One lane of a drum grid: a key and one character per step ('.' silent,
// 'o' ghost, 'x' normal, 'X' accent).
struct DrumLane {
  int key;
  const char* steps;
};
using DrumGrid = std::vector<DrumLane>;

struct Chord {
  int64_t tick;
  int64_t length;
  int root;    // semitones above the tonic
  int degree;  // 0-based scale degree of the root (for triads)
  int bass;    // semitones above the tonic for the bass note
  bool seventh;
  bool ninth;
  int third;  // semitones from root to third: 3 minor, 4 major, 0 diatonic
};

// Moves every degree of a melody by `steps` scale steps (7 = an octave).
// Accidentals are kept only for whole octaves: a third under a leading note
// is the plain scale degree.
std::string ShiftMelody(const std::string& text, int steps);

class Composer {
 public:
  Composer(Tune* tune, int tonic, const Scale& scale, uint32_t seed);

  void Channel(const ChannelSetup& setup);
  void Note(int channel, int64_t tick, int64_t length, int key, int velocity);
  void Control(int channel, int64_t tick, int controller, int value);
  void Bend(int channel, int64_t tick, int value);

  // Semitones above the tonic of a degree token such as "5", "b7", "#4'",
  // "3,"; returns false for anything else.
  bool DegreeSemitones(const std::string& token, int* semitones) const;

  // Lays a melody written on a grid of `step` ticks. Tokens: a degree (see
  // DegreeSemitones), "r" rest, "-" hold, "a+b" splits a step in two, a
  // trailing "!" accents, a trailing "~" bends up into the note. Returns the
  // ticks covered.
  int64_t Melody(int channel, int64_t tick, int64_t step, int base_key,
                 const std::string& text, int velocity, double gate = 0.92,
                 bool vibrato = false);

  // Chord chart: one token per `span` ticks; a token is a root degree with
  // optional ":" suffixes "7", "9", "M" (major) or "m" (minor) and "/deg"
  // for the bass. A root off the scale ("b2") is major unless marked. "%"
  // repeats the previous chord.
  std::vector<Chord> Chart(int64_t tick, int64_t span,
                           const std::string& text) const;

  // Drum grid of 16th steps repeated over [tick, tick+length).
  void Drums(int64_t tick, int64_t length, const DrumGrid& grid,
             int velocity_scale = 100);

  // Power chords on a 16th grid over each chord: 'x' short chug, 'X' open
  // accent, '-' holds the previous hit, '.' rest. `low` is the lowest root.
  void PowerChords(int channel, const std::vector<Chord>& chords,
                   const char* grid, int low, int velocity, int64_t delay = 0,
                   bool with_octave = true);

  // Bass on a 16th grid over each chord: 'x' root, 'o' octave up, '5' fifth,
  // 'b' the bass degree a step below the next root, '-' hold, '.' rest.
  void Bass(int channel, const std::vector<Chord>& chords, const char* grid,
            int low, int velocity);

  // Chord tones (root position triad from the scale, plus seventh or ninth)
  // near `low`, ascending.
  std::vector<int> ChordKeys(const Chord& chord, int low, int count) const;

  // Velocity with a little deterministic spread, so repeats are not robotic.
  int Humanise(int velocity, int spread);

  int64_t bar() const { return tune_->TicksPerBar(); }
  static constexpr int64_t kBeat = kTicksPerBeat;
  static constexpr int64_t k8 = kTicksPerBeat / 2;
  static constexpr int64_t k16 = kTicksPerBeat / 4;

  // The lowest key at or above `low` with the pitch of `semitones` above the
  // tonic.
  int KeyNear(int semitones, int low) const;

 private:
  Tune* tune_;
  int tonic_;
  Scale scale_;
  uint32_t rng_;
};

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_COMPOSE_H_
