// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace sorvelin_sdl {

namespace {

// A fade's gain at position u (0..1): a raised cosine, which starts and
// ends without a corner.
float Curve(float u) {
  // A quarter of the way through, the gain is about 0.146, and halfway it is 0.5; the clamp keeps
  // a position outside 0..1 from bending the curve back.
  return 0.5f - 0.5f * std::cos(3.14159265f * std::clamp(u, 0.0f, 1.0f));
}

// The entry is written before the count is released, so WriteSoundLog, which acquires the count,
// reads finished entries only. Once the list is full, further events are dropped.
void Note(EffectMixer& m, MixEvent::Kind kind, std::uint64_t frame) {
  const int n = m.eventCount.load(std::memory_order_relaxed);
  if (n >= EffectMixer::kEvents) return;
  m.events[n] = MixEvent{kind, frame};
  m.eventCount.store(n + 1, std::memory_order_release);
}

// Publishing the serial is what makes VoiceBusy turn false; if a newer play has already been
// requested on this voice, the serials still differ and it stays busy.
void EndVoice(EffectMixer& m, int v) {
  EffectMixer::Voice& voice = m.voices[v];
  voice.on = false;
  m.ended[v].store(voice.serial, std::memory_order_release);
}

// A negative step marks a fade under way, so a second request does not restart it. The slope
// starts from the present gain: 0.5 over 1000 frames gives -0.0005 a frame. The tiny minimum keeps
// the step negative even at zero gain, so that such a voice still ends.
void FadeVoice(EffectMixer& m, EffectMixer::Voice& voice) {
  if (!voice.on || voice.step < 0) return;
  voice.step = -std::max(voice.gain, 1e-6f) / m.effectOutFrames;
}

void Take(EffectMixer& m, const MixCommand& c, std::uint64_t at) {
  switch (c.kind) {
    case MixCommand::kPlay: {
      if (c.voice < 0 || c.voice >= EffectMixer::kVoices) return;
      EffectMixer::Voice& v = m.voices[c.voice];
      // Only the pointer is kept, so the samples must outlive the voice; EndAudio unhooks the
      // mixing before it clears the sounds.
      v.samples = c.samples;
      v.frames = c.frames;
      v.at = 0;
      v.gain = c.gain;
      v.step = 0;
      v.serial = c.serial;
      v.on = c.samples != nullptr && c.frames > 0;
      // A play with nothing to sound is ended at once, or its serial would never be reported and
      // the voice would seem busy for good.
      if (!v.on) EndVoice(m, c.voice);
      break;
    }
    case MixCommand::kFade:
      if (c.voice >= 0 && c.voice < EffectMixer::kVoices) {
        FadeVoice(m, m.voices[c.voice]);
      }
      break;
    case MixCommand::kFadeAll:
      // What was already sounding: a sound the game starts with the scene
      // change (the killing blow, the next scene's first) plays on.
      for (EffectMixer::Voice& v : m.voices) {
        // A voice started by an earlier command of the same batch is still at 0, so it is spared.
        if (v.at > 0) FadeVoice(m, v);
      }
      break;
    case MixCommand::kMusicOut:
      if (m.music == EffectMixer::kMusicOn ||
          m.music == EffectMixer::kMusicFadingIn) {
        m.music = EffectMixer::kMusicFadingOut;
        Note(m, MixEvent::kMusicOutBegins, at);
      } else if (m.music == EffectMixer::kMusicWaiting) {
        // The awaited tune has not been heard yet, so there is nothing to fade and silence is
        // reported at once.
        m.music = EffectMixer::kMusicHeld;
        m.musicSilent.store(true, std::memory_order_release);
      }
      break;
    case MixCommand::kMusicIn:
      m.music = EffectMixer::kMusicWaiting;
      m.musicIn = 0;
      break;
  }
}

}  // namespace

// This rewrites state the mixing thread uses without locking, so StartAudio calls it before
// installing LimitMix.
void ResetMixer(EffectMixer& m, int rate, int channels) {
  m.head.store(0);
  m.tail.store(0);
  for (int v = 0; v < EffectMixer::kVoices; ++v) {
    m.requested[v].store(0);
    m.ended[v].store(0);
    m.voices[v] = EffectMixer::Voice{};
  }
  m.effectsGain.store(1.0f);
  m.musicSilent.store(false);
  m.framesMixed.store(0);
  m.channels = std::max(1, channels);
  m.musicIn = 1;
  m.music = EffectMixer::kMusicOn;
  const float r = static_cast<float>(std::max(rate, 1));
  m.musicInStep = 1.0f / (static_cast<float>(EffectMixer::kMusicInSeconds) * r);
  m.musicOutStep =
      1.0f / (static_cast<float>(EffectMixer::kMusicOutSeconds) * r);
  m.effectOutFrames = static_cast<float>(EffectMixer::kEffectOutSeconds) * r;
  m.eventCount.store(0);
}

