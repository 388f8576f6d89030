// SPDX-License-Identifier: GPL-3.0-or-later
#include "render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "band_levels.h"
#include "dsp.h"
#include "loudness.h"

namespace soundgen {

namespace {

// Long enough for released notes and the reverb to die away.
constexpr int64_t kTailSamples = 6 * kSampleRate;

struct Timed {
  int64_t sample;
  int order;  // releases before controls before attacks at one instant
  const Event* event;
  bool on;
};

// FluidSynth keeps one cache of decoded samples for all synthesisers; with
// samples loaded as programs are chosen, loading and letting go of them from
// several threads at once loses track of its entries. Those steps take
// turns; the rendering itself runs in parallel.
std::mutex g_sample_cache;

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const {
    std::lock_guard<std::mutex> lock(g_sample_cache);
    delete_fluid_synth(s);
  }
};

// Renders the channels of one bus from silence until the tail has died,
// then wraps everything past the loop end back onto its start.
bool RenderBus(const Tune& tune, Bus bus, const std::string& soundfont,
               StereoLoop* out, std::string* error) {
  const int64_t loop = tune.LoopSamples();
  out->left.assign(static_cast<size_t>(loop), 0.f);
  out->right.assign(static_cast<size_t>(loop), 0.f);
  std::vector<int> channels;
  for (const ChannelSetup& c : tune.channels) {
    if (c.bus == bus) channels.push_back(c.channel);
  }
  if (channels.empty()) return true;

  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(
      new_fluid_settings());
  fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
  fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
  // Only the samples of the programs a bus plays are decoded: a compressed
  // soundfont is otherwise unpacked whole for every bus.
  fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
  fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.55);
  fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.4);
  fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.9);
  fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.6);
  fluid_settings_setint(settings.get(), "synth.polyphony", 256);
  fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(
      new_fluid_synth(settings.get()));
  if (!synth) {
    *error = "cannot create a FluidSynth synthesiser";
    return false;
  }
  std::unique_lock<std::mutex> loading(g_sample_cache);
  if (fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED) {
    *error = "cannot load the soundfont " + soundfont + " (install " +
             kSoundfontPackage + " or set SORVELIN_SOUNDFONT)";
    return false;
  }
  fluid_synth_set_interp_method(synth.get(), -1, FLUID_INTERP_7THORDER);
  for (const ChannelSetup& c : tune.channels) {
    if (c.bus != bus) continue;
    fluid_synth_program_change(synth.get(), c.channel, c.program);
    fluid_synth_cc(synth.get(), c.channel, 7, c.volume);
    fluid_synth_cc(synth.get(), c.channel, 10, c.pan);
    fluid_synth_cc(synth.get(), c.channel, 91, c.reverb);
    fluid_synth_cc(synth.get(), c.channel, 93, 0);
  }
  loading.unlock();

  std::vector<Timed> timed;
  for (const Event& e : tune.events) {
    if (std::find(channels.begin(), channels.end(), e.channel) ==
        channels.end()) {
      continue;
    }
    if (e.kind == kNote) {
      timed.push_back({tune.SampleAt(e.tick), 2, &e, true});
      timed.push_back({tune.SampleAt(e.tick + e.length), 0, &e, false});
    } else {
      timed.push_back({tune.SampleAt(e.tick), 1, &e, true});
    }
  }
  std::stable_sort(
      timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        return a.sample != b.sample ? a.sample < b.sample : a.order < b.order;
      });

  const int64_t total =
      std::max(loop, timed.empty() ? 0 : timed.back().sample) + kTailSamples;
  std::vector<float> l(static_cast<size_t>(total)), r(l.size());
  int64_t cursor = 0;
  auto advance = [&](int64_t to) {
    while (cursor < to) {
      const int n = static_cast<int>(std::min<int64_t>(to - cursor, 8192));
      fluid_synth_write_float(synth.get(), n, l.data(),
                              static_cast<int>(cursor), 1, r.data(),
                              static_cast<int>(cursor), 1);
      cursor += n;
    }
  };
  for (const Timed& t : timed) {
    advance(t.sample);
    const Event& e = *t.event;
    if (e.kind == kNote) {
      if (t.on) {
        fluid_synth_noteon(synth.get(), e.channel, e.data1, e.data2);
      } else {
        fluid_synth_noteoff(synth.get(), e.channel, e.data1);
      }
    } else if (e.kind == kControl) {
      fluid_synth_cc(synth.get(), e.channel, e.data1, e.data2);
    } else {
      fluid_synth_pitch_bend(synth.get(), e.channel, e.bend);
    }
  }
  advance(total);
  for (int64_t i = 0; i < total; ++i) {
    out->left[static_cast<size_t>(i % loop)] += l[static_cast<size_t>(i)];
    out->right[static_cast<size_t>(i % loop)] += r[static_cast<size_t>(i)];
  }
  return true;
}

// Runs a filter chain over a loop as if it had been playing forever: one
// pass to settle the filters' state, the second kept.
template <typename Fn>
void Circular(std::vector<float>* x, Fn&& fn) {
  for (float v : *x) fn(static_cast<double>(v));
  for (float& v : *x) v = static_cast<float>(fn(static_cast<double>(v)));
}

