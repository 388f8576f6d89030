// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the Material the sound generator writes: every file is there and
// decodes through the libraries the game uses, has its intended length,
// loops without a click, sits at one loudness without clipping, and comes
// out byte-identical on every run.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "analysis.h"
#include "audio_files.h"
#include "band_levels.h"
#include "letter_voices.h"
#include "loudness.h"
#include "manifest/material.h"
#include "tunes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kMaterial = MATERIAL_DIR;

std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

struct Pcm {
  bool ok = false;
  std::string error;
  long rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  size_t Frames() const {
    return channels ? samples.size() / static_cast<size_t>(channels) : 0;
  }
};

// Decodes an MP3 to float with libmpg123, the decoder behind SDL_mixer's
// MP3 support, honouring the encoder's delay and padding from the info tag.
Pcm DecodeMp3(const fs::path& path) {
  Pcm pcm;
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised) {
    pcm.error = "mpg123_init failed";
    return pcm;
  }
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) {
    pcm.error = "mpg123_new failed";
    return pcm;
  }
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(h, path.c_str()) != MPG123_OK) {
    pcm.error = std::string("cannot open: ") + mpg123_strerror(h);
    mpg123_delete(h);
    return pcm;
  }
  int encoding = 0;
  mpg123_getformat(h, &pcm.rate, &pcm.channels, &encoding);
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    size_t done = 0;
    const int r = mpg123_read(h, buffer.data(), buffer.size(), &done);
    const float* f = reinterpret_cast<const float*>(buffer.data());
    pcm.samples.insert(pcm.samples.end(), f, f + done / sizeof(float));
    if (r == MPG123_DONE) break;
    if (r == MPG123_NEW_FORMAT) continue;
    if (r != MPG123_OK) {
      pcm.error = std::string("decode error: ") + mpg123_strerror(h);
      mpg123_close(h);
      mpg123_delete(h);
      return pcm;
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
  pcm.ok = true;
  return pcm;
}

const std::vector<soundgen::Tune>& Tunes() {
  static const std::vector<soundgen::Tune> tunes = soundgen::ComposeAllTunes();
  return tunes;
}

const Pcm& Decoded(const std::string& file) {
  static std::map<std::string, Pcm> cache;
  auto it = cache.find(file);
  if (it == cache.end()) {
    it = cache.emplace(file, DecodeMp3(kMaterial / "BGM" / file)).first;
  }
  return it->second;
}

double RmsDb(const Pcm& pcm) {
  double sum = 0;
  for (float v : pcm.samples) sum += static_cast<double>(v) * v;
  return 10 * std::log10(sum / static_cast<double>(pcm.samples.size()));
}

// Opens SDL audio on the dummy driver for the duration of a test.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sound card is needed to decode; keep any driver the caller chose.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  }
  void TearDown() override {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
  }
};

struct EffectCase {
  const char* file;
  double min_seconds, max_seconds;
  double peak_db;     // the effects sit under the music's loudest moments
  double loudest_ms;  // by when the sound is at its loudest: with the key
};
// How long each effect of the manifest may last, how loud it peaks and how
// soon.
const EffectCase kEffects[] = {
    {"tm2_switch000.wav", 0.02, 0.1, -12, 10},
    {"tm2_slash000.wav", 0.15, 0.3, -4, 30},
    {"tm2_slash003.wav", 0.3, 0.55, -3, 40},
    {"voice014.wav", 0.25, 0.35, -8, 150},
};

// How far under the letters' loudness a name may be where its peak, not
// its loudness, set its level.
constexpr double kLetterVoiceSpreadLu = 1.5;

// The manifest's files under one folder of Material/.
std::vector<std::string> ManifestFiles(const char* folder) {
  std::vector<std::string> out;
  for (const manifest::MaterialFile& f : manifest::kMaterial) {
    if (manifest::InFolder(f, folder)) out.push_back(manifest::FileName(f));
  }
  return out;
}

// Every letter's voice in every language, in the manifest's order.
std::vector<std::string> LetterVoiceFiles() {
  std::vector<std::string> out;
  for (const char* language : soundgen::kLetterVoiceLanguages) {
    for (char c = 'a'; c <= 'z'; ++c) {
      out.push_back(soundgen::LetterVoiceFile(language, c));
    }
  }
  return out;
}

