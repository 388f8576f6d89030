// SPDX-License-Identifier: GPL-3.0-or-later
// The effects' mixer after SDL_mixer's music: a scene change fades the tune
// out and the next one in, and effects still sounding out, with no step
// between samples a listener would hear as a click; a sound started again
// fades its last play out; voices end and are reported free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_audio_mixer.h"

namespace {

using sorvelin_sdl::EffectMixer;
using sorvelin_sdl::MixCommand;
using sorvelin_sdl::MixEvent;

constexpr int kRate = 44100;
constexpr int kBuffer = 1024;  // frames per callback, as in the game
// A step between two samples under this (-40 dBFS) is no click.
constexpr float kInaudibleStep = 0.01f;

std::unique_ptr<EffectMixer> Fresh() {
  auto m = std::make_unique<EffectMixer>();
  sorvelin_sdl::ResetMixer(*m, kRate, 2);
  return m;
}

// Runs `buffers` callbacks whose music is a constant `music` on both sides
// (the loudest a tune can hold still, so every step comes from a gain) and
// appends the output's left side.
void Mix(EffectMixer& m, int buffers, float music, bool playing,
         std::vector<float>* out) {
  std::vector<float> buffer(2 * kBuffer);
  for (int i = 0; i < buffers; ++i) {
    std::fill(buffer.begin(), buffer.end(), music);
    sorvelin_sdl::RunMixer(m, buffer.data(), kBuffer, playing);
    for (int f = 0; f < kBuffer; ++f) out->push_back(buffer[2 * f]);
  }
}

float LargestStep(const std::vector<float>& x) {
  float step = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    step = std::max(step, std::fabs(x[i] - x[i - 1]));
  }
  return step;
}

double Ms(size_t frames) {
  return 1000.0 * static_cast<double>(frames) / kRate;
}

// Frames from `from` until |x| first falls to or under `level` (or rises to
// it, with `rising`).
size_t FramesUntil(const std::vector<float>& x, size_t from, float level,
                   bool rising) {
  for (size_t i = from; i < x.size(); ++i) {
    if (rising ? std::fabs(x[i]) >= level : std::fabs(x[i]) <= level) {
      return i - from;
    }
  }
  return x.size();
}

TEST(AudioMixer, ASceneChangeFadesTheTuneOutHoldsItAndFadesTheNextIn) {
  auto m = Fresh();
  std::vector<float> out;
  Mix(*m, 2, 0.9f, true, &out);
  ASSERT_FLOAT_EQ(out.back(), 0.9f) << "the music passes untouched";

  const size_t cut = out.size();
  ASSERT_TRUE(SendToMixer(*m, MixCommand{MixCommand::kMusicOut}));
  Mix(*m, 4, 0.9f, true, &out);
  EXPECT_TRUE(m->musicSilent.load());
  const size_t fall = FramesUntil(out, cut, 0.0f, false);
  EXPECT_GE(Ms(fall), 30.0);
  EXPECT_LE(Ms(fall), 60.0);
  EXPECT_EQ(out.back(), 0.0f) << "held silent once faded";

  // The old tune halted, the next asked for: silence until it plays, then
  // a rise from its first sample.
  ASSERT_TRUE(SendToMixer(*m, MixCommand{MixCommand::kMusicIn}));
  Mix(*m, 1, 0.0f, false, &out);
  const size_t start = out.size();
  Mix(*m, 4, 0.9f, true, &out);
  EXPECT_LT(out[start], 1e-4f);
  const size_t rise = FramesUntil(out, start, 0.899f, true);
  EXPECT_GE(Ms(rise), 20.0);
  EXPECT_LE(Ms(rise), 60.0);
  EXPECT_FLOAT_EQ(out.back(), 0.9f);

  EXPECT_LT(LargestStep(out), kInaudibleStep);

  // Where each happened, for the audio report.
  ASSERT_EQ(m->eventCount.load(), 3);
  EXPECT_EQ(m->events[0].kind, MixEvent::kMusicOutBegins);
  EXPECT_EQ(m->events[0].frame, cut);
  EXPECT_EQ(m->events[1].kind, MixEvent::kMusicSilent);
  EXPECT_EQ(m->events[1].frame, cut + fall);
  EXPECT_EQ(m->events[2].kind, MixEvent::kMusicInBegins);
  EXPECT_EQ(m->events[2].frame, start);
}

