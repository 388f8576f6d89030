// SPDX-License-Identifier: GPL-3.0-or-later
#include "render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <memory>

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

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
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
  if (fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED) {
    *error = "cannot load the soundfont " + soundfont +
             " (install timgm6mb-soundfont or set SORVELIN_SOUNDFONT)";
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
  const double lead_gain = DbToGain(m.lead_db);
  // A guitar lead is driven like the rhythm guitars; brass, organ or a
  // synth lead keeps its own tone.
  bool lead_guitar = false;
  for (const ChannelSetup& c : tune.channels) {
    lead_guitar |= c.bus == kBusLead && c.program >= 24 && c.program <= 31;
  }
  for (std::vector<float>* side :
       {&buses[kBusLead].left, &buses[kBusLead].right}) {
    if (lead_guitar) GuitarTone(side, 2.0, 0.6);
    for (float& v : *side) v = static_cast<float>(v * lead_gain);
  }
  const size_t n = buses[kBusDry].left.size();
  out->left.assign(n, 0.f);
  out->right.assign(n, 0.f);
  for (const StereoLoop& b : buses) {
    for (size_t i = 0; i < n; ++i) {
      out->left[i] += b.left[i];
      out->right[i] += b.right[i];
    }
  }
  // The master: nothing under 35 Hz (a rumble a speaker cannot play eats
  // headroom), the tune's own colour, less of the harsh 2-3 kHz and more
  // air on top. The same filters shape the melody's stem so that it can be
  // measured against the mix.
  auto master = [&](std::vector<float>* side) {
    Biquad hp1 = Biquad::HighPass(kSampleRate, 35, 0.5412);
    Biquad hp2 = Biquad::HighPass(kSampleRate, 35, 1.3066);
    Biquad bass = Biquad::LowShelf(kSampleRate, 120, m.bass_db);
    Biquad body = Biquad::Peak(kSampleRate, m.mid_hz, 0.7, m.mid_db);
    Biquad presence = Biquad::Peak(kSampleRate, 2500, 1.2, m.presence_db);
    Biquad air = Biquad::HighShelf(kSampleRate, 7000, m.air_db);
    Circular(side, [&](double v) {
      return air.Run(presence.Run(body.Run(bass.Run(hp2.Run(hp1.Run(v))))));
    });
  };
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
  sparkle(&out->left);
  sparkle(&out->right);
  master(&out->left);
  master(&out->right);
  if (lead) {
    *lead = buses[kBusLead];
    master(&lead->left);
    master(&lead->right);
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