TEST(MaterialSound, EveryFileOfTheManifestIsMadeAndChecked) {
  std::vector<std::string> effects;
  for (const EffectCase& c : kEffects) effects.push_back(c.file);
  for (const std::string& voice : LetterVoiceFiles()) effects.push_back(voice);
  EXPECT_EQ(effects, ManifestFiles("SE"));
  std::vector<std::string> tunes;
  for (const soundgen::Tune& t : Tunes()) tunes.push_back(t.file);
  EXPECT_EQ(tunes, ManifestFiles("BGM"));
}

// The time of the loudest 5 ms of a mono 16-bit WAV's samples.
double LoudestMs(const std::vector<unsigned char>& b) {
  const size_t span = 220;
  std::vector<double> power;
  for (size_t at = 44; at + 1 < b.size(); at += 2) {
    const double v = static_cast<int16_t>(b[at] | b[at + 1] << 8) / 32768.0;
    power.push_back(v * v);
  }
  double best = -1, sum = 0;
  size_t best_at = 0;
  for (size_t i = 0; i < power.size(); ++i) {
    sum += power[i];
    if (i >= span) sum -= power[i - span];
    if (i + 1 >= span && sum > best) {
      best = sum;
      best_at = i + 1 - span;
    }
  }
  return 1000.0 * (static_cast<double>(best_at) + span / 2.0) / 44100;
}

// The seconds of a 44.1 kHz 16-bit PCM WAV of one or two channels, as
// plain as the game's loader expects it; -1 (with failures) otherwise.
double PcmWavSeconds(const std::vector<unsigned char>& b) {
  if (b.size() < 44) {
    ADD_FAILURE() << "shorter than a WAV header";
    return -1;
  }
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le16(b, 20), 1) << "not PCM";
  const int channels = Le16(b, 22);
  EXPECT_TRUE(channels == 1 || channels == 2);
  EXPECT_EQ(Le32(b, 24), 44100u);
  EXPECT_EQ(Le16(b, 32), 2 * channels);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  const uint32_t bytes = Le32(b, 40);
  EXPECT_EQ(bytes, b.size() - 44);
  if (channels < 1 || bytes != b.size() - 44) return -1;
  return bytes / (2.0 * channels * 44100);
}

// The loudest sample of a 16-bit WAV.
int PeakSample(const std::vector<unsigned char>& b) {
  int peak = 0;
  for (size_t at = 44; at + 1 < b.size(); at += 2) {
    peak = std::max(peak, std::abs(static_cast<int16_t>(Le16(b, at))));
  }
  return peak;
}

TEST_F(MixerTest, EffectsArePcmWavsOfTheirLengthLevelAndTiming) {
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(c.file);
    const fs::path path = kMaterial / "SE" / c.file;
    const std::vector<unsigned char> b = ReadFile(path);
    const double seconds = PcmWavSeconds(b);
    ASSERT_GT(seconds, 0);
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
    const int peak = PeakSample(b);
    const double peak_db = 20 * std::log10(peak / 32768.0);
    EXPECT_LT(peak, 32767) << "full scale";
    EXPECT_NEAR(peak_db, c.peak_db, 0.5);
    EXPECT_LE(LoudestMs(b), c.loudest_ms);
    // The ends must not click when the game plays the effect.
    EXPECT_LT(std::abs(static_cast<int16_t>(Le16(b, b.size() - 2))), 200);

    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    Mix_FreeChunk(chunk);
  }
}

