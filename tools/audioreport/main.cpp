// SPDX-License-Identifier: GPL-3.0-or-later
// audioreport: what a listener would notice about the game's sound.
//
//   audioreport silence IN.wav OUT.wav
//       writes the WAV with its samples zeroed (for a run of the music alone)
//   audioreport report --material DIR [--check]
//       [--frames N --mix RAW --music RAW --effects RAW
//        --march FROM TO --boss FROM TO]
//       prints the figures of the Material's tunes and effects and, given
//       the disk driver's recordings of one game run (the whole mix, the
//       music alone, the effects alone) and the frames of its scenes, the
//       clipping and the balance of effects and music in each scene. With
//       --check it exits 1 when a figure is outside its limit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "analysis.h"
#include "audio_files.h"
#include "loudness.h"
#include "render.h"
#include "score.h"
#include "tunes.h"

using namespace audioreport;

namespace {

constexpr double kFps = 60;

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
  double march_lo = 0, march_hi = 3, boss_hi = 4;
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
    Goal(f.pink_rms <= limits.pink_rms, "octave balance off the pink slope");
    Goal(f.air_share >= limits.air_share, "too little air above 8 kHz");
    Verdict(f.true_peak <= limits.true_peak, "true peak");
    if (f.rock) {
      Goal(f.lead_over_band >= limits.lead_lo &&
               f.lead_over_band <= limits.lead_hi,
           "lead against the band");
      Goal(f.lra <= limits.rock_lra, "loudness range");
      Goal(f.below100 >= limits.low_lo && f.below100 <= limits.low_hi,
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
      "\nEffects               peak dBFS  envelope peak  end    length\n");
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
    std::printf("%-20s %8.1f %10.0f ms %6.0f dB %5.0f ms\n", name,
                20 * std::log10(peak + 1e-20), at, EndLevelDb(x.left),
                1000.0 * static_cast<double>(x.size()) / kRate);
    const std::string n = name;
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
      Verdict(EndLevelDb(x.left) <= -30, "the shout ends cut off");
    }
  }
}

void ReportRun(const std::string& mix_path, const std::string& music_path,
               const std::string& effects_path, long frames, long march_from,
               long march_to, long boss_from, long boss_to,
               const Limits& limits) {
  Stereo mix, music, effects;
  bool mix_float = false, f2 = false, f3 = false;
  std::string error;
  if (!ReadRaw(mix_path, &mix, &mix_float, &error) ||
      !ReadRaw(music_path, &music, &f2, &error) ||
      !ReadRaw(effects_path, &effects, &f3, &error)) {
    std::printf("cannot read the recordings: %s\n", error.c_str());
    ++g_failures;
    return;
  }
  // The recordings end when the game does, right after its last frame;
  // a frame's time is counted back from there.
  auto at = [&](const Stereo& x, long frame) {
    const double seconds = static_cast<double>(x.size()) / kRate -
                           static_cast<double>(frames - frame) / kFps;
    return static_cast<size_t>(std::max(0.0, seconds * kRate));
  };
  std::printf(
      "Game run: %ld frames, %.1f s recorded (%s samples); march frames "
      "%ld-%ld, boss fight %ld-%ld\n",
      frames, static_cast<double>(mix.size()) / kRate,
      mix_float ? "float" : "16-bit", march_from, march_to, boss_from, boss_to);
  const Clipping c = MeasureClipping(mix, at(mix, 0), mix.size());
  std::printf(
      "Mix: peak %.2f dBFS, %.3f %% of samples at full scale, in %.2f %% of "
      "10 ms windows\n",
      c.peak_db, 100 * c.sample_share, 100 * c.window_share);
  Verdict(c.sample_share == 0, "the mix clips");
  // Scenes without their first and last second: the music's change and the
  // last effects of the scene before stay out.
  struct Scene {
    const char* name;
    long from, to;
    double lo, hi;
  } scenes[] = {
      {"march", march_from + 60, march_to - 60, limits.march_lo,
       limits.march_hi},
      {"boss fight", boss_from + 6, boss_to - 6, -100, limits.boss_hi},
  };
  for (const Scene& s : scenes) {
    const double m = Loudness(music, at(music, s.from), at(music, s.to));
    const double e = Loudness(effects, at(effects, s.from), at(effects, s.to));
    const Clipping sc = MeasureClipping(mix, at(mix, s.from), at(mix, s.to));
    std::printf(
        "%-10s music %6.1f LUFS, effects %6.1f LUFS: effects %+5.1f LU over "
        "the music; mix peak %.2f dBFS, %.3f %% clipped\n",
        s.name, m, e, e - m, sc.peak_db, 100 * sc.sample_share);
    Verdict(e - m >= s.lo && e - m <= s.hi, "effects against the music");
  }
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
    std::fprintf(stderr,
                 "usage: audioreport silence IN.wav OUT.wav\n"
                 "       audioreport report --material DIR [--check] [--frames "
                 "N --mix RAW --music RAW --effects RAW --march FROM TO "
                 "--boss FROM TO]\n");
    return 2;
  }
  std::string material, mix, music, effects;
  long frames = 0, march[2] = {0, 0}, boss[2] = {0, 0};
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
    } else if (a == "--frames") {
      frames = std::atol(next().c_str());
    } else if (a == "--march") {
      march[0] = std::atol(next().c_str());
      march[1] = std::atol(next().c_str());
    } else if (a == "--boss") {
      boss[0] = std::atol(next().c_str());
      boss[1] = std::atol(next().c_str());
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
    ReportRun(mix, music, effects, frames, march[0], march[1], boss[0], boss[1],
              limits);
  }
  ReportTunes(material, limits);
  ReportEffects(material, limits);
  std::printf("\n%d figure(s) outside their limits, %d short of their goals\n",
              g_failures, g_short);
  return check && g_failures ? 1 : 0;
}