// The soundfont's distortion guitars are dull and boxy: drive them again
// through a bright pre-emphasis and a speaker-like roll-off, then blend.
void GuitarTone(std::vector<float>* x, double drive, double wet) {
  const double rate = kSampleRate;
  Biquad hp = Biquad::HighPass(rate, 110, 0.7);
  Biquad pre = Biquad::HighShelf(rate, 1200, 12);
  Biquad mid = Biquad::Peak(rate, 450, 0.8, -3);
  Biquad lp1 = Biquad::LowPass(rate, 7000, 0.7);
  Biquad lp2 = Biquad::LowPass(rate, 9000, 0.6);
  Biquad presence = Biquad::Peak(rate, 3000, 1.0, 4);
  const double dry_rms = Rms(*x);
  std::vector<float> wet_signal = *x;
  Circular(&wet_signal, [&](double v) {
    double y = pre.Run(hp.Run(v));
    y = std::tanh(drive * y / std::max(dry_rms, 1e-6) * 0.25);
    return presence.Run(lp2.Run(lp1.Run(mid.Run(y))));
  });
  const double wet_rms = Rms(wet_signal);
  const double match = wet_rms > 0 ? dry_rms / wet_rms : 0;
  for (size_t i = 0; i < x->size(); ++i) {
    (*x)[i] =
        static_cast<float>((1 - wet) * (*x)[i] + wet * match * wet_signal[i]);
  }
}

}  // namespace

std::string SoundfontPath() {
  const char* env_font = std::getenv("SORVELIN_SOUNDFONT");
  return env_font && *env_font ? env_font : kDefaultSoundfont;
}