// Each letter's name: a short voiced sound as loud as the others, heard
// through the music but never near full scale, no two alike, loading in
// the mixer.
TEST_F(MixerTest, LetterVoicesAreShortSpokenEvenlyLoudAndEachItsOwn) {
  std::map<std::vector<unsigned char>, std::string> seen;
  for (const std::string& file : LetterVoiceFiles()) {
    SCOPED_TRACE(file);
    const fs::path path = kMaterial / "SE" / file;
    const std::vector<unsigned char> b = ReadFile(path);
    const double seconds = PcmWavSeconds(b);
    ASSERT_GT(seconds, 0);
    EXPECT_EQ(Le16(b, 22), 1) << "not mono";
    // Long enough to be a name, over before the next letter is likely.
    EXPECT_GE(seconds, 0.15);
    EXPECT_LE(seconds, 0.6);
    const double peak_db = 20 * std::log10(PeakSample(b) / 32768.0);
    EXPECT_LE(peak_db, soundgen::kLetterVoiceCeilingDb + 0.05);
    audioreport::Stereo voice;
    std::string error;
    ASSERT_TRUE(audioreport::ReadWav(path.string(), &voice, &error)) << error;
    const double lufs = soundgen::ShortLoudness(voice.left, 44100);
    EXPECT_LE(lufs, soundgen::kLetterVoiceLufs + 0.1);
    EXPECT_GE(lufs, soundgen::kLetterVoiceLufs - kLetterVoiceSpreadLu);
    int voiced = 0;
    for (double hz : audioreport::PitchContour(voice.left)) voiced += hz > 0;
    EXPECT_GE(voiced, 2) << "no voice in it";
    // Neither end clicks.
    EXPECT_LT(std::abs(static_cast<int16_t>(Le16(b, 44))), 200);
    EXPECT_LT(std::abs(static_cast<int16_t>(Le16(b, b.size() - 2))), 200);
    const auto [other, fresh] = seen.emplace(b, file);
    EXPECT_TRUE(fresh) << "the same sound as " << other->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    Mix_FreeChunk(chunk);
  }
}

// The heavy slash is the biggest hit: louder than the plain slash, and so
// also above 200 Hz, where a laptop's speakers play. The cry climbs.
TEST(MaterialSound, TheHeavySlashOutweighsTheSlashAndTheCryRises) {
  audioreport::Stereo slash, heavy, cry;
  std::string error;
  ASSERT_TRUE(audioreport::ReadWav((kMaterial / "SE/tm2_slash000.wav").string(),
                                   &slash, &error))
      << error;
  ASSERT_TRUE(audioreport::ReadWav((kMaterial / "SE/tm2_slash003.wav").string(),
                                   &heavy, &error))
      << error;
  ASSERT_TRUE(audioreport::ReadWav((kMaterial / "SE/voice014.wav").string(),
                                   &cry, &error))
      << error;
  for (double above : {0.0, 200.0}) {
    SCOPED_TRACE(above);
    EXPECT_GE(soundgen::ShortLoudness(heavy.left, 44100, above),
              soundgen::ShortLoudness(slash.left, 44100, above));
  }
  std::vector<double> voiced;
  for (double hz : audioreport::PitchContour(cry.left)) {
    if (hz > 0) voiced.push_back(hz);
  }
  ASSERT_GE(voiced.size(), 4u);
  EXPECT_GT(voiced.back(), voiced.front() * 1.1) << "the cry does not climb";
}

TEST_F(MixerTest, TunesLoadInTheMixerWithTheirComposedDuration) {
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const fs::path path = kMaterial / "BGM" / tune.file;
    ASSERT_TRUE(fs::is_regular_file(path));
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
    const double composed =
        static_cast<double>(tune.LoopSamples()) / soundgen::kSampleRate;
    EXPECT_NEAR(Mix_MusicDuration(music), composed, 0.005);
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
    Mix_HaltMusic();
    Mix_FreeMusic(music);
  }
}

TEST(MaterialSound, TunesAreWholeBarsOfFortyFiveToNinetySeconds) {
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const double bar_samples = 44100.0 * 60 * tune.beats_per_bar / tune.bpm;
    EXPECT_EQ(bar_samples, std::floor(bar_samples));
    EXPECT_EQ(static_cast<double>(tune.LoopSamples()), bar_samples * tune.bars);
    const double seconds = tune.LoopSamples() / 44100.0;
    EXPECT_GE(seconds, 45.0);
    EXPECT_LE(seconds, 90.0);
    // Nothing may be scheduled past the loop but note releases.
    for (const soundgen::Event& e : tune.events) {
      ASSERT_LT(e.tick, tune.LoopTicks());
    }
  }
}