TEST(AudioMixer, ATuneStoppedBeforeItPlaysIsSilentAtOnce) {
  auto m = Fresh();
  ASSERT_TRUE(SendToMixer(*m, MixCommand{MixCommand::kMusicIn}));
  ASSERT_TRUE(SendToMixer(*m, MixCommand{MixCommand::kMusicOut}));
  std::vector<float> out;
  Mix(*m, 1, 0.5f, true, &out);
  EXPECT_TRUE(m->musicSilent.load());
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

// A voice holding a constant: a play of it, then how it is ended.
struct VoiceCase {
  const char* what;
  MixCommand::Kind end;  // kFade, kFadeAll, or kPlay for "runs out"
  double lo_ms, hi_ms;   // how long it takes to fall silent
};

TEST(AudioMixer, VoicesFadeOutQuicklyWithoutAClick) {
  const VoiceCase cases[] = {
      {"restarted", MixCommand::kFade, 5, 10},
      {"at a scene change", MixCommand::kFadeAll, 5, 10},
  };
  for (const VoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = Fresh();
    std::vector<float> samples(2 * kRate, 0.7f);  // a second of it
    MixCommand play{MixCommand::kPlay, 3};
    play.samples = samples.data();
    play.frames = kRate;
    play.gain = 0.5f;
    play.serial = 7;
    m->requested[3].store(7);
    ASSERT_TRUE(SendToMixer(*m, play));
    std::vector<float> out;
    Mix(*m, 2, 0.0f, false, &out);
    EXPECT_FLOAT_EQ(out.back(), 0.35f);
    EXPECT_TRUE(VoiceBusy(*m, 3));
    const size_t from = out.size();
    ASSERT_TRUE(SendToMixer(*m, MixCommand{c.end, 3}));
    Mix(*m, 2, 0.0f, false, &out);
    const size_t fall = FramesUntil(out, from, 0.0f, false);
    EXPECT_GE(Ms(fall), c.lo_ms);
    EXPECT_LE(Ms(fall), c.hi_ms);
    EXPECT_LT(LargestStep(std::vector<float>(out.begin() + 1, out.end())),
              kInaudibleStep);
    EXPECT_FALSE(VoiceBusy(*m, 3)) << "a faded voice is free again";
  }
}

TEST(AudioMixer, AVoiceEndsWithItsSamplesAndFollowsTheEffectsLevel) {
  auto m = Fresh();
  std::vector<float> samples(2 * 100, 0.25f);
  MixCommand play{MixCommand::kPlay, 0};
  play.samples = samples.data();
  play.frames = 100;
  play.serial = 1;
  m->requested[0].store(1);
  m->effectsGain.store(0.5f);
  ASSERT_TRUE(SendToMixer(*m, play));
  std::vector<float> out;
  Mix(*m, 1, 0.1f, true, &out);
  EXPECT_FLOAT_EQ(out[0], 0.1f + 0.125f);
  EXPECT_FLOAT_EQ(out[99], 0.1f + 0.125f);
  EXPECT_FLOAT_EQ(out[100], 0.1f);
  EXPECT_FALSE(VoiceBusy(*m, 0));
  EXPECT_EQ(m->framesMixed.load(), static_cast<std::uint64_t>(kBuffer));
}

TEST(AudioMixer, AFullQueueRefusesWhatItCannotHold) {
  auto m = Fresh();
  for (int i = 0; i < EffectMixer::kQueue; ++i) {
    ASSERT_TRUE(SendToMixer(*m, MixCommand{MixCommand::kFadeAll}));
  }
  EXPECT_FALSE(SendToMixer(*m, MixCommand{MixCommand::kFadeAll}));
  std::vector<float> out;
  Mix(*m, 1, 0.0f, false, &out);
  EXPECT_TRUE(SendToMixer(*m, MixCommand{MixCommand::kFadeAll}));
}

}  // namespace