bool RenderLoop(const Tune& tune, const std::string& soundfont, StereoLoop* out,
                std::string* error, StereoLoop* lead) {
  StereoLoop buses[kBusCount];
  for (int b = 0; b < kBusCount; ++b) {
    if (!RenderBus(tune, static_cast<Bus>(b), soundfont, &buses[b], error)) {
      return false;
    }
  }
  const Mastering& m = tune.mastering;
  for (std::vector<float>* side :
       {&buses[kBusRhythm].left, &buses[kBusRhythm].right}) {
    GuitarTone(side, 3.0, 0.75);
    // Room for the melody: the rhythm guitars step back where it sings.
    Biquad under = Biquad::Peak(kSampleRate, 1900, 0.8, m.under_lead_db);
    Circular(side, [&](double v) { return under.Run(v); });
  }
  // A guitar lead is driven like the rhythm guitars; brass, organ or a
  // synth lead keeps its own tone.
  bool lead_guitar = false;
  for (const ChannelSetup& c : tune.channels) {
    lead_guitar |= c.bus == kBusLead && c.program >= 24 && c.program <= 31;
  }
  if (lead_guitar) {
    GuitarTone(&buses[kBusLead].left, 2.0, 0.6);
    GuitarTone(&buses[kBusLead].right, 2.0, 0.6);
  }
  const size_t n = buses[kBusDry].left.size();
  // The band (everything but the melody) and the melody, kept apart until
  // the end so that the melody's level can be set against the band.
  StereoLoop band, melody = buses[kBusLead];
  band.left.assign(n, 0.f);
  band.right.assign(n, 0.f);
  for (int b = 0; b < kBusCount; ++b) {
    if (b == kBusLead) continue;
    for (size_t i = 0; i < n; ++i) {
      band.left[i] += buses[b].left[i];
      band.right[i] += buses[b].right[i];
    }
  }
  // A dull sample gains overtones of its own upper partials: they are made
  // by gently saturating what lies over 1.5 kHz and keeping only what is
  // new above 4 kHz.
  auto sparkle = [&](std::vector<float>* side) {
    if (m.sparkle <= 0) return;
    std::vector<float> extra = *side;
    const double level = Rms(extra);
    Biquad in1 = Biquad::HighPass(kSampleRate, 1500, 0.7);
    Biquad in2 = Biquad::HighPass(kSampleRate, 1500, 0.7);
    Biquad out1 = Biquad::HighPass(kSampleRate, 4000, 0.7);
    Biquad out2 = Biquad::HighPass(kSampleRate, 4000, 0.7);
    const double drive = level > 0 ? 6 / level : 0;
    Circular(&extra, [&](double v) {
      const double upper = in2.Run(in1.Run(v));
      return out2.Run(
          out1.Run(std::tanh(drive * upper) / std::max(drive, 1e-9)));
    });
    for (size_t i = 0; i < side->size(); ++i) {
      (*side)[i] += static_cast<float>(m.sparkle * extra[i]);
    }
  };
  sparkle(&band.left);
  sparkle(&band.right);

  // The master, in rounds: the tune's colour, then set the melody over the
  // band, measure the mix's octaves and air, and move each octave's bell
  // (and the air shelf) by what is left to reach the balance. Every round
  // filters the untouched stems afresh, so nothing builds up. Nothing under
  // 35 Hz: a rumble a speaker cannot play eats headroom.
  const bool has_melody = Rms(melody.left) + Rms(melody.right) > 0;
  double bell_db[kOctaves] = {}, balance[kOctaves] = {};
  double air_db = 0;
  const double melody_gain = DbToGain(m.lead_db);
  StereoLoop shaped_band, shaped_melody;
  auto shape = [&](const StereoLoop& in, StereoLoop* shaped) {
    *shaped = in;
    for (std::vector<float>* side : {&shaped->left, &shaped->right}) {
      Biquad hp1 = Biquad::HighPass(kSampleRate, 35, 0.5412);
      Biquad hp2 = Biquad::HighPass(kSampleRate, 35, 1.3066);
      Biquad bass = Biquad::LowShelf(kSampleRate, 120, m.bass_db);
      Biquad body = Biquad::Peak(kSampleRate, m.mid_hz, 0.7, m.mid_db);
      Biquad presence = Biquad::Peak(kSampleRate, 2500, 1.2, m.presence_db);
      Biquad colour_air = Biquad::HighShelf(kSampleRate, 7000, m.air_db);
      Biquad top = Biquad::HighShelf(kSampleRate, 14000, m.top_db);
      Biquad bells[kOctaves];
      for (int o = 0; o < kOctaves; ++o) {
        bells[o] = Biquad::Peak(kSampleRate, OctaveCentre(o), 1.41, bell_db[o]);
      }
      Biquad air = Biquad::HighShelf(kSampleRate, 10000, air_db);
      Circular(side, [&](double v) {
        double y = hp2.Run(hp1.Run(v));
        y = top.Run(colour_air.Run(presence.Run(body.Run(bass.Run(y)))));
        for (Biquad& b : bells) y = b.Run(y);
        return air.Run(y);
      });
    }
  };
  for (int round = 0; round < 5; ++round) {
    shape(band, &shaped_band);
    if (has_melody) shape(melody, &shaped_melody);
    out->left = shaped_band.left;
    out->right = shaped_band.right;
    if (has_melody) {
      for (size_t i = 0; i < n; ++i) {
        out->left[i] += static_cast<float>(melody_gain * shaped_melody.left[i]);
        out->right[i] +=
            static_cast<float>(melody_gain * shaped_melody.right[i]);
      }
    }
    if (round == 4) break;
    const std::vector<double> spectrum =
        PowerSpectrum(out->left.data(), out->right.data(), 0, n);
    const std::vector<double> departure =
        PinkDeparture(OctaveLevelsDb(ThirdOctaveBands(spectrum, kSampleRate)));
    const double off = RmsDb(departure);
    if (round == 0) {
      // The shape the tune is to keep: its own, or its shape no further off
      // than allowed.
      const double keep = off > m.balance_rms_db ? m.balance_rms_db / off : 1;
      for (int o = 0; o < kOctaves; ++o) {
        const size_t i = static_cast<size_t>(o);
        balance[o] = m.balance.size() == static_cast<size_t>(kOctaves)
                         ? m.balance[i]
                         : keep * departure[i];
      }
    }
    double moved = 0;
    for (int o = 0; o < kOctaves; ++o) {
      const double was = bell_db[o];
      bell_db[o] = std::clamp(
          was - 0.8 * (departure[static_cast<size_t>(o)] - balance[o]), -12.0,
          12.0);
      moved = std::max(moved, std::fabs(bell_db[o] - was));
    }
    const double share = ShareAbove(spectrum, 8000, kSampleRate);
    if (share < m.air_share && share > 0) {
      // Raising the top by g raises its share from s to s g / (s g + 1 - s).
      const double g = m.air_share * (1 - share) / (share * (1 - m.air_share));
      const double was = air_db;
      air_db = std::min(12.0, air_db + 0.8 * 10 * std::log10(g));
      moved = std::max(moved, std::fabs(air_db - was));
    }
    // Already where it should be: the mix just made stands.
    if (moved < 0.05) break;
  }
  if (lead) {
    *lead = shaped_melody;
    for (std::vector<float>* side : {&lead->left, &lead->right}) {
      for (float& v : *side) v = static_cast<float>(v * melody_gain);
    }
    if (!has_melody) {
      lead->left.assign(n, 0.f);
      lead->right.assign(n, 0.f);
    }
  }
  // Loudness as a listener hears it, then the peaks kept under the ceiling
  // with a memoryless knee, which keeps the loop seamless.
  const double lufs =
      IntegratedLoudness(out->left.data(), out->right.data(), n, kSampleRate);
  if (!(lufs > -100)) {
    *error = "tune " + tune.file + " rendered silent";
    return false;
  }
  const double gain = DbToGain(kTargetLufs + tune.level_trim_db - lufs);
  const double ceiling = DbToGain(kMusicCeilingDb), knee = DbToGain(-7.0);
  for (std::vector<float>* side : {&out->left, &out->right}) {
    for (float& v : *side) {
      v = static_cast<float>(SoftClip(v * gain, knee, ceiling));
    }
  }
  if (lead) {
    for (std::vector<float>* side : {&lead->left, &lead->right}) {
      for (float& v : *side) v = static_cast<float>(v * gain);
    }
  }
  return true;
}

}  // namespace soundgen