TEST(MaterialSound, DecodedTunesHaveExactlyTheComposedLength) {
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const Pcm& pcm = Decoded(tune.file);
    ASSERT_TRUE(pcm.ok) << pcm.error;
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 2);
    // Within 2 ms; with the info tag honoured it is exact.
    EXPECT_NEAR(static_cast<double>(pcm.Frames()),
                static_cast<double>(tune.LoopSamples()), 88.0);
  }
}

// Joining the decoded end to the decoded start must look like any other
// moment of the tune: the step across the join is no larger than the
// largest step inside the tune, and its curvature (second difference, where
// a click or a badly coded first frame shows) stays within the 99.9th
// percentile of the curvature in the two seconds around the join.
TEST(MaterialSound, TunesLoopWithoutAJumpAtTheJoin) {
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const Pcm& pcm = Decoded(tune.file);
    ASSERT_TRUE(pcm.ok) << pcm.error;
    const long n = static_cast<long>(pcm.Frames());
    ASSERT_GT(n, 100000);
    for (int ch = 0; ch < 2; ++ch) {
      auto at = [&](long i) {
        return static_cast<double>(
            pcm.samples[static_cast<size_t>(2 * (((i % n) + n) % n) + ch)]);
      };
      auto curve = [&](long i) {
        return std::fabs(at(i + 1) - 2 * at(i) + at(i - 1));
      };
      double inside = 0;
      for (long i = 1; i < n; ++i) {
        inside = std::max(inside, std::fabs(at(i) - at(i - 1)));
      }
      std::vector<double> around;
      for (long i = -44100; i < 44100; ++i) {
        if (i != 0 && i != -1) around.push_back(curve(i));
      }
      std::sort(around.begin(), around.end());
      const double usual = around[around.size() * 999 / 1000];
      const double join = std::fabs(at(0) - at(-1));
      const double join_curve = std::max(curve(0), curve(-1));
      EXPECT_LE(join, inside) << "channel " << ch;
      EXPECT_LE(join_curve, usual) << "channel " << ch;
      std::printf(
          "%s ch%d: join step %.4f (largest inside %.4f), join curvature "
          "%.4f (99.9th percentile near it %.4f)\n",
          tune.file.c_str(), ch, join, inside, join_curve, usual);
    }
  }
}

// What the game hears: SDL_mixer plays each tune on repeat into a file
// (the disk driver, as fast as it can) and the stream must be the decoded
// loop back to back, starting at its first sample, the same across the join.
TEST(MaterialSound, MixerPlaysEachTuneBackToBackFromItsFirstSample) {
  const fs::path raw = fs::temp_directory_path() /
                       ("soundgen_play_" + std::to_string(::getpid()) + ".raw");
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const Pcm& pcm = Decoded(tune.file);
    ASSERT_TRUE(pcm.ok) << pcm.error;
    const long loop = static_cast<long>(pcm.Frames());
    const long wanted = loop + 2 * 44100;  // past the join by two seconds
    const long lead = 20 * 44100;          // room for the silence before it
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096), 0) << Mix_GetError();
    Mix_Music* music = Mix_LoadMUS((kMaterial / "BGM" / tune.file).c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
    // Until the file holds what is wanted, or the mixer has stopped: a
    // loaded machine makes it slow (a tune can take over half a minute to
    // mix under sanitizers), never still for long.
    const uintmax_t enough = static_cast<uintmax_t>(wanted + lead) * 4;
    std::error_code ec;
    uintmax_t size = 0;
    Uint32 grew = SDL_GetTicks();
    while (size < enough && SDL_GetTicks() - grew < 30000) {
      SDL_Delay(5);
      const uintmax_t now = fs::exists(raw, ec) ? fs::file_size(raw, ec) : 0;
      if (ec) continue;
      if (now > size) grew = SDL_GetTicks();
      size = std::max(size, now);
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::vector<unsigned char> bytes = ReadFile(raw);
    fs::remove(raw, ec);
    auto played = [&](long frame, int ch) {
      const size_t at = static_cast<size_t>(frame * 4 + ch * 2);
      return static_cast<int16_t>(Le16(bytes, at)) / 32768.0;
    };
    // The device runs before the music starts: skip its leading silence and
    // find where the tune begins (its first samples may round to zero).
    const long frames = static_cast<long>(bytes.size() / 4);
    long nonzero = 0;
    while (nonzero < frames && played(nonzero, 0) == 0 &&
           played(nonzero, 1) == 0) {
      ++nonzero;
    }
    long begin = -1;
    double best = 1e9;
    for (long off = std::max(0L, nonzero - 4096); off <= nonzero; ++off) {
      double err = 0;
      for (long f = 0; f < 4096 && err < best; ++f) {
        for (int ch = 0; ch < 2; ++ch) {
          err += std::fabs(played(off + f, ch) -
                           pcm.samples[static_cast<size_t>(2 * f + ch)]);
        }
      }
      if (err < best) {
        best = err;
        begin = off;
      }
    }
    ASSERT_GE(begin, 0);
    ASSERT_GE(frames - begin, wanted) << "the mixer stopped early";
    // The mixer's 16-bit output may differ from the float decode by a step.
    double worst = 0;
    long first_bad = -1;
    for (long f = 0; f < wanted; ++f) {
      for (int ch = 0; ch < 2; ++ch) {
        const double d =
            std::fabs(played(begin + f, ch) -
                      pcm.samples[static_cast<size_t>(2 * (f % loop) + ch)]);
        if (d > 3.0 / 32768 && first_bad < 0) first_bad = f;
        worst = std::max(worst, d);
      }
    }
    EXPECT_EQ(first_bad, -1) << "playback departs from the loop at frame "
                             << first_bad << " (loop " << loop << ")";
    std::printf(
        "%s: played %ld frames across the join, largest difference "
        "from the loop %.6f\n",
        tune.file.c_str(), wanted, worst);
  }
}

