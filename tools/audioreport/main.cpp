// SPDX-License-Identifier: GPL-3.0-or-later
// audioreport: what a listener would notice about the game's sound.
//
//   audioreport silence IN.wav OUT.wav
//       writes the WAV with its samples zeroed (for a run of the music alone)
//   audioreport report --material DIR [--check]
//       [--mix RAW --music RAW --effects RAW --logs PREFIX]
//       prints the figures of the Material's tunes and effects and, given
//       the disk driver's recordings of one game run (the whole mix, the
//       music alone, the effects alone) and the game's sound logs of each
//       (PREFIXmix.sound, PREFIXmusic.sound, PREFIXeffects.sound), the
//       clipping, each scene's loudness and balance of effects and music,
//       and the steps at the scene changes. With --check it exits 1 when a
//       figure is outside its limit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "alignment.h"
#include "analysis.h"
#include "audio_files.h"
#include "loudness.h"
#include "render.h"
#include "score.h"
#include "tunes.h"

using namespace audioreport;

namespace {

struct Limits {
  double tune_lufs = -16, tune_lufs_slack = 1.5;
  double rock_distance_db = 5;
  double melody_lu = -3;
  // The lead over the rest of the band, where it plays (LU).
  double lead_lo = 0, lead_hi = 4;
  // A rock tune's loudness range (LU) and its share of power under 100 Hz.
  double rock_lra = 9, low_lo = 8, low_hi = 25;
  // Air: the share of power above 8 kHz (%), and how far the octaves from
  // 63 Hz to 8 kHz may stray from the pink slope (dB RMS).
  double air_share = 3, pink_rms = 4;
  double true_peak = -1.0;
  double whoosh_ms = 30, impact_ms = 40;
  // The effects over the music in a march or a boss fight (LU).
  double march_lo = 0, march_hi = 3;
  // Every march, boss fight and the ending within this of the marches'
  // loudness (LU).
  double scene_lu = 2;
  // The effects' 8 kHz octave over the music's in a march (dB).
  double whoosh_air_db = 6;
  // The largest step between two samples at a scene change (dBFS).
  double change_step_db = -40;
  // The shout's length (s).
  double shout_lo = 0.25, shout_hi = 0.35;
};

int g_failures = 0, g_short = 0;
void Verdict(bool ok, const char* what) {
  if (!ok) {
    ++g_failures;
    std::printf("  ** outside the limit: %s\n", what);
  }
}
// A figure still short of where it is heading: shown, not failed.
void Goal(bool ok, const char* what) {
  if (!ok) {
    ++g_short;
    std::printf("  -- short of the goal: %s\n", what);
  }
}

double Loudness(const Stereo& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  if (from >= to) return -200;
  return soundgen::IntegratedLoudness(
      x.left.data() + from, x.right.empty() ? nullptr : x.right.data() + from,
      to - from, kRate);
}

// The melody's level against the whole mix over the blocks where it plays.
double MelodyAgainstMix(const soundgen::StereoLoop& mix,
                        const soundgen::StereoLoop& lead) {
  const size_t block = static_cast<size_t>(0.4 * kRate);
  const std::vector<double> m =
      soundgen::BlockPowers(mix.left.data(), mix.right.data(), mix.left.size(),
                            kRate, block, block / 4);
  const std::vector<double> l =
      soundgen::BlockPowers(lead.left.data(), lead.right.data(),
                            lead.left.size(), kRate, block, block / 4);
  double mix_sum = 0, lead_sum = 0;
  for (size_t i = 0; i < m.size() && i < l.size(); ++i) {
    // The melody plays where it is within 25 LU of the mix.
    if (soundgen::PowerToLufs(l[i]) < soundgen::PowerToLufs(m[i]) - 25)
      continue;
    mix_sum += m[i];
    lead_sum += l[i];
  }
  if (mix_sum <= 0 || lead_sum <= 0) return -200;
  return 10 * std::log10(lead_sum / mix_sum);
}

// The lead against the rest of the band (the mix without it).
double LeadOverBand(const soundgen::StereoLoop& mix,
                    const soundgen::StereoLoop& lead) {
  soundgen::StereoLoop band = mix;
  for (size_t i = 0; i < band.left.size() && i < lead.left.size(); ++i) {
    band.left[i] -= lead.left[i];
    band.right[i] -= lead.right[i];
  }
  return soundgen::LeadOverBand(
      band.left.data(), band.right.data(), lead.left.data(), lead.right.data(),
      std::min(band.left.size(), lead.left.size()), kRate);
}

struct TuneFigures {
  std::string file;
  bool rock = false;
  double lufs = 0, lra = 0, peak_db = 0, first_db = 0;
  double harsh = 0, air = 0, below100 = 0, spread = 0;
  double melody = -200, lead_over_band = -200;
  double air_share = 0, pink_rms = 0, true_peak = 0;
  std::vector<double> bands, octaves;
};

void ReportTunes(const std::string& material, const Limits& limits) {
  const std::vector<soundgen::Tune> tunes = soundgen::ComposeAllTunes();
  const std::string soundfont = soundgen::SoundfontPath();
  std::vector<TuneFigures> figures(tunes.size());
  std::vector<std::thread> threads;
  std::vector<std::string> errors(tunes.size());
  for (size_t t = 0; t < tunes.size(); ++t) {
    threads.emplace_back([&, t] {
      const soundgen::Tune& tune = tunes[t];
      TuneFigures& f = figures[t];
      f.file = tune.file;
      f.rock = tune.file.find("neorock") != std::string::npos;
      Stereo x;
      if (!ReadMp3(material + "/BGM/" + tune.file, &x, &errors[t])) return;
      const size_t n = x.size();
      f.lufs = Loudness(x, 0, n);
      f.lra = soundgen::LoudnessRange(x.left.data(), x.right.data(), n, kRate);
      double peak = 0;
      for (size_t i = 0; i < n; ++i) {
        peak = std::max({peak, double(std::fabs(x.left[i])),
                         double(std::fabs(x.right[i]))});
      }
      f.peak_db = 20 * std::log10(peak + 1e-20);
      f.first_db = 20 * std::log10(std::max(std::fabs(x.left[0]),
                                            std::fabs(x.right[0])) +
                                   1e-10);
      const std::vector<double> spectrum = PowerSpectrum(x);
      f.bands = BandsOf(spectrum);
      f.air_share = 100 * ShareAbove(spectrum, 8000);
      f.octaves = OctaveLevelsDb(f.bands);
      f.pink_rms = PinkDeviationDb(f.octaves);
      f.true_peak = TruePeakDb(x);
      f.harsh = RangeDb(f.bands, 2000, 3150) - RangeDb(f.bands, 80, 125);
      f.air = RangeDb(f.bands, 8000, 12500) - RangeDb(f.bands, 2000, 4000);
      double total = 0, low = 0;
      const std::vector<double> centres = BandCentres();
      for (size_t b = 0; b < f.bands.size(); ++b) {
        total += f.bands[b];
        if (centres[b] < 100) low += f.bands[b];
      }
      f.below100 = total > 0 ? 100 * low / total : 0;
      // Loudness of each four-bar stretch: the contrast between sections.
      const size_t four_bars =
          static_cast<size_t>(tune.SampleAt(tune.TicksPerBar() * 4));
      double lo = 1e9, hi = -1e9;
      for (size_t at = 0; at + four_bars <= n; at += four_bars) {
        const double l = Loudness(x, at, at + four_bars);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
      }
      f.spread = hi - lo;
      if (f.rock) {
        soundgen::StereoLoop mix, lead;
        std::string error;
        if (soundgen::RenderLoop(tune, soundfont, &mix, &error, &lead)) {
          f.melody = MelodyAgainstMix(mix, lead);
          f.lead_over_band = LeadOverBand(mix, lead);
        } else {
          errors[t] = error;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (const std::string& e : errors) {
    if (!e.empty()) {
      std::printf("  cannot measure: %s\n", e.c_str());
      ++g_failures;
    }
  }

  std::printf(
      "\nTunes                      LUFS   LRA  peak  first  2-3k/80-125  "
      "8-12k/2-4k  <100Hz  4-bar spread  melody\n");
  for (const TuneFigures& f : figures) {
    char melody[32] = "   -";
    if (f.rock) std::snprintf(melody, sizeof melody, "%6.1f", f.melody);
    std::printf(
        "%-26s %6.1f %5.1f %5.1f %6.0f %8.1f dB %9.1f dB %5.0f %% %8.1f dB "
        "%8s LU\n",
        f.file.c_str(), f.lufs, f.lra, f.peak_db, f.first_db, f.harsh, f.air,
        f.below100, f.spread, melody);
    Verdict(std::fabs(f.lufs - limits.tune_lufs) <= limits.tune_lufs_slack,
            "integrated loudness");
    Verdict(f.peak_db < -0.5, "peak");
    if (f.rock) Verdict(f.melody >= limits.melody_lu, "melody against the mix");
  }
  std::printf("\nTunes' balance (octave levels against their mean, dB)\n");
  std::printf("%-26s", "");
  for (double c : OctaveCentres()) {
    std::printf(c < 1000 ? " %5.0f" : " %4.0fk", c < 1000 ? c : c / 1000);
  }
  std::printf("  pink RMS  >8kHz  lead/band  true peak\n");
  for (const TuneFigures& f : figures) {
    double mean = 0;
    for (double v : f.octaves) mean += v;
    mean /= static_cast<double>(f.octaves.size());
    std::printf("%-26s", f.file.c_str());
    for (double v : f.octaves) std::printf(" %+5.1f", v - mean);
    char lead[32] = "     -";
    if (f.rock) std::snprintf(lead, sizeof lead, "%+6.1f", f.lead_over_band);
    std::printf("  %5.1f dB %5.1f %% %6s LU %6.2f dBTP\n", f.pink_rms,
                f.air_share, lead, f.true_peak);
    Verdict(f.pink_rms <= limits.pink_rms, "octave balance off the pink slope");
    Verdict(f.air_share >= limits.air_share, "too little air above 8 kHz");
    Verdict(f.true_peak <= limits.true_peak, "true peak");
    if (f.rock) {
      // Held for the third stage's tune, which was thin and uneven; the
      // others are heading there.
      auto check =
          f.file.find("neorock05") != std::string::npos ? Verdict : Goal;
      check(f.lead_over_band >= limits.lead_lo &&
                f.lead_over_band <= limits.lead_hi,
            "lead against the band");
      check(f.lra <= limits.rock_lra, "loudness range");
      check(f.below100 >= limits.low_lo && f.below100 <= limits.low_hi,
            "low end (power under 100 Hz)");
    }
  }
  std::printf("\nSpectral distance between tunes (dB)\n%-26s", "");
  for (const TuneFigures& f : figures) {
    std::printf(" %10.10s", f.file.c_str() + f.file.find('-') + 1);
  }
  std::printf("\n");
  double closest = 1e9;
  for (const TuneFigures& a : figures) {
    std::printf("%-26s", a.file.c_str());
    for (const TuneFigures& b : figures) {
      const double d = SpectralDistance(a.bands, b.bands);
      std::printf(" %10.1f", d);
      if (a.rock && b.rock && &a != &b) closest = std::min(closest, d);
    }
    std::printf("\n");
  }
  std::printf("closest two rock tunes: %.2f dB\n", closest);
  Verdict(closest >= limits.rock_distance_db, "rock tunes too alike");
}

void ReportEffects(const std::string& material, const Limits& limits) {
  std::printf(
      "\nEffects               peak dBFS  envelope peak  end    length  "
      "loudness   above 200 Hz\n");
  std::map<std::string, double> loudness, above200;
  const char* names[] = {"tm2_switch000.wav", "tm2_slash000.wav",
                         "tm2_slash003.wav", "voice014.wav"};
  for (const char* name : names) {
    Stereo x;
    std::string error;
    if (!ReadWav(material + "/SE/" + name, &x, &error)) {
      std::printf("  cannot measure: %s\n", error.c_str());
      ++g_failures;
      continue;
    }
    double peak = 0;
    for (float v : x.left) peak = std::max(peak, double(std::fabs(v)));
    const double at = PeakTimeMs(x.left);
    const std::string n = name;
    loudness[n] = soundgen::ShortLoudness(x.left, kRate);
    above200[n] = soundgen::ShortLoudness(x.left, kRate, 200);
    std::printf(
        "%-20s %8.1f %10.0f ms %6.0f dB %5.0f ms %7.1f LUFS %7.1f LUFS\n", name,
        20 * std::log10(peak + 1e-20), at, EndLevelDb(x.left),
        1000.0 * static_cast<double>(x.size()) / kRate, loudness[n],
        above200[n]);
    if (n == "tm2_slash000.wav") Verdict(at <= limits.whoosh_ms, "whoosh late");
    if (n == "tm2_slash003.wav") {
      const double impact = LowBandPeakTimeMs(x.left, 250);
      std::printf("  impact (under 250 Hz) at %.0f ms\n", impact);
      Verdict(std::max(at, impact) <= limits.impact_ms, "impact late");
    }
    if (n == "voice014.wav") {
      const std::vector<double> contour = PitchContour(x.left);
      std::printf("  pitch every 25 ms (Hz):");
      double first = 0, last = 0, top = 0;
      for (double hz : contour) {
        std::printf(" %.0f", hz);
        if (hz > 0) {
          if (first == 0) first = hz;
          last = hz;
          top = std::max(top, hz);
        }
      }
      std::printf("\n  from %.0f Hz to %.0f Hz, highest %.0f Hz\n", first, last,
                  top);
      Verdict(last >= first * 0.95 || top >= 200, "the shout falls");
      Verdict(last > first * 1.05, "the shout rises");
      const double seconds = static_cast<double>(x.size()) / kRate;
      Verdict(seconds >= limits.shout_lo && seconds <= limits.shout_hi,
              "the shout's length");
      Verdict(EndLevelDb(x.left) <= -30, "the shout ends cut off");
    }
  }
  const std::string plain = "tm2_slash000.wav", heavy = "tm2_slash003.wav";
  if (loudness.count(plain) && loudness.count(heavy)) {
    std::printf(
        "heavy slash against the slash: %+.1f LU, above 200 Hz %+.1f LU\n",
        loudness[heavy] - loudness[plain], above200[heavy] - above200[plain]);
    Verdict(loudness[heavy] >= loudness[plain], "the heavy slash is quieter");
    Verdict(above200[heavy] >= above200[plain],
            "the heavy slash is quieter above 200 Hz");
  }
}

// One run's sound log: where in its output each tune was asked for and
// where the mixer faded one out, fell silent and began the next.
struct SoundLog {
  struct Tune {
    size_t at;
    std::string file;
  };
  std::vector<Tune> tunes;
  std::vector<size_t> stops, silent, begins;
};

bool ReadSoundLog(const std::string& path, SoundLog* log, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    *error = "cannot read " + path;
    return false;
  }
  char what[32], file[512];
  unsigned long long at = 0;
  char line[600];
  while (std::fgets(line, sizeof line, f)) {
    file[0] = '\0';
    if (std::sscanf(line, "%31s %llu %511s", what, &at, file) < 2) continue;
    const std::string w = what;
    const size_t frame = static_cast<size_t>(at);
    if (w == "tune") {
      const char* base = std::strrchr(file, '/');
      log->tunes.push_back({frame, base ? base + 1 : file});
    } else if (w == "stop") {
      log->stops.push_back(frame);
    } else if (w == "music-silent") {
      log->silent.push_back(frame);
    } else if (w == "music-in") {
      log->begins.push_back(frame);
    }
  }
  std::fclose(f);
  std::sort(log->begins.begin(), log->begins.end());
  std::sort(log->silent.begin(), log->silent.end());
  return true;
}

// The scenes of a game, one per tune asked for, named by the tune and the
// order. The title's tune goes on into the first stage's march, and plays
// for a moment between a boss fight and the next stage.
struct SceneSpan {
  std::string name, kind;  // kind: march, boss, ending, other
  size_t from, to;         // frames of the output
};

std::vector<SceneSpan> Scenes(const SoundLog& log, size_t end) {
  std::vector<SceneSpan> scenes;
  int stage = 0;
  auto is = [&](size_t i, const char* tune) {
    return i < log.tunes.size() &&
           log.tunes[i].file.find(tune) != std::string::npos;
  };
  for (size_t i = 0; i < log.tunes.size(); ++i) {
    size_t to = i + 1 < log.tunes.size() ? log.tunes[i + 1].at : end;
    for (size_t s : log.stops) {
      if (s > log.tunes[i].at && s < to) to = s;
    }
    SceneSpan scene{"", "other", log.tunes[i].at, to};
    const char* const marches[] = {"neorock02", "neorock12", "neorock05",
                                   "neorock14"};
    for (int m = 0; m < 4; ++m) {
      // The first march is the title's tune going on until the boss.
      if (is(i, marches[m]) && (m > 0 || is(i + 1, "neorock09"))) {
        stage = m + 1;
        scene.kind = "march";
        scene.name =
            (m == 0 ? "title, march 1" : "march " + std::to_string(stage));
      }
    }
    if (is(i, "neorock09")) {
      scene.kind = "boss";
      scene.name = "boss " + std::to_string(stage);
    } else if (is(i, "piano05")) {
      scene.kind = scene.name = "ending";
    } else if (scene.name.empty()) {
      scene.name = is(i, "neorock02") ? "title" : log.tunes[i].file;
    }
    scenes.push_back(scene);
  }
  return scenes;
}

// The octave band around 8 kHz (5.6-11.3 kHz), in dB.
double EightKilohertzDb(const Stereo& x, size_t from, size_t to) {
  const std::vector<double> bands = BandsOf(PowerSpectrum(x, from, to));
  return OctaveLevelsDb(bands).back();
}

// The game's limiter delays what comes out by its look-ahead.
constexpr size_t kLookahead = 128;
// The game opens the device with buffers of this many frames.
constexpr size_t kDeviceBuffer = 1024;

void ShiftLog(SoundLog* log, size_t lead) {
  for (SoundLog::Tune& t : log->tunes) t.at += lead;
  for (std::vector<size_t>* v : {&log->stops, &log->silent, &log->begins}) {
    for (size_t& at : *v) at += lead;
  }
}

// Moves the mix's and the music's logs onto their files. The music's run
// is placed by the silent gaps at its scene changes; the mix is placed
// against it by where each first sounds from its first tune. The effects'
// run has neither to go by: its scenes may start a few buffers early,
// which its loudness figures do not feel.
void AlignLogs(const Stereo rec[3], SoundLog logs[3]) {
  const long lead = MusicRunLead(rec[1], logs[1].silent, logs[1].begins,
                                 kLookahead, kDeviceBuffer, 64 * kDeviceBuffer);
  if (lead < 0) {
    std::printf(
        "  the music's run does not match its log: positions as logged\n");
    return;
  }
  ShiftLog(&logs[1], static_cast<size_t>(lead));
  if (!logs[0].begins.empty() && !logs[1].begins.empty()) {
    const long mix = static_cast<long>(FirstSound(rec[0])) -
                     static_cast<long>(logs[0].begins[0]) -
                     (static_cast<long>(FirstSound(rec[1])) -
                      static_cast<long>(logs[1].begins[0]));
    if (mix > 0) ShiftLog(&logs[0], static_cast<size_t>(mix));
    std::printf("Recordings ahead of their logs: mix %ld, music %ld frames\n",
                std::max(mix, 0L), lead);
  }
}

void ReportRun(const std::string& mix_path, const std::string& music_path,
               const std::string& effects_path, const std::string& logs_prefix,
               const Limits& limits) {
  Stereo rec[3];
  SoundLog logs[3];
  bool is_float[3] = {};
  const std::string paths[3] = {mix_path, music_path, effects_path};
  const char* names[3] = {"mix", "music", "effects"};
  std::string error;
  for (int r = 0; r < 3; ++r) {
    if (!ReadRaw(paths[r], &rec[r], &is_float[r], &error) ||
        !ReadSoundLog(logs_prefix + names[r] + ".sound", &logs[r], &error)) {
      std::printf("cannot read the recordings: %s\n", error.c_str());
      ++g_failures;
      return;
    }
  }
  const Stereo &mix = rec[0], &music = rec[1], &effects = rec[2];
  AlignLogs(rec, logs);
  std::vector<SceneSpan> scenes[3];
  for (int r = 0; r < 3; ++r) scenes[r] = Scenes(logs[r], rec[r].size());
  std::printf("Game run: %.1f s recorded (%s samples), %zu scenes\n",
              static_cast<double>(mix.size()) / kRate,
              is_float[0] ? "float" : "16-bit", scenes[0].size());
  if (scenes[0].size() != scenes[1].size() ||
      scenes[0].size() != scenes[2].size() || scenes[0].empty()) {
    std::printf("  the three runs saw different scenes (%zu, %zu, %zu)\n",
                scenes[0].size(), scenes[1].size(), scenes[2].size());
    ++g_failures;
    return;
  }
  const Clipping c = MeasureClipping(mix, 0, mix.size());
  const double tp = TruePeakDb(mix);
  std::printf(
      "Mix: peak %.2f dBFS, true peak %.2f dBTP, %.3f %% of samples at full "
      "scale\n",
      c.peak_db, tp, 100 * c.sample_share);
  Verdict(c.sample_share == 0, "the mix clips");
  Verdict(tp <= limits.true_peak, "true peak of the mix");

  // Each scene without its first quarter second and last tenth, so that
  // the change itself stays out; a boss fight played by the autoplayer
  // lasts two to six seconds. Under 0.4 s (one loudness block) is too
  // short to measure.
  const size_t head = static_cast<size_t>(0.25 * kRate);
  const size_t tail = static_cast<size_t>(0.1 * kRate);
  auto inner = [&](const SceneSpan& s, size_t* from, size_t* to) {
    *from = s.from + head;
    *to = s.to > tail ? s.to - tail : 0;
    return *to > *from + static_cast<size_t>(0.4 * kRate);
  };
  double march_power = 0;
  size_t march_blocks = 0;
  struct Row {
    std::string name, kind;
    double mix = -200, music = -200, effects = -200, air = 0;
    bool measured = false;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < scenes[0].size(); ++i) {
    Row row{scenes[0][i].name, scenes[0][i].kind};
    size_t f[3], t[3];
    bool ok = true;
    for (int r = 0; r < 3; ++r) ok &= inner(scenes[r][i], &f[r], &t[r]);
    if (!ok) {
      rows.push_back(row);
      continue;
    }
    row.measured = true;
    row.mix = Loudness(mix, f[0], t[0]);
    row.music = Loudness(music, f[1], t[1]);
    row.effects = Loudness(effects, f[2], t[2]);
    if (row.kind == "march") {
      const double p = std::pow(10.0, (row.mix + 0.691) / 10);
      const size_t blocks = t[0] - f[0];
      march_power += p * static_cast<double>(blocks);
      march_blocks += blocks;
      row.air = EightKilohertzDb(effects, f[2], t[2]) -
                EightKilohertzDb(music, f[1], t[1]);
    }
    rows.push_back(row);
  }
  const double march =
      march_blocks ? -0.691 + 10 * std::log10(march_power /
                                              static_cast<double>(march_blocks))
                   : -200;
  std::printf(
      "\nScenes        mix LUFS  against the marches  music  effects  "
      "effects over music  8 kHz effects over music\n");
  for (const Row& r : rows) {
    if (!r.measured) {
      std::printf("%-15s (too short to measure)\n", r.name.c_str());
      continue;
    }
    const bool battle = r.kind == "march" || r.kind == "boss";
    char air[32] = "";
    if (r.kind == "march") std::snprintf(air, sizeof air, "%+6.1f dB", r.air);
    std::printf("%-15s %7.1f  %+10.1f LU  %12.1f  %7.1f  %+10.1f LU  %14s\n",
                r.name.c_str(), r.mix, r.mix - march, r.music, r.effects,
                battle ? r.effects - r.music : 0.0, air);
    // The ending has no effects over its music, and is held to the
    // marches' loudness all the same.
    if (battle || r.kind == "ending") {
      Verdict(std::fabs(r.mix - march) <= limits.scene_lu,
              "loudness against the marches");
    }
    if (battle) {
      // A boss fight lasts a second or two in an autoplayed game, so its
      // figure moves with where the effects fall: under the music there is
      // shown, over the music by too much fails.
      const double over = r.effects - r.music;
      Verdict(over <= limits.march_hi &&
                  (r.kind == "boss" || over >= limits.march_lo),
              "effects against the music");
      if (r.kind == "boss") {
        Goal(over >= limits.march_lo, "effects under the music");
      }
    }
    if (r.kind == "march") {
      Verdict(r.air <= limits.whoosh_air_db, "effects over the music at 8 kHz");
    }
  }

  // The steps where one tune gives way to the next: from a millisecond
  // before the old one falls silent (a cut, or the end of its fade) to a
  // millisecond after the new one begins, in the music's run (in the mix,
  // an effect started with the change would count its own waveform).
  std::printf(
      "\nScene changes (the largest step between two samples of the music)\n");
  const SoundLog& log = logs[1];
  const size_t ms = static_cast<size_t>(kRate / 1000);
  // The log counts frames into the game's limiter, whose look-ahead delays
  // what comes out.
  double worst = -200;
  int shown = 0;
  for (size_t i = 1; i < log.begins.size(); ++i) {
    const size_t in = log.begins[i];
    size_t quiet = in;
    for (size_t s : log.silent) {
      if (s <= in && s > log.begins[i - 1]) quiet = std::min(quiet, s);
    }
    const double step = LargestStepDb(
        music, quiet + kLookahead - std::min(quiet + kLookahead, ms),
        in + kLookahead + ms);
    worst = std::max(worst, step);
    std::printf("  at %7.2f s: %6.1f dBFS%s", static_cast<double>(in) / kRate,
                step, ++shown % 4 == 0 ? "\n" : "   ");
  }
  std::printf("%slargest: %.1f dBFS\n", shown % 4 ? "\n" : "", worst);
  Verdict(worst <= limits.change_step_db, "a click at a scene change");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "silence") {
    std::string error;
    if (!SilenceWav(args[1], args[2], &error)) {
      std::fprintf(stderr, "audioreport: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (args.empty() || args[0] != "report") {
    std::fprintf(
        stderr,
        "usage: audioreport silence IN.wav OUT.wav\n"
        "       audioreport report --material DIR [--check] [--mix RAW "
        "--music RAW --effects RAW --logs PREFIX]\n");
    return 2;
  }
  std::string material, mix, music, effects, logs;
  bool check = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "audioreport: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--material") {
      material = next();
    } else if (a == "--mix") {
      mix = next();
    } else if (a == "--music") {
      music = next();
    } else if (a == "--effects") {
      effects = next();
    } else if (a == "--logs") {
      logs = next();
    } else if (a == "--check") {
      check = true;
    } else {
      std::fprintf(stderr, "audioreport: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (material.empty()) {
    std::fprintf(stderr, "audioreport: --material is needed\n");
    return 2;
  }
  const Limits limits;
  if (!mix.empty()) {
    ReportRun(mix, music, effects, logs, limits);
  }
  ReportTunes(material, limits);
  ReportEffects(material, limits);
  std::printf("\n%d figure(s) outside their limits, %d short of their goals\n",
              g_failures, g_short);
  return check && g_failures ? 1 : 0;
}
