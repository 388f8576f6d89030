// SPDX-License-Identifier: GPL-3.0-or-later
// Sound effects and music: voices round-robin on the real (dummy-driver)
// mixer, silent play without a device, bad files.
#include <cmath>
#include <cstdint>

#include "platform/testing/platform_testing.h"
#include "platform_fixture.h"

namespace {

// A 16-bit mono WAV of a tone, 44.1 kHz unless said.
void WriteWav(const std::string& path, double seconds,
              std::uint32_t rate = 44100) {
  const std::uint32_t samples = static_cast<std::uint32_t>(rate * seconds);
  const std::uint32_t bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    out.write(reinterpret_cast<char*>(&v), 4);
  };
  auto u16 = [&](std::uint16_t v) {
    out.write(reinterpret_cast<char*>(&v), 2);
  };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(2 * rate);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::uint32_t i = 0; i < samples; ++i) {
    u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
  }
}

class MixerTest : public PlatformTest {
 protected:
  void Customise(PlatformOptions&) override {
    UseAudioWhenHeadlessForTesting(true);
  }
  void TearDown() override {
    PlatformTest::TearDown();
    UseAudioWhenHeadlessForTesting(false);
  }
};

// Waits (up to two seconds) until `done` holds; false if it never did.
template <typename Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    SDL_Delay(10);
  }
  return done();
}

TEST_F(MixerTest, ARestartTakesThePlaceOfTheLastPlay) {
  ASSERT_TRUE(AudioOpenForTesting());
  WriteWav(Path("long.wav"), 3.0);
  const int sound = LoadSoundHandle(Path("long.wav").c_str(), 3, -1);
  const int other = LoadSoundHandle(Path("long.wav").c_str(), 2, -1);
  ASSERT_GT(sound, 0);
  ASSERT_GT(other, sound);

  // Each play starts on a voice of its own while the last one fades out,
  // and then only the newest sounds.
  int last = -1;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(PlaySoundHandle(sound, 1, 1), 0);
    const int voice = SoundLastVoiceForTesting(sound);
    EXPECT_NE(voice, last);
    last = voice;
    EXPECT_GE(SoundVoicesPlayingForTesting(sound), 1);
    EXPECT_LE(SoundVoicesPlayingForTesting(sound), 2);
    EXPECT_TRUE(
        WaitFor([&] { return SoundVoicesPlayingForTesting(sound) == 1; }));
  }
  // Another sound has voices of its own and leaves the first one be.
  PlaySoundHandle(other, 1, 1);
  EXPECT_EQ(SoundVoicesPlayingForTesting(other), 1);
  EXPECT_EQ(SoundVoicesPlayingForTesting(sound), 1);
  // Played faster than a fade, every voice is taken: the oldest restarts.
  for (int i = 0; i < 4; ++i) PlaySoundHandle(sound, 1, 1);
  EXPECT_LE(SoundVoicesPlayingForTesting(sound), 3);
  EXPECT_TRUE(
      WaitFor([&] { return SoundVoicesPlayingForTesting(sound) == 1; }));
}

TEST_F(MixerTest, AFinishedVoiceIsReusedBeforeAPlayingOne) {
  WriteWav(Path("short.wav"), 0.02);
  WriteWav(Path("long.wav"), 3.0);
  const int sound = LoadSoundHandle(Path("short.wav").c_str(), 2, -1);
  ASSERT_GT(sound, 0);
  PlaySoundHandle(sound, 1, 1);
  ASSERT_TRUE(
      WaitFor([&] { return SoundVoicesPlayingForTesting(sound) == 0; }));
  PlaySoundHandle(sound, 1, 1);
  EXPECT_EQ(SoundLastVoiceForTesting(sound), 0);
}