TEST(MaterialSound, TunesShareOneLoudnessAndNeverReachFullScale) {
  double lo = 1e9, hi = -1e9;
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const Pcm& pcm = Decoded(tune.file);
    ASSERT_TRUE(pcm.ok) << pcm.error;
    float peak = 0;
    for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 32767.0f / 32768.0f) << "full scale";
    const double rms = RmsDb(pcm);
    std::printf("%s: RMS %.2f dBFS, peak %.2f dBFS\n", tune.file.c_str(), rms,
                20 * std::log10(peak));
    lo = std::min(lo, rms);
    hi = std::max(hi, rms);
  }
  EXPECT_LE(hi - lo, 3.0);
}

// Each rock tune has its drums, bass, distorted guitars and a lead; the
// ending is piano alone. Each has a tempo and key of its own.
TEST(MaterialSound, TunesHaveTheirInstruments) {
  auto programs = [](const soundgen::Tune& tune) {
    std::map<int, int> used;  // program -> notes
    for (const soundgen::Event& e : tune.events) {
      if (e.kind != soundgen::kNote) continue;
      for (const soundgen::ChannelSetup& c : tune.channels) {
        if (c.channel == e.channel) {
          ++used[e.channel == soundgen::kDrumChannel ? -1 : c.program];
        }
      }
    }
    return used;
  };
  std::map<std::string, int> tempo_and_key;
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const std::map<int, int> used = programs(tune);
    if (tune.file.find("piano") != std::string::npos) {
      ASSERT_EQ(used.size(), 1u);
      EXPECT_EQ(used.begin()->first, 0);
    } else {
      EXPECT_GT(used.count(-1), 0u) << "drums";
      bool bass = false;
      for (int program = 32; program <= 39; ++program) {
        bass |= used.count(program) > 0;
      }
      EXPECT_TRUE(bass) << "bass";
      EXPECT_TRUE(used.count(29) || used.count(30)) << "distorted guitar";
      int lead_notes = 0;
      for (const soundgen::Event& e : tune.events) {
        lead_notes += e.kind == soundgen::kNote && e.channel == 4;
      }
      EXPECT_GT(lead_notes, 64) << "lead";
    }
    ++tempo_and_key[tune.summary.substr(0, tune.summary.find(','))];
  }
  EXPECT_EQ(tempo_and_key.size(), 6u) << "two tunes share a tempo";
}

