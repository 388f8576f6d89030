// SPDX-License-Identifier: GPL-3.0-or-later
#include "compose.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace soundgen {

namespace {

// Splits on whitespace and drops a lone "|", so bar lines in a score are purely visual. A "|"
// written against a token stays part of it and makes ParseDegree reject it.
std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string token;
  while (in >> token) {
    if (token != "|") out.push_back(token);
  }
  return out;
}

// Parses "[#b]*digit[',]*" into scale index, accidentals and octave shift.
bool ParseDegree(const std::string& token, int* index, int* accidental,
                 int* octave) {
  size_t i = 0;
  *accidental = 0;
  *octave = 0;
  while (i < token.size() && (token[i] == '#' || token[i] == 'b')) {
    *accidental += token[i] == '#' ? 1 : -1;
    ++i;
  }
  // Digits 1 to 9 give an index of 0 to 8, so 8 and 9 reach past the seven-note scale and callers
  // fold them with / 7 and % 7. On this return *index has not been written.
  if (i >= token.size() || token[i] < '1' || token[i] > '9') return false;
  *index = token[i] - '1';
  ++i;
  for (; i < token.size(); ++i) {
    if (token[i] == '\'') {
      ++*octave;
    } else if (token[i] == ',') {
      --*octave;
    } else {
      // Trailing characters are refused, so "!" and "~" have to be stripped before a token gets
      // here.
      return false;
    }
  }
  return true;
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

std::string ShiftMelody(const std::string& text, int steps) {
  std::string out;
  auto shift = [&](const std::string& token) {
    std::string core = token, suffix;
    while (!core.empty() && (core.back() == '!' || core.back() == '~')) {
      // Inserting at the front keeps the marks in their written order, as they are taken off from
      // the back.
      suffix.insert(suffix.begin(), core.back());
      core.pop_back();
    }
    int index, accidental, octave;
    // Rests, holds and other tokens that are not degrees pass through unchanged, marks included.
    if (!ParseDegree(core, &index, &accidental, &octave)) return token;
    int moved = index + steps;
    // Floor division by seven, since C++ division rounds toward zero. Moving "1" down one step
    // gives moved = -1, so octave drops by (6 + 1) / 7 = 1 and the degree wraps to 6, written
    // "7,".
    octave += moved >= 0 ? moved / 7 : -((6 - moved) / 7);
    moved = ((moved % 7) + 7) % 7;
    std::string r;
    if (steps % 7 == 0) {
      for (int a = 0; a < accidental; ++a) r += '#';
      for (int a = 0; a > accidental; --a) r += 'b';
    }
    r += static_cast<char>('1' + moved);
    for (int o = 0; o < octave; ++o) r += '\'';
    for (int o = 0; o > octave; --o) r += ',';
    return r + suffix;
  };
  for (const std::string& token : Tokens(text)) {
    if (!out.empty()) out += ' ';
    size_t from = 0, plus;
    while ((plus = token.find('+', from)) != std::string::npos) {
      out += shift(token.substr(from, plus - from)) + '+';
      from = plus + 1;
    }
    out += shift(token.substr(from));
  }
  return out;
}

// The tonic is folded into 0 to 11, negatives included (-3 becomes 9), and KeyNear later picks the
// octave.
Composer::Composer(Tune* tune, int tonic, const Scale& scale, uint32_t seed)
    : tune_(tune),
      tonic_(((tonic % 12) + 12) % 12),
      scale_(scale),
      rng_(seed) {}

void Composer::Channel(const ChannelSetup& setup) {
  tune_->channels.push_back(setup);
}

void Composer::Note(int channel, int64_t tick, int64_t length, int key,
                    int velocity) {
  // The key is checked before the narrowing cast below, which would wrap 300 round to 44. Notes
  // out of range are dropped silently, so a pattern that climbs too high just loses them. Velocity
  // is held to at least 1 because a MIDI note-on with velocity 0 means note-off.
  if (length <= 0 || key < 0 || key > 127) return;
  Event e{};
  e.tick = tick;
  e.length = length;
  e.kind = kNote;
  e.channel = static_cast<uint8_t>(channel);
  e.data1 = static_cast<uint8_t>(key);
  e.data2 = static_cast<uint8_t>(Clamp(velocity, 1, 127));
  tune_->events.push_back(e);
}

void Composer::Control(int channel, int64_t tick, int controller, int value) {
  Event e{};
  e.tick = tick;
  e.kind = kControl;
  e.channel = static_cast<uint8_t>(channel);
  e.data1 = static_cast<uint8_t>(controller);
  e.data2 = static_cast<uint8_t>(Clamp(value, 0, 127));
  tune_->events.push_back(e);
}

// The value is a 14-bit MIDI bend, with 8192 as the centre.
void Composer::Bend(int channel, int64_t tick, int value) {
  Event e{};
  e.tick = tick;
  e.kind = kPitchBend;
  e.channel = static_cast<uint8_t>(channel);
  e.bend = Clamp(value, 0, 16383);
  tune_->events.push_back(e);
}

// In the major scale "b7" gives 11 - 1 = 10, "3," gives 4 - 12 = -8, and "9" has index 8, giving
// scale_[1] + 12 = 14.
bool Composer::DegreeSemitones(const std::string& token, int* semitones) const {
  int index, accidental, octave;
  if (!ParseDegree(token, &index, &accidental, &octave)) return false;
  *semitones = scale_[index % 7] + 12 * (index / 7) + accidental + 12 * octave;
  return true;
}

// A note waits in `pending` until a later note, a rest or the end of the text shows how long its
// holds made it. Its event is therefore appended after its scoop bends, and the event list is not
// in tick order.
int64_t Composer::Melody(int channel, int64_t tick, int64_t step, int base_key,
                         const std::string& text, int velocity, double gate,
                         bool vibrato) {
  struct Pending {
    bool active = false;
    int64_t start = 0;
    int64_t length = 0;
    int key = 0;
    int velocity = 0;
  } pending;
  auto flush = [&]() {
    if (!pending.active) return;
    // The gate shortens the sounding part to leave a gap before the next note, but keeps at least
    // one tick, since Note drops a zero length.
    const int64_t len = std::max<int64_t>(
        1, static_cast<int64_t>(static_cast<double>(pending.length) * gate));
    Note(channel, pending.start, len, pending.key, pending.velocity);
    if (vibrato) {
      // Controller 1 is the MIDI modulation wheel. It is reset at the note's start because the
      // previous long note leaves it at 60. Notes of a beat or more then swell in two stages, at
      // 40% and 60% of the ungated length.
      Control(channel, pending.start, 1, 0);
      if (pending.length >= kBeat) {
        Control(channel, pending.start + pending.length * 2 / 5, 1, 36);
        Control(channel, pending.start + pending.length * 3 / 5, 1, 60);
      }
    }
    pending.active = false;
  };
  int64_t t = tick;
  auto one = [&](std::string token, int64_t len) {
    if (token == "-") {
      // A hold with nothing pending, as after a rest, just lets time pass.
      if (pending.active) pending.length += len;
    } else if (token == "r") {
      flush();
    } else {
      bool accent = false, bend = false;
      while (!token.empty() && (token.back() == '!' || token.back() == '~')) {
        (token.back() == '!' ? accent : bend) = true;
        token.pop_back();
      }
      int semis;
      if (!DegreeSemitones(token, &semis)) {
        std::fprintf(stderr, "soundgen: bad melody token '%s'\n",
                     token.c_str());
        std::abort();
      }
      // The previous note must be written out before its fields are overwritten below.
      flush();
      pending.active = true;
      pending.start = t;
      pending.length = len;
      pending.key = base_key + semis;
      pending.velocity = Humanise(accent ? velocity + 14 : velocity, 4);
      if (bend) {
        // A short scoop from a semitone below, as a guitarist would.
        for (int i = 0; i <= 4; ++i) {
          // The bend climbs from 4096 to 8192 in five events, over a 16th or half the note if that
          // is shorter. Half the downward range is a semitone at the usual two-semitone bend
          // setting. Ending on the centre leaves following notes in tune.
          Bend(channel, t + std::min<int64_t>(len / 2, k16) * i / 4,
               8192 - 4096 + 1024 * i);
        }
      }
    }
    t += len;
  };
  for (const std::string& token : Tokens(text)) {
    if (token.find('+') != std::string::npos) {
      std::vector<std::string> parts;
      size_t from = 0, plus;
      while ((plus = token.find('+', from)) != std::string::npos) {
        parts.push_back(token.substr(from, plus - from));
        from = plus + 1;
      }
      parts.push_back(token.substr(from));
      const int64_t sub = step / static_cast<int64_t>(parts.size());
      // Each part goes through the same path as a whole token, so "5+-" and "r+3" work too.
      for (const std::string& p : parts) one(p, sub);
    } else {
      one(token, step);
    }
  }
  // The last note has no successor to push it out.
  flush();
  return t - tick;
}

std::vector<Chord> Composer::Chart(int64_t tick, int64_t span,
                                   const std::string& text) const {
  std::vector<Chord> chords;
  for (const std::string& token : Tokens(text)) {
    // The copy keeps everything but the tick. A "%" with no chord before it falls through and
    // aborts as a bad chord.
    if (token == "%" && !chords.empty()) {
      Chord c = chords.back();
      c.tick = tick;
      chords.push_back(c);
      tick += span;
      continue;
    }
    std::string root = token, bass;
    Chord c{};
    c.tick = tick;
    c.length = span;
    // The slash is cut off before the colon is looked for, so suffixes belong before the bass:
    // "5:7/7", not "5/7:7".
    const size_t slash = root.find('/');
    if (slash != std::string::npos) {
      bass = root.substr(slash + 1);
      root = root.substr(0, slash);
    }
    const size_t colon = root.find(':');
    if (colon != std::string::npos) {
      const std::string ext = root.substr(colon + 1);
      c.seventh = ext.find('7') != std::string::npos;
      c.ninth = ext.find('9') != std::string::npos;
      if (ext.find('M') != std::string::npos) c.third = 4;
      if (ext.find('m') != std::string::npos) c.third = 3;
      root = root.substr(0, colon);
    }
    int index, accidental, octave;
    // ParseDegree supplies the scale position that ChordKeys stacks thirds on, and DegreeSemitones
    // the actual pitch, accidental included.
    if (!ParseDegree(root, &index, &accidental, &octave) ||
        !DegreeSemitones(root, &c.root)) {
      std::fprintf(stderr, "soundgen: bad chord '%s'\n", token.c_str());
      std::abort();
    }
    c.degree = index % 7;
    // An altered root has no triad of its own in the scale, so the third is fixed here instead of
    // being left diatonic.
    if (accidental != 0 && c.third == 0) c.third = 4;
    c.bass = c.root;
    if (!bass.empty() && !DegreeSemitones(bass, &c.bass)) {
      std::fprintf(stderr, "soundgen: bad bass '%s'\n", token.c_str());
      std::abort();
    }
    chords.push_back(c);
    tick += span;
  }
  return chords;
}

void Composer::Drums(int64_t tick, int64_t length, const DrumGrid& grid,
                     int velocity_scale) {
  const int64_t bar_ticks = bar();
  for (const DrumLane& lane : grid) {
    // The string's length sets the resolution, so lanes may differ in step count. It must not be
    // empty, as the count is a divisor.
    const int64_t steps = static_cast<int64_t>(std::strlen(lane.steps));
    const int64_t step = bar_ticks / steps;
    for (int64_t t = 0; t < length; t += step) {
      // The position counts from the start of this call, unlike PowerChords and Bass, which index
      // their grids by absolute tick.
      const char c = lane.steps[(t % bar_ticks) / step];
      int v = 0;
      if (c == 'o') v = 46;
      if (c == 'x') v = 92;
      if (c == 'X') v = 118;
      if (v == 0) continue;
      Note(kDrumChannel, tick + t, step, lane.key,
           Humanise(v * velocity_scale / 100, 5));
    }
  }
}

// The result lies from `low` to `low` + 11. With tonic 4, 7 semitones and low 40, the key climbs
// 11, 23, 35, 47 and stays at 47.
int Composer::KeyNear(int semitones, int low) const {
  int key = tonic_ + semitones;
  while (key < low) key += 12;
  while (key - 12 >= low) key -= 12;
  return key;
}

void Composer::PowerChords(int channel, const std::vector<Chord>& chords,
                           const char* grid, int low, int velocity,
                           int64_t delay, bool with_octave) {
  const int64_t steps = static_cast<int64_t>(std::strlen(grid));
  const int64_t step = bar() / steps;
  for (const Chord& c : chords) {
    const int root = KeyNear(c.root, low);
    for (int64_t t = c.tick; t < c.tick + c.length; t += step) {
      // Indexed by absolute tick, so a chord starting mid-bar picks the pattern up mid-bar.
      // `delay` moves the sound but not this lookup.
      const char ch = grid[(t % bar()) / step];
      if (ch != 'x' && ch != 'X') continue;
      int64_t len = step;
      if (ch == 'X') {
        // Holds stop at the chord's end, so an accent does not ring into the next root. An 'x'
        // keeps its three-quarter step whatever follows.
        while (t + len < c.tick + c.length &&
               grid[((t + len) % bar()) / step] == '-') {
          len += step;
        }
        // Trims a tenth, at most 6 ticks, to separate hits: 40 becomes 36 and 120 becomes 114.
        len = len - std::min<int64_t>(len / 10, 6);
      } else {
        len = step * 3 / 4;
      }
      // One draw serves the whole chord, so its notes keep their relative balance.
      const int v = Humanise(ch == 'X' ? velocity : velocity * 82 / 100, 4);
      Note(channel, t + delay, len, root, v);
      Note(channel, t + delay, len, root + 7, v - 6);
      if (with_octave) Note(channel, t + delay, len, root + 12, v - 10);
    }
  }
}

void Composer::Bass(int channel, const std::vector<Chord>& chords,
                    const char* grid, int low, int velocity) {
  const int64_t steps = static_cast<int64_t>(std::strlen(grid));
  const int64_t step = bar() / steps;
  for (size_t i = 0; i < chords.size(); ++i) {
    const Chord& c = chords[i];
    const int root = KeyNear(c.bass, low);
    // The last chord has no successor and uses its own root, which turns 'b' into a fifth.
    const int next =
        i + 1 < chords.size() ? KeyNear(chords[i + 1].bass, low) : root;
    for (int64_t t = c.tick; t < c.tick + c.length; t += step) {
      const char ch = grid[(t % bar()) / step];
      int key;
      switch (ch) {
        case 'x':
          key = root;
          break;
        case 'o':
          key = root + 12;
          break;
        case '5':
          key = root + 7;
          break;
        case 'b':
          // Approaches the next root from a semitone below, so 40 moving to 45 plays 44. If the
          // root does not change, the fifth is played instead.
          key = next == root ? root + 7 : next - 1;
          break;
        default:
          // This continues the tick loop, so rests and holds without a preceding hit in this chord
          // stay silent.
          continue;
      }
      int64_t len = step;
      while (t + len < c.tick + c.length &&
             grid[((t + len) % bar()) / step] == '-') {
        len += step;
      }
      Note(channel, t, len * 9 / 10, key, Humanise(velocity, 5));
    }
  }
}

std::vector<int> Composer::ChordKeys(const Chord& chord, int low,
                                     int count) const {
  std::vector<int> degrees = {0, 2, 4};
  if (chord.seventh) degrees.push_back(6);
  if (chord.ninth) degrees.push_back(8);
  const int root = KeyNear(chord.root, low);
  auto semis = [&](int k) { return scale_[k % 7] + 12 * (k / 7); };
  std::vector<int> tones;
  for (int d : degrees) {
    // Thirds are stacked inside the scale: degree 4 in major gives 0, 4, 7 and, with the seventh,
    // 10. A marked third overrides the triad, while the seventh and ninth stay diatonic.
    int interval = semis(chord.degree + d) - semis(chord.degree);
    if (chord.third != 0 && d == 0) interval = 0;
    if (chord.third != 0 && d == 2) interval = chord.third;
    if (chord.third != 0 && d == 4) interval = 7;
    tones.push_back(root + interval);
  }
  std::vector<int> keys;
  // Extra keys repeat the tones an octave higher. A small count cuts from the top, so 3 loses the
  // seventh.
  for (int octave = 0; static_cast<int>(keys.size()) < count; ++octave) {
    for (int tone : tones) {
      if (static_cast<int>(keys.size()) < count)
        keys.push_back(tone + 12 * octave);
    }
  }
  // With a ninth, the second round starts at 12, below the 14 already added, so the keys need
  // sorting.
  std::sort(keys.begin(), keys.end());
  return keys;
}

int Composer::Humanise(int velocity, int spread) {
  // A linear congruential step that wraps at 32 bits. The sequence is shared by the whole
  // Composer, so adding or removing one call changes the velocities drawn after it.
  rng_ = rng_ * 1664525u + 1013904223u;
  // The high bits are used because the low bits of such a generator repeat quickly. A spread of 4
  // gives 0 to 8, less 4, so -4 to 4.
  const int r = static_cast<int>((rng_ >> 16) % (2 * spread + 1)) - spread;
  return Clamp(velocity + r, 1, 127);
}

}  // namespace soundgen
