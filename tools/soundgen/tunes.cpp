// SPDX-License-Identifier: GPL-3.0-or-later
#include "tunes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compose.h"

namespace soundgen {

namespace {

// ---------------------------------------------------------------- grooves
// Drum grids are 16th steps in a 4/4 bar.

const DrumGrid kRockBeat = {{kKick, "X.....x.X.x....."},
                            {kSnare, "....X.......X..."},
                            {kClosedHat, "x.x.x.x.x.x.x.x."}};
const DrumGrid kDriveBeat = {{kKick, "X...X.x.X...X.x."},
                             {kSnare, "....X.......X..."},
                             {kRide, "x.x.x.x.x.x.x.x."},
                             {kPedalHat, "..x...x...x...x."}};
const DrumGrid kHalfTime = {{kKick, "X.....x...x....."},
                            {kSnare, "........X......."},
                            {kClosedHat, "x.x.x.x.x.x.x.x."}};
const DrumGrid kHeavyHalf = {{kKick, "X.x...x...x.x..."},
                             {kSnare, "........X......."},
                             {kChina, "x...x...x...x..."}};
const DrumGrid kDoubleKick = {{kKick, "xxxxxxxxxxxxxxxx"},
                              {kSnare, "....X.......X..."},
                              {kRide, "x.x.x.x.x.x.x.x."}};
const DrumGrid kGallopBeat = {{kKick, "X.xxx.xxx.xxx.xx"},
                              {kSnare, "....X.......X..."},
                              {kClosedHat, "x.x.x.x.x.x.x.x."}};
const DrumGrid kTwoBeat = {{kKick, "X.......X......."},
                           {kSnare, "....X.......X..."},
                           {kClosedHat, "x.x.x.x.x.x.x.x."}};
const DrumGrid kBlast = {{kKick, "x.x.x.x.x.x.x.x."},
                         {kSnare, ".x.x.x.x.x.x.x.x"},
                         {kRide, "x.x.x.x.x.x.x.x."}};
const DrumGrid kUrgent = {{kKick, "X.xxX.xxX.xxX.xx"},
                          {kSnare, "....X.......X..."},
                          {kClosedHat, "xxxxxxxxxxxxxxxx"}};
const DrumGrid kIntroPulse = {{kKick, "X.......X......."},
                              {kFloorTom, "....x.......x.x."},
                              {kRide, "x...x...x...x..."}};
const DrumGrid kStabs = {{kKick, "X.....X.....X.x."},
                         {kSnare, "X.....X.....X.x."},
                         {kCrash, "X.....X.....X..."}};

const DrumGrid kFillSnare = {{kKick, "X.....x.X......."},
                             {kSnare, "....X.......xxxx"},
                             {kClosedHat, "x.x.x.x.x......."}};
const DrumGrid kFillToms = {{kKick, "X.......X......X"},
                            {kSnare, "....X...xx......"},
                            {kHighTom, "..........xx...."},
                            {kMidTom, "............xx.."},
                            {kFloorTom, "..............XX"}};
const DrumGrid kFillBig = {{kKick, "X...X...X...X..."},
                           {kSnare, "xxxxxxxxXxXx...."},
                           {kHighTom, "............x..."},
                           {kMidTom, ".............x.."},
                           {kFloorTom, "..............xX"}};
const DrumGrid kFillBlast = {{kKick, "xxxxxxxxxxxxxxxx"},
                             {kSnare, "xxxxxxxxxxxxXXXX"}};

// Rhythm-guitar and bass grids, 16th steps.
const char kChug8[] = "x.x.x.x.x.x.x.x.";
const char kChug16[] = "xxxxxxxxxxxxxxxx";
const char kGallop[] = "x.xxx.xxx.xxx.xx";
const char kOpen8[] = "X-X-X-X-X-X-X-X-";
const char kWhole[] = "X---------------";
const char kPush[] = "X-----X-----X---";
const char kBreak[] = "x.x.xx.x.x.xx.X-";
const char kBass8[] = "x.x.x.x.x.x.x.x.";
const char kBass16[] = "xxxxxxxxxxxxxxxx";
const char kBassGallop[] = "x.xxx.xxx.xxx.xx";
const char kBassPush[] = "x-----x-----x---";
const char kBassWhole[] = "x---------------";

// ---------------------------------------------------------- rock builder

// A chart or melody that does not fill its section is a slip of the pen
// that would shift everything after it; stop rather than write such a tune.
void Require(bool ok, const std::string& tune, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "soundgen: %s: %s\n", tune.c_str(), what);
  std::abort();
}

enum : int {
  kBassCh = 1,
  kGuitarL = 2,
  kGuitarR = 3,
  kLeadCh = 4,
  kHarmonyCh = 5,
  kPadCh = 6
};

struct RockSetup {
  const char* file = "";
  const char* summary = "";
  int bpm = 120;
  int tonic = 0;  // pitch class
  Scale scale = kMinor;
  int guitar_low = 40, bass_low = 28, lead_base = 64;  // lowest keys
  int guitar_program_left = 30, guitar_program_right = 30, lead_program = 30;
  int pad_program = 48;
  int drum_kit = 0, bass_program = 33;
  Mastering mastering;
  uint32_t seed = 1;
};

struct Section {
  int bars;
  const char* chart;  // one chord per `chord_beats`
  int chord_beats;
  const DrumGrid* beat;
  const DrumGrid* fill;  // the section's last bar, or null
  const char* guitar;    // power-chord grid over the chart, or null
  const char* riff;      // or a riff for guitars and bass (8th grid)
  const char* bass;      // bass grid over the chart, or null for the riff
  const char* lead;      // 8th grid, or null
  bool harmony;          // a second lead voice under the melody
  bool crash;
  bool pad;
  // The section's level against the loudest, in dB: verses and breakdowns
  // sit under the choruses so that the form is heard.
  double gain_db = 0;
};

Tune BuildRock(const RockSetup& s, const std::vector<Section>& sections) {
  Tune tune;
  tune.file = s.file;
  tune.summary = s.summary;
  tune.bpm = s.bpm;
  tune.mastering = s.mastering;
  Composer c(&tune, s.tonic, s.scale, s.seed);
  c.Channel({kDrumChannel, s.drum_kit, kBusDry, 112, 64, 28});
  c.Channel({kBassCh, s.bass_program, kBusDry, 108, 64, 8});
  c.Channel({kGuitarL, s.guitar_program_left, kBusRhythm, 100, 16, 24});
  c.Channel({kGuitarR, s.guitar_program_right, kBusRhythm, 100, 112, 24});
  c.Channel({kLeadCh, s.lead_program, kBusLead, 104, 60, 56});
  c.Channel({kHarmonyCh, s.lead_program, kBusLead, 82, 76, 56});
  c.Channel({kPadCh, s.pad_program, kBusDry, 70, 64, 80});
  const int tonic_guitar = c.KeyNear(0, s.guitar_low);
  const int tonic_bass = c.KeyNear(0, s.bass_low);

  int64_t t = 0;
  for (const Section& sec : sections) {
    const int64_t length = c.bar() * sec.bars;
    // Channel volume follows the curve of the synthesiser's CC7: 40 log10.
    for (const ChannelSetup& ch : tune.channels) {
      const int v = static_cast<int>(
          std::lround(ch.volume * std::pow(10.0, sec.gain_db / 40)));
      c.Control(ch.channel, t, 7, std::max(1, std::min(127, v)));
    }
    const std::vector<Chord> chords =
        c.Chart(t, Composer::kBeat * sec.chord_beats, sec.chart);
    Require(static_cast<int64_t>(chords.size()) * Composer::kBeat *
                    sec.chord_beats ==
                length,
            tune.file, "chord chart does not fill its section");
    // Drums, with the fill in the last bar.
    const int beat_bars = sec.fill ? sec.bars - 1 : sec.bars;
    c.Drums(t, c.bar() * beat_bars, *sec.beat);
    if (sec.fill) c.Drums(t + c.bar() * beat_bars, c.bar(), *sec.fill);
    if (sec.crash) {
      // At the section's start, and at each four-bar phrase of a chorus.
      const int every = sec.pad ? 4 : sec.bars;
      for (int b = 0; b < sec.bars; b += every) {
        c.Note(kDrumChannel, t + c.bar() * b, Composer::kBeat,
               b == 0 ? kCrash : kCrash2, c.Humanise(b == 0 ? 112 : 100, 4));
      }
    }
    // Guitars: double-tracked, the right one a hair late.
    if (sec.riff) {
      for (int64_t at = t; at < t + length;) {
        const int64_t used = c.Melody(kGuitarL, at, Composer::k8, tonic_guitar,
                                      sec.riff, 100, 0.8);
        c.Melody(kGuitarL, at, Composer::k8, tonic_guitar + 7, sec.riff, 92,
                 0.8);
        c.Melody(kGuitarR, at + 2, Composer::k8, tonic_guitar, sec.riff, 98,
                 0.8);
        c.Melody(kGuitarR, at + 2, Composer::k8, tonic_guitar + 7, sec.riff, 90,
                 0.8);
        if (!sec.bass) {
          c.Melody(kBassCh, at, Composer::k8, tonic_bass, sec.riff, 104, 0.85);
        }
        Require(used > 0 && length % used == 0, tune.file,
                "riff does not divide its section");
        at += used;
      }
    }
    if (sec.guitar) {
      c.PowerChords(kGuitarL, chords, sec.guitar, s.guitar_low, 104);
      c.PowerChords(kGuitarR, chords, sec.guitar, s.guitar_low, 100, 2);
    }
    if (sec.bass) c.Bass(kBassCh, chords, sec.bass, s.bass_low, 104);
    if (sec.lead) {
      const size_t first = tune.events.size();
      Require(c.Melody(kLeadCh, t, Composer::k8, s.lead_base, sec.lead, 104,
                       0.96, true) == length,
              tune.file, "lead does not fill its section");
      if (sec.harmony) {
        // A second voice under the melody, on the nearest tone of the chord
        // at least a minor third down, so it never rubs against the band.
        std::vector<Event> notes;
        for (size_t i = first; i < tune.events.size(); ++i) {
          const Event& e = tune.events[i];
          if (e.kind == kNote && e.channel == kLeadCh) notes.push_back(e);
        }
        for (const Event& e : notes) {
          const Chord* chord = &chords.front();
          for (const Chord& ch : chords) {
            if (ch.tick <= e.tick) chord = &ch;
          }
          const std::vector<int> tones = c.ChordKeys(*chord, 0, 3);
          for (int key = e.data1 - 3; key >= e.data1 - 9; --key) {
            bool in_chord = false;
            for (int tone : tones) in_chord |= (key - tone) % 12 == 0;
            if (in_chord) {
              c.Note(kHarmonyCh, e.tick, e.length, key, e.data2 - 12);
              break;
            }
          }
        }
      }
    }
    if (sec.pad) {
      for (const Chord& ch : chords) {
        for (int key : c.ChordKeys(ch, 55, 3)) {
          c.Note(kPadCh, ch.tick, ch.length - 4, key, 70);
        }
      }
    }
    t += length;
    tune.bars += sec.bars;
  }
  return tune;
}

// ------------------------------------------------------------ the tunes

// Title and first stage: heroic, driving, E minor.
Tune Neorock02() {
  RockSetup s;
  s.file = "maoudamashii-neorock02.mp3";
  s.summary =
      "150 BPM, E minor, 36 bars: intro 4, verse 8, verse 8 (harmonised), "
      "chorus 8, chorus 8 (harmonised)";
  s.bpm = 150;
  s.tonic = 4;
  s.scale = kMinor;
  s.guitar_low = 40;
  s.bass_low = 28;
  s.lead_base = 64;
  s.guitar_program_left = 30;
  s.guitar_program_right = 29;
  // Heroic: a brass lead over strings, a picked bass, the plain kit, and a
  // bright, open master.
  s.lead_program = 62;
  s.pad_program = 48;
  s.drum_kit = 0;
  s.bass_program = 34;
  s.mastering.bass_db = -3;
  s.mastering.mid_hz = 400;
  s.mastering.mid_db = -2;
  s.mastering.air_db = 15.1;
  s.mastering.lead_db = 15.5;
  s.mastering.top_db = 3.2;
  s.mastering.air_share = 0.035;
  s.mastering.balance = {-5.1, -2.8, -3.2, 5.2, 5.7, -0.8, -2.2, 3.1};
  s.seed = 0x02u;
  const char* verse =
      "5 - - 4 3 - 2 - | 3 - 1 - r r 1 2 | 3 - - 5 6 - 3 - | 4 - 2 - 7, - 2 - "
      "| 5 - - 4 3 - 2 - | 3 - 5 - 1' - - - | 6 - 3 - 6 - 1' - "
      "| 7 - - - 2' - 1' 7";
  const char* verse2 =
      "5 - - 4 3 - 2 - | 3 - 1 - r r 1 2 | 3 - - 5 6 - 3 - | 4 - 2 - 7, - 2 - "
      "| 5 - - 4 3 - 2 - | 3 - 5 - 1' - - - | 6 - 1' - 3' - 2' 1' "
      "| 2' - - - 7 1' 2' -";
  const char* chorus =
      "3' - - - 1' - 2' 3' | 4' - - 3' 2' - - - | 2' - - 1' 7 - 5 - "
      "| 1' - - - - - r r | 1' - 6 - 1' - 3' - | 2' - 7 - 2' - 4' - "
      "| 3' - - 4' 3' - 1' - | 4' - - - 2' - 7 -";
  const char* chorus2 =
      "3' - - - 1' - 2' 3' | 4' - - 3' 2' - - - | 2' - - 1' 7 - 5 - "
      "| 1' - - - - - r r | 1' - 6 - 1' - 3' - | 2' - 7 - 2' - 4' - "
      "| 3' - - 4' 3' - 1' - | 4' - 2' - 1' - 7 -";
  const char* fanfare =
      "1' - - 5 1' - 2' - | 3' - - - 2' - 1' - | 6 - - - 1' - 3' - "
      "| 2' - - - - - r r";
  return BuildRock(
      s, {
             {4, "1 1 6 7", 4, &kIntroPulse, &kFillToms, kPush, nullptr,
              kBassPush, fanfare, false, true, false, -2},
             {8, "1 1 6 7 1 1 6 7", 4, &kRockBeat, &kFillSnare, kChug8, nullptr,
              kBass8, verse, false, true, false, -5},
             {8, "1 1 6 7 1 1 6 7", 4, &kRockBeat, &kFillToms, kPush, nullptr,
              kBass8, verse2, true, true, false, -3},
             {8, "6 7 5 1 4 5 6 7", 4, &kDriveBeat, &kFillSnare, kOpen8,
              nullptr, kBass8, chorus, false, true, true},
             {8, "6 7 5 1 4 5 6 7", 4, &kDriveBeat, &kFillBig, kOpen8, nullptr,
              kBass8, chorus2, true, true, true},
         });
}

// Second stage: darker, D minor with a Phrygian riff.
Tune Neorock12() {
  RockSetup s;
  s.file = "maoudamashii-neorock12.mp3";
  s.summary =
      "126 BPM, D minor, 32 bars: intro riff 4, riff verse 8, chorus 8, "
      "riff verse 8 (octave up), bridge 4";
  s.bpm = 126;
  s.tonic = 2;
  s.scale = kMinor;
  s.guitar_low = 38;
  s.bass_low = 26;
  s.lead_base = 62;
  s.guitar_program_left = 30;
  s.guitar_program_right = 30;
  // Darker: a church organ sings over a choir, a finger bass and the room
  // kit; a warm, heavy master with the top held back.
  s.lead_program = 19;
  s.pad_program = 52;
  s.drum_kit = 8;
  s.bass_program = 33;
  s.mastering.bass_db = -1;
  s.mastering.mid_hz = 350;
  s.mastering.mid_db = 4;
  s.mastering.presence_db = -5;
  s.mastering.air_db = 4.5;
  s.mastering.lead_db = 17.5;
  s.mastering.top_db = 1.1;
  s.mastering.air_share = 0.035;
  s.mastering.balance = {0.5, 2.0, 4.4, 1.8, 1.9, -3.3, -3.8, -3.5};
  s.seed = 0x12u;
  // The riff comes back changed every four bars: an octave-leaping answer,
  // then the first figure with its tops raised.
  const char* riff = "1+1 r+1 b2 1 r+1 1+1 3 2 | 1+1 r+1 b2 1 r+1 4 b5 4";
  const char* leap = "1' r b2' 1 r+1' 1+1' 3' 2 | 1'+1 r+1 b2' 1 r+1' 4' b5' 4";
  const char* raised = "1+1 r+1 b2 1' r+1 1+1 3 2' | 1+1 r+1 b2 1' r+1 4 b5 4'";
  const std::string verse_riff =
      std::string(leap) + " | " + leap + " | " + raised + " | " + raised;
  const std::string verse_up_riff =
      std::string(riff) + " | " + riff + " | " + leap + " | " + leap;
  const char* verse =
      "3 - - - 4 - 5 4 | 3 - - - 1' - 7 - | 7 - - - 4 - 3 2 | 3 - - - - - r r "
      "| 5 - 4 - 3 - 5 4 | 3 - 4 - 5 - 3 - | 7 - - - 5 - 3 5 "
      "| 4 - - - - - r r";
  // The second verse an octave up, over the same riff.
  const std::string verse_up = ShiftMelody(verse, 7);
  const char* chorus =
      "3' - - - 1' - 6 - | 7 - - - 2' - - - | 3' - - - 1' - 5 - "
      "| 1' - - - r r 5 6 | 4' - - - 3' - 1' - | 2' - - - 7 - 2' - "
      "| #7 - 2' - 5' - 4' - | 5' - - - - - r r";
  const char* bridge =
      "3' - - - - - - - | b2' - - - - - - - | 1' - - - 6 - - - "
      "| #7 - - - - - - -";
  return BuildRock(
      s, {
             {4, "1 1 1 1", 4, &kHalfTime, &kFillToms, nullptr, riff, nullptr,
              nullptr, false, false, false, -6},
             {8, "1 1 1 1 1 1 1 1", 4, &kRockBeat, &kFillSnare, nullptr,
              verse_riff.c_str(), nullptr, verse, false, true, false, -3},
             {8, "6 7 1 1 6 7 5:M 5:M", 4, &kDriveBeat, &kFillToms, kOpen8,
              nullptr, kBass8, chorus, false, true, true},
             {8, "1 1 1 1 1 1 1 1", 4, &kDoubleKick, &kFillSnare, nullptr,
              verse_up_riff.c_str(), nullptr, verse_up.c_str(), false, true,
              false, -2},
             {4, "6 b2 6 5:M", 4, &kHeavyHalf, &kFillBig, kWhole, nullptr,
              kBassWhole, bridge, false, true, true, -5},
         });
}

// Third stage: faster, A minor, galloping.
Tune Neorock05() {
  RockSetup s;
  s.file = "maoudamashii-neorock05.mp3";
  s.summary =
      "180 BPM, A minor, 44 bars: intro 4, verse 8, verse 8 (harmonised), "
      "chorus 8, breakdown 8, chorus 8 (harmonised)";
  s.bpm = 180;
  s.tonic = 9;
  s.scale = kMinor;
  s.guitar_low = 40;
  s.bass_low = 28;
  s.lead_base = 69;
  s.guitar_program_left = 30;
  s.guitar_program_right = 29;
  // Faster: a sawtooth lead over synth strings, a synth bass and the
  // electronic kit; a lean, forward master.
  s.lead_program = 81;
  s.pad_program = 50;
  s.drum_kit = 24;
  s.bass_program = 38;
  s.mastering.bass_db = 0;
  s.mastering.mid_hz = 700;
  s.mastering.mid_db = -6;
  s.mastering.presence_db = 6;
  s.mastering.air_db = 8.5;
  s.mastering.lead_db = 8;
  s.mastering.top_db = 6.0;
  s.mastering.air_share = 0.035;
  s.mastering.balance = {-0.4, 5.4, -6.8, -2.9, -3.0, 2.8, 4.2, 0.8};
  s.seed = 0x05u;
  const char* verse =
      "1' - 7 1' 5 - 3 5 | 6 - 5 6 1' - 6 - | 7 - 6 7 2' - 7 - "
      "| 1' - - - 5 - 3 - | 1' - 7 1' 5 - 3 5 | 6 - 5 6 1' - 3' - "
      "| 2' - 1' #7 1' - #7 6 | #7 - - - 5 - #7 -";
  const char* chorus =
      "6 - - - 4 - 6 - | 5 - - - 4 - 2 - | 3 - - - 5 - 1' - "
      "| 1' - - - - - 6 7 | 1' - - - 7 - 6 - | #7 - - - 2' - 5 - "
      "| 5 - 3 - 1 - 3 - | #7, - 2 - 5 - #7 -";
  const char* breakdown =
      "r r r r r r r r | r r r r r r r r | r r r r r r r r "
      "| r r r r r r r r | 4 - 6 - 1' - 6 - | 3' - 1' - 6 - 4 - "
      "| #7 - 2' - 4' - 2' - | #7 - - - 5 - - -";
  return BuildRock(
      s, {
             {4, "1 1 6 5:M", 4, &kGallopBeat, &kFillToms, kGallop, nullptr,
              kBassGallop, nullptr, false, true, false, -2},
             {8, "1 6 7 1 1 6 5:M 5:M", 4, &kGallopBeat, &kFillSnare, kGallop,
              nullptr, kBassGallop, verse, false, true, false, -3},
             {8, "1 6 7 1 1 6 5:M 5:M", 4, &kTwoBeat, &kFillToms, kChug8,
              nullptr, kBass8, verse, true, true, false, -2},
             {8, "4 7 3 6 4 5:M 1 5:M", 4, &kDriveBeat, &kFillSnare, kOpen8,
              nullptr, kBass8, chorus, false, true, true},
             {8, "1 1 6 6 4 4 5:M 5:M", 4, &kHalfTime, &kFillBig, kBreak,
              nullptr, kBassPush, breakdown, false, true, false, -4},
             {8, "4 7 3 6 4 5:M 1 5:M", 4, &kGallopBeat, &kFillBig, kOpen8,
              nullptr, kBassGallop, chorus, true, true, true},
         });
}

// Fourth stage: the most intense, B minor, double kick and blasts.
Tune Neorock14() {
  RockSetup s;
  s.file = "maoudamashii-neorock14.mp3";
  s.summary =
      "168 BPM, B minor, 42 bars: intro 2, verse 8, chorus 8 (blast), verse 8 "
      "(harmonised), breakdown 8, chorus 8 (harmonised)";
  s.bpm = 168;
  s.tonic = 11;
  s.scale = kMinor;
  s.guitar_low = 40;
  s.bass_low = 28;
  s.lead_base = 71;
  s.guitar_program_left = 30;
  s.guitar_program_right = 30;
  // The most intense: an overdriven guitar lead over a sweeping pad, the
  // power kit and a snapping bass; a scooped master, deep and sharp.
  s.lead_program = 29;
  s.pad_program = 95;
  s.drum_kit = 16;
  s.bass_program = 37;
  s.mastering.bass_db = 1;
  s.mastering.mid_hz = 600;
  s.mastering.mid_db = -6;
  s.mastering.air_db = 4.8;
  s.mastering.lead_db = 16.5;
  s.mastering.top_db = -6.9;
  s.mastering.air_share = 0.035;
  s.mastering.balance = {6.8, -2.2, 1.2, -6.7, -3.2, 2.6, 1.9, -0.3};
  s.seed = 0x14u;
  const char* verse =
      "1 - - 2 3 - 5 - | 4 - 3 - 2 - 1 - | 3 - - 4 6 - 3 - | 7 - 6 - 5 - 4 - "
      "| 1 - - 2 3 - 5 - | 1' - 7 - 5 - 3 - | 4 - 5 - 6 - 1' - "
      "| #7 - - - 5 - #7 -";
  const char* chorus =
      "6 - - - 7 - 6 - | 7 - - - 2' - 7 - | 1' - - - - - 5 - "
      "| 3' - - 2' 1' - 7 - | 6 - - - 1' - 3' - | 2' - - - 1' - 7 - "
      "| #7 - - - 2' - #7 - | #7 - - - - - r r";
  const char* rise =
      "1'~ - - - - - - - | 7 - - - 6 - - - | 4~ - - - - - - - "
      "| 3 - - - 6 - - - | #7~ - - - - - - - | 2' - - - #7 - 5 -";
  return BuildRock(
      s, {
             {2, "1 5", 4, &kDoubleKick, &kFillBlast, kWhole, nullptr,
              kBassWhole, nullptr, false, true, false},
             {8, "1 1 6 7 1 1 4 5:M", 4, &kDoubleKick, &kFillSnare, kChug16,
              nullptr, kBass16, verse, false, true, false, -4},
             {8, "6 7 1 1 6 7 5:M 5:M", 4, &kBlast, &kFillToms, kOpen8, nullptr,
              kBass8, chorus, false, true, true},
             {8, "1 1 6 7 1 1 4 5:M", 4, &kDoubleKick, &kFillSnare, kChug16,
              nullptr, kBass16, verse, true, true, false, -3},
             {2, "1 1", 4, &kHeavyHalf, nullptr, kBreak, nullptr, kBassPush,
              nullptr, false, true, false, -7},
             {6, "6 6 4 4 5:M 5:M", 4, &kHeavyHalf, &kFillBig, kBreak, nullptr,
              kBassPush, rise, false, false, true, -6},
             {8, "6 7 1 1 6 7 5:M 5:M", 4, &kBlast, &kFillBlast, kOpen8,
              nullptr, kBass8, chorus, true, true, true},
         });
}

// The boss: heavy and urgent, C minor, chromatic riff and Neapolitan chords.
Tune Neorock09() {
  RockSetup s;
  s.file = "maoudamashii-neorock09.mp3";
  s.summary =
      "160 BPM, C minor, 38 bars: intro stabs 2, riff verse 8, chorus 8, "
      "riff verse 8 (octave down), breakdown 4, chorus 8 (harmonised)";
  s.bpm = 160;
  s.tonic = 0;
  s.scale = kMinor;
  s.guitar_low = 36;
  s.bass_low = 24;
  s.lead_base = 60;
  s.guitar_program_left = 30;
  s.guitar_program_right = 30;
  // A palette of its own, since a fight lasts only seconds: a brass section
  // leads over a choir, a synth bass and the power kit, and the hook is
  // there from the first bar.
  s.lead_program = 61;
  s.pad_program = 91;
  s.drum_kit = 16;
  s.bass_program = 39;
  s.mastering.bass_db = -4;
  s.mastering.mid_hz = 1700;
  s.mastering.mid_db = 3;
  s.mastering.presence_db = -1;
  s.mastering.air_db = 2.8;
  s.mastering.lead_db = 13;
  s.mastering.top_db = 2.8;
  s.mastering.air_share = 0.035;
  s.mastering.balance = {0.2, -4.5, -7.1, 2.7, 5.8, -0.2, 2.4, 0.6};
  s.seed = 0x09u;
  const char* riff = "1+1 1+1 b2+1 1+1 b5 - 4 3 | 1+1 1+1 b2+1 1+1 3 - 2 b2";
  // The riff's answer, with octave leaps, so that it changes every four
  // bars.
  const char* leap =
      "1+1' 1+1 b2'+1 1+1' b5 - 4' 3 | 1'+1 1+1' b2+1' 1+1 3' - 2 b2'";
  const std::string verse_riff =
      std::string(riff) + " | " + riff + " | " + leap + " | " + leap;
  const std::string verse_down_riff =
      std::string(leap) + " | " + leap + " | " + riff + " | " + riff;
  const char* hook = "3' - - - - - 1' - | 3' - 4' - 3' - 1' -";
  const char* verse =
      "5' - - - b5' - 4' - | 3' - - 4' 3' - 1' - | 5' - - - b5' - 4' - "
      "| 3' - 4' - b5' - - - | 1'' - - 5' b5' - 4' - | 3' - - - 4' - 2' - "
      "| 1' - - - #7 - 2' - | 1' - - - r r r r";
  // The second verse an octave down, heavier, over the same riff.
  const std::string verse_down = ShiftMelody(verse, -7);
  const char* chorus =
      "3' - - - - - 1' - | 3' - 4' - 3' - 1' - | 2' - - - - - #7 - "
      "| 2' - 4' - 2' - #7 - | 4' - - - - - b2' - | 4' - b2' - 6 - 4 - "
      "| #7 - - - 2' - 4' - | 5' - - - - - r r";
  return BuildRock(
      s, {
             {2, "1 1", 4, &kStabs, nullptr, kPush, nullptr, kBassPush, hook,
              false, true, false, -2},
             {8, "1 1 1 1 1 1 1 1", 4, &kUrgent, &kFillSnare, nullptr,
              verse_riff.c_str(), nullptr, verse, false, true, false, -2.5},
             {8, "6 6 5:M 5:M b2 b2 5:M 5:M", 4, &kDriveBeat, &kFillToms,
              kOpen8, nullptr, kBass8, chorus, false, true, true},
             {8, "1 1 1 1 1 1 1 1", 4, &kUrgent, &kFillSnare, nullptr,
              verse_down_riff.c_str(), nullptr, verse_down.c_str(), false, true,
              false, -4},
             {4, "1 1 b2 5:M", 4, &kHeavyHalf, &kFillBig, kPush, nullptr,
              kBassPush, nullptr, false, true, true, -7},
             {8, "6 6 5:M 5:M b2 b2 5:M 5:M", 4, &kDoubleKick, &kFillBlast,
              kOpen8, nullptr, kBass16, chorus, true, true, true},
         });
}

// The ending: gentle solo piano in F major.
Tune Piano05() {
  Tune tune;
  tune.file = "maoudamashii-piano05.mp3";
  tune.summary =
      "72 BPM, F major, 24 bars: theme 8, middle 8, theme an octave up 8";
  tune.bpm = 72;
  // Nothing plays over the ending, while in a battle the effects add some
  // 3 LU to the band: the piano sits a little over the band's loudness.
  tune.level_trim_db = 1;
  // The soundfont's piano is dull above 2 kHz; the master opens it up.
  tune.mastering.presence_db = 2;
  tune.mastering.air_db = 6;
  tune.mastering.sparkle = 1.0;
  tune.mastering.bass_db = -2;
  tune.mastering.air_share = 0.035;
  tune.mastering.balance = {-2, 0.5, 1.5, 3.5, 0.5, 0, -2, -2};
  Composer c(&tune, 5, kMajor, 0x0505u);
  constexpr int kPiano = 0;
  c.Channel({kPiano, 0, kBusDry, 112, 64, 70});
  const char* theme =
      "3 - - 4 5 - - - | 5 - 4 - 3 - 2 - | 1 - - 2 3 - - - | 3 - - - 5 - 3 - "
      "| 4 - - 5 6 - - - | 5 - - - 3 - 1 - | 2 - - 3 4 - 2 - "
      "| 2 - - - - - r r";
  const char* middle =
      "6 - - 5 4 - 6 - | 5 - - - 1' - 7 - | 7 - - 6 5 - 3 - | 6 - - - - - 5 6 "
      "| 6 - - 5 4 - 2 - | 3 - - 2 3 - 5 - | 1' - - - - - 7 6 "
      "| 5 - - - - - r r";
  struct Part {
    const char* chart;
    const char* melody;
    int octave;
    bool thirds;
    int lift;  // added to every velocity
  };
  // The first theme is what the ending plays before the title comes back:
  // it is played fuller than the rest, so the scene is not a step down
  // from the battle before it.
  const Part parts[] = {
      {"1 5/7 6 3 4 1/3 2:7 5", theme, 0, false, 8},
      {"4 5 3 6 2 5 1 5", middle, 0, true, 0},
      {"1 5/7 6 3 4 1/3 2:7 5:7", theme, 1, true, 0},
  };
  int64_t t = 0;
  for (const Part& p : parts) {
    const std::vector<Chord> chords = c.Chart(t, c.bar(), p.chart);
    Require(chords.size() == 8, tune.file, "chart is not 8 bars");
    for (const Chord& ch : chords) {
      // Pedal down just after the change, up just before the next one.
      c.Control(kPiano, ch.tick + 6, 64, 127);
      c.Control(kPiano, ch.tick + ch.length - 6, 64, 0);
      const int bass = c.KeyNear(ch.bass, 36);
      const std::vector<int> keys = c.ChordKeys(ch, 48, 4);
      const int order[8] = {-1, 0, 1, 2, 3, 2, 1, 0};
      for (int i = 0; i < 8; ++i) {
        const int key =
            order[i] < 0 ? bass : keys[static_cast<size_t>(order[i])];
        const int v = p.lift + (order[i] < 0 ? 62 : (i == 4 ? 50 : 44));
        // Each note rings on under the next, but not into the next chord.
        const int64_t len = std::min<int64_t>(order[i] < 0 ? 8 : 2, 8 - i);
        c.Note(kPiano, ch.tick + i * Composer::k8, len * Composer::k8, key,
               c.Humanise(v, 4));
      }
    }
    const std::string melody = ShiftMelody(p.melody, 7 * p.octave);
    Require(c.Melody(kPiano, t, Composer::k8, 65, melody, 78 + p.lift, 1.0) ==
                c.bar() * 8,
            tune.file, "melody is not 8 bars");
    if (p.thirds) {
      c.Melody(kPiano, t, Composer::k8, 65, ShiftMelody(melody, -2), 56, 1.0);
    }
    t += c.bar() * 8;
    tune.bars += 8;
  }
  return tune;
}

}  // namespace

std::vector<Tune> ComposeAllTunes() {
  return {Neorock02(), Neorock12(), Neorock05(),
          Neorock14(), Neorock09(), Piano05()};
}

}  // namespace soundgen