// A player tells the tunes apart by their sound: each rock tune's melody
// has a voice of its own, not the rhythm guitars' patch, and no two tunes
// share a lead, a bass or a pad.
TEST(MaterialSound, RockTunesHaveAPaletteOfTheirOwn) {
  std::map<std::string, std::map<int, std::string>> taken;  // role, program
  for (const soundgen::Tune& tune : Tunes()) {
    if (tune.file.find("neorock") == std::string::npos) continue;
    SCOPED_TRACE(tune.file);
    std::map<int, int> program;  // channel -> program
    for (const soundgen::ChannelSetup& c : tune.channels) {
      program[c.channel] = c.program;
    }
    EXPECT_NE(program[4], program[2]) << "lead on the rhythm guitar's patch";
    EXPECT_NE(program[4], program[3]) << "lead on the rhythm guitar's patch";
    const std::pair<const char*, int> roles[] = {
        {"lead", program[4]}, {"bass", program[1]}, {"pad", program[6]}};
    for (const auto& [role, p] : roles) {
      const auto [it, fresh] = taken[role].emplace(p, tune.file);
      EXPECT_TRUE(fresh) << role << " " << p << " also in " << it->second;
    }
  }
}

// Every tune sits at one loudness as a listener hears it, and its sections
// differ: some four-bar stretch is at least 4 LU under the loudest.
TEST(MaterialSound, TunesShareOneLoudnessWithContrastWithin) {
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const Pcm& pcm = Decoded(tune.file);
    ASSERT_TRUE(pcm.ok) << pcm.error;
    const size_t frames = pcm.samples.size() / 2;
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
      left[i] = pcm.samples[2 * i];
      right[i] = pcm.samples[2 * i + 1];
    }
    const double lufs =
        soundgen::IntegratedLoudness(left.data(), right.data(), frames, 44100);
    EXPECT_NEAR(lufs, -16.0, 1.5);
    if (tune.file.find("neorock") == std::string::npos) continue;
    const size_t four_bars =
        static_cast<size_t>(tune.SampleAt(tune.TicksPerBar() * 4));
    double lo = 1e9, hi = -1e9;
    for (size_t at = 0; at + four_bars <= frames; at += four_bars) {
      const double l = soundgen::IntegratedLoudness(
          left.data() + at, right.data() + at, four_bars, 44100);
      lo = std::min(lo, l);
      hi = std::max(hi, l);
    }
    EXPECT_GE(hi - lo, 4.0);
  }
}

// Each tune comes out with the balance of octaves it was given (what keeps
// it near the pink slope and apart from the others) and its air above
// 8 kHz, measured on the file the game plays.
TEST(MaterialSound, TunesComeOutWithTheirBalanceAndAir) {
  for (const soundgen::Tune& tune : Tunes()) {
    SCOPED_TRACE(tune.file);
    const soundgen::Mastering& m = tune.mastering;
    if (m.balance.empty()) continue;
    const Pcm& pcm = Decoded(tune.file);
    ASSERT_TRUE(pcm.ok) << pcm.error;
    audioreport::Stereo x;
    for (size_t i = 0; i + 1 < pcm.samples.size(); i += 2) {
      x.left.push_back(pcm.samples[i]);
      x.right.push_back(pcm.samples[i + 1]);
    }
    const std::vector<double> spectrum = audioreport::PowerSpectrum(x);
    const std::vector<double> departure = soundgen::PinkDeparture(
        audioreport::OctaveLevelsDb(audioreport::BandsOf(spectrum)));
    ASSERT_EQ(departure.size(), m.balance.size());
    for (size_t o = 0; o < departure.size(); ++o) {
      EXPECT_NEAR(departure[o], m.balance[o], 0.5) << "octave " << o;
    }
    EXPECT_LE(soundgen::RmsDb(departure), 4.0);
    EXPECT_GE(audioreport::ShareAbove(spectrum, 8000), m.air_share);
  }
}