bool SendToMixer(EffectMixer& m, const MixCommand& command) {
  const std::uint32_t head = m.head.load(std::memory_order_relaxed);
  // Both counters run on and wrap as unsigned numbers, so their difference is the fill even then:
  // head 2 with tail 4294967295 gives 3.
  if (head - m.tail.load(std::memory_order_acquire) >= EffectMixer::kQueue) {
    return false;
  }
  m.queue[head % EffectMixer::kQueue] = command;
  m.head.store(head + 1, std::memory_order_release);
  return true;
}

bool VoiceBusy(const EffectMixer& m, int voice) {
  if (voice < 0 || voice >= EffectMixer::kVoices) return false;
  return m.requested[voice].load(std::memory_order_acquire) !=
         m.ended[voice].load(std::memory_order_acquire);
}

void RunMixer(EffectMixer& m, float* stream, int frames, bool musicPlaying) {
  const std::uint64_t start = m.framesMixed.load(std::memory_order_relaxed);
  const std::uint32_t head = m.head.load(std::memory_order_acquire);
  std::uint32_t tail = m.tail.load(std::memory_order_relaxed);
  for (; tail != head; ++tail)
    Take(m, m.queue[tail % EffectMixer::kQueue], start);
  // The slots are handed back only after every command has been taken, so a sender cannot
  // overwrite one still being read.
  m.tail.store(tail, std::memory_order_release);

  const int ch = m.channels;
  // The music. A tune awaited begins with this buffer's first frame once
  // SDL_mixer plays it; until then, and once faded out, it is held silent.
  if (m.music == EffectMixer::kMusicWaiting && musicPlaying) {
    m.music = EffectMixer::kMusicFadingIn;
    m.musicIn = 0;
    Note(m, MixEvent::kMusicInBegins, start);
  }
  // At full gain the music is left untouched, which saves the whole pass.
  if (m.music != EffectMixer::kMusicOn) {
    for (int f = 0; f < frames; ++f) {
      switch (m.music) {
        case EffectMixer::kMusicFadingIn:
          m.musicIn = std::min(1.0f, m.musicIn + m.musicInStep);
          if (m.musicIn >= 1.0f) m.music = EffectMixer::kMusicOn;
          break;
        case EffectMixer::kMusicFadingOut:
          // The fade falls from wherever the gain position stands, so a tune stopped at 0.4 of its
          // fade-in goes silent in 0.4 of the full fade-out, without a jump.
          m.musicIn = std::max(0.0f, m.musicIn - m.musicOutStep);
          if (m.musicIn <= 0.0f) {
            m.music = EffectMixer::kMusicHeld;
            m.musicSilent.store(true, std::memory_order_release);
            Note(m, MixEvent::kMusicSilent, start + static_cast<unsigned>(f));
          }
          break;
        case EffectMixer::kMusicOn:
          break;
        default:  // held or waiting
          m.musicIn = 0;
          break;
      }
      const float g = Curve(m.musicIn);
      for (int c = 0; c < ch; ++c) stream[f * ch + c] *= g;
    }
  }

  // The effects.
  const float level = m.effectsGain.load(std::memory_order_relaxed);
  // Effects are added after the music's gain is applied, so a music fade leaves them alone. The
  // sum may pass full scale here.
  for (int v = 0; v < EffectMixer::kVoices; ++v) {
    EffectMixer::Voice& voice = m.voices[v];
    if (!voice.on) continue;
    // A voice at frame 4096 of 5000 gives only 904 frames to a 1024-frame buffer, then ends below.
    const int n = std::min(frames, voice.frames - voice.at);
    const float* in = voice.samples + static_cast<long>(voice.at) * ch;
    bool silent = false;
    for (int f = 0; f < n; ++f) {
      if (voice.step < 0) {
        voice.gain += voice.step;
        if (voice.gain <= 0) {
          voice.gain = 0;
          silent = true;
          break;
        }
      }
      const float g = voice.gain * level;
      for (int c = 0; c < ch; ++c) stream[f * ch + c] += in[f * ch + c] * g;
    }
    voice.at += n;
    if (silent || voice.at >= voice.frames) EndVoice(m, v);
  }
  m.framesMixed.store(start + static_cast<std::uint64_t>(frames),
                      std::memory_order_release);
}

}  // namespace sorvelin_sdl