TEST_F(MixerTest, MusicThatCannotBeReadIsSilenceAndMinusOne) {
  std::ofstream(Path("junk.mp3")) << "no music here";
  for (const std::string& path : {Path("absent.mp3"), Path("junk.mp3")}) {
    SCOPED_TRACE(path);
    StderrCapture err;
    EXPECT_EQ(PlayMusicFile(path.c_str(), 3), -1);
    EXPECT_FALSE(MusicPlayingForTesting());
    EXPECT_EQ(StderrCapture::Lines(err.Text()), 1);
  }
  EXPECT_EQ(StopMusicFile(), 0);
}

TEST_F(MixerTest, WavMusicLoopsUntilStopped) {
  // The mixer decodes WAV music too, which keeps this test free of an
  // encoder; MP3 goes through the same calls.
  WriteWav(Path("loop.wav"), 0.05);
  ASSERT_EQ(PlayMusicFile(Path("loop.wav").c_str(), 3), 0);
  // Still playing after many times its length: it loops.
  const Uint32 started = SDL_GetTicks();
  ASSERT_TRUE(WaitFor([&] { return SDL_GetTicks() - started >= 200; }));
  EXPECT_TRUE(MusicPlayingForTesting());
  // Replaced by a tune played once: the loop fades out, the new one plays
  // (once the fade is over) and ends by itself.
  ASSERT_EQ(PlayMusicFile(Path("loop.wav").c_str(), 1), 0);
  EXPECT_TRUE(MusicPlayingForTesting());
  EXPECT_TRUE(WaitFor([] { return !MusicPlayingForTesting(); }));
  ASSERT_EQ(PlayMusicFile(Path("loop.wav").c_str(), 3), 0);
  EXPECT_EQ(StopMusicFile(), 0);
  EXPECT_FALSE(MusicPlayingForTesting());
}

using SilentTest = PlatformTest;

TEST_F(SilentTest, HeadlessRunsIssueHandlesButOpenNoDevice) {
  EXPECT_FALSE(AudioOpenForTesting());
  WriteWav(Path("a.wav"), 0.1);
  const int sound = LoadSoundHandle(Path("a.wav").c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PlaySoundHandle(sound, 1, 1), 0);
  EXPECT_EQ(SoundLastVoiceForTesting(sound), 0);  // the fourth reused voice 0
  EXPECT_EQ(SoundVoicesPlayingForTesting(sound), -1);
  EXPECT_EQ(PlayMusicFile(Path("a.wav").c_str(), 3), 0);
  EXPECT_EQ(StopMusicFile(), 0);
}

// A few hundred bytes claiming a rate of 1 Hz would last minutes, and
// hundreds of megabytes once the mixer has it at the device's rate.
TEST_F(MixerTest, ASoundTooLongForItsRateIsRefused) {
  WriteWav(Path("slow.wav"), 100, 1);
  StderrCapture err;
  EXPECT_EQ(LoadSoundHandle(Path("slow.wav").c_str(), 3, -1), -1);
  const std::string text = err.Text();
  EXPECT_EQ(StderrCapture::Lines(text), 1) << text;
  EXPECT_NE(text.find("100 s"), std::string::npos) << text;
}

TEST_F(SilentTest, BadSoundsGiveMinusOneAndOneLineEach) {
  std::ofstream(Path("junk.wav")) << "RIFF but not really";
  WriteWav(Path("slow.wav"), 100, 1);
  for (const std::string& path :
       {Path("absent.wav"), Path("junk.wav"), Path("slow.wav")}) {
    SCOPED_TRACE(path);
    StderrCapture err;
    EXPECT_EQ(LoadSoundHandle(path.c_str(), 3, -1), -1);
    const std::string text = err.Text();
    EXPECT_EQ(StderrCapture::Lines(text), 1) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
  }
  StderrCapture err;
  EXPECT_EQ(PlayMusicFile(Path("absent.mp3").c_str(), 3), -1);
  EXPECT_EQ(StderrCapture::Lines(err.Text()), 1);
  for (int handle : {-1, 0, 77}) EXPECT_EQ(PlaySoundHandle(handle, 1, 1), -1);
}

}  // namespace