// A lead note held on a beat must not sit a semitone (or a major seventh)
// from anything the band is playing under it: that is a wrong note, not a
// colour. Short passing notes between the beats are free.
TEST(MaterialSound, RockLeadsNeverRubAgainstTheBand) {
  for (const soundgen::Tune& tune : Tunes()) {
    if (tune.file.find("neorock") == std::string::npos) continue;
    SCOPED_TRACE(tune.file);
    int rubs = 0;
    for (const soundgen::Event& lead : tune.events) {
      const bool held_on_beat = lead.kind == soundgen::kNote &&
                                (lead.channel == 4 || lead.channel == 5) &&
                                lead.tick % soundgen::kTicksPerBeat == 0 &&
                                lead.length >= soundgen::kTicksPerBeat * 9 / 10;
      if (!held_on_beat) continue;
      for (const soundgen::Event& band : tune.events) {
        if (band.kind != soundgen::kNote || band.channel == 4 ||
            band.channel == 5 || band.channel == soundgen::kDrumChannel ||
            band.tick > lead.tick || band.tick + band.length <= lead.tick) {
          continue;
        }
        const int interval = ((lead.data1 - band.data1) % 12 + 12) % 12;
        if (interval == 1 || interval == 11) {
          if (++rubs <= 5) {
            ADD_FAILURE() << "bar " << lead.tick / tune.TicksPerBar() + 1
                          << " key " << int{lead.data1} << " against "
                          << int{band.data1} << " on channel "
                          << int{band.channel};
          }
        }
      }
    }
    EXPECT_EQ(rubs, 0);
  }
}

int RunSoundgen(const std::string& args, const std::string& env = "") {
  const std::string command =
      env + " " + SOUNDGEN_EXE + " " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> MaterialFiles() {
  std::vector<std::string> files;
  for (const manifest::MaterialFile& f : manifest::kMaterial) {
    if (!f.IsPicture()) files.push_back(f.path);
  }
  return files;
}

TEST(MaterialSound, GeneratorWritesTheSameBytesEveryRun) {
  const fs::path base = fs::temp_directory_path() /
                        ("soundgen_test_" + std::to_string(::getpid()));
  fs::remove_all(base);
  ASSERT_EQ(RunSoundgen((base / "a").string()), 0);
  ASSERT_EQ(RunSoundgen((base / "b").string()), 0);
  for (const std::string& f : MaterialFiles()) {
    SCOPED_TRACE(f);
    const std::vector<unsigned char> a = ReadFile(base / "a" / f);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == ReadFile(base / "b" / f)) << "differs between runs";
    EXPECT_TRUE(a == ReadFile(kMaterial / f)) << "build copy is stale";
  }
  // Nothing beside the results: no half-written file, no temporary.
  const std::vector<std::string> listed = MaterialFiles();
  for (const char* dir : {"SE", "BGM"}) {
    for (const auto& entry : fs::directory_iterator(base / "a" / dir)) {
      const std::string name =
          std::string(dir) + "/" + entry.path().filename().string();
      EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
          << entry.path();
    }
  }
  fs::remove_all(base);
}

TEST(MaterialSound, GeneratorFailsClearlyOnBadUse) {
  const fs::path base = fs::temp_directory_path() /
                        ("soundgen_bad_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  EXPECT_EQ(RunSoundgen(""), 2) << "no output folder";
  EXPECT_EQ(RunSoundgen("a b"), 2) << "two output folders";
  // A missing soundfont fails the run and writes no music, but the effects,
  // which need no soundfont, are still made.
  EXPECT_EQ(RunSoundgen((base / "nofont").string(),
                        "SORVELIN_SOUNDFONT=/nonexistent.sf2"),
            1);
  EXPECT_TRUE(fs::is_empty(base / "nofont" / "BGM"));
  for (const EffectCase& c : kEffects) {
    EXPECT_TRUE(fs::is_regular_file(base / "nofont" / "SE" / c.file)) << c.file;
  }
  // A file that is not a soundfont: every tune fails, none is left behind.
  std::ofstream(base / "bad.sf2") << "not a soundfont";
  EXPECT_EQ(RunSoundgen((base / "badfont").string(),
                        "SORVELIN_SOUNDFONT=" + (base / "bad.sf2").string()),
            1);
  EXPECT_TRUE(fs::is_empty(base / "badfont" / "BGM"));
  // An output folder that cannot be made.
  std::ofstream(base / "file") << "x";
  EXPECT_EQ(RunSoundgen((base / "file" / "Material").string()), 1);
  fs::remove_all(base);
}

}  // namespace
