// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile picture, sound and music files: each is refused (or,
// for a sound cut short, played as far as it goes) with exactly one line of
// ours naming the file, nothing from the decoders, and no memory committed
// to what a header merely claims.
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "platform/testing/platform_testing.h"
#include "platform_fixture.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()),
            static_cast<std::streamsize>(b.size()));
}

void PutBig32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}
void PutLittle32(std::vector<unsigned char>& b, std::size_t at,
                 std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 16-bit mono WAV: RIFF header, fmt chunk, then data claiming dataClaim
// bytes followed by dataBytes bytes of samples.
std::vector<unsigned char> Wave(std::uint32_t dataClaim, std::size_t dataBytes,
                                std::uint32_t fmtClaim = 16) {
  std::vector<unsigned char> b = {
      'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
      'E', 'f', 'm',  't',  ' ', 0,   0,    0,    0,   1,   0,
      1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,   0,   2,
      0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
  PutLittle32(b, 16, fmtClaim);
  PutLittle32(b, 40, dataClaim);
  for (std::size_t i = 0; i < dataBytes; ++i) b.push_back((i * 37) & 0xFF);
  PutLittle32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

// The one line a call printed, checked to name the file and give a reason.
std::string OneLine(StderrCapture& err, const std::string& path,
                    const char* reason) {
  const std::string text = err.Text();
  EXPECT_EQ(StderrCapture::Lines(text), 1) << text;
  EXPECT_EQ(text.rfind("sorvelin: ", 0), 0u) << text;
  EXPECT_NE(text.find(path), std::string::npos) << text;
  EXPECT_NE(text.find(reason), std::string::npos) << text;
  return text;
}

using BadPictureTest = PlatformTest;

TEST_F(BadPictureTest, DamagedOrHugePicturesAreRefusedInOneLine) {
  // Good files of each format to damage.
  SDL_Surface* s = Rgb(64, 48, 0x336699);
  for (int i = 0; i < 64; ++i) Put(s, i, i % 48, 0xFFFFFF - i * 999);
  ASSERT_EQ(IMG_SaveJPG(s, Path("good.jpg").c_str(), 90), 0);
  ASSERT_EQ(IMG_SavePNG(s, Path("good.png").c_str()), 0);
  ASSERT_EQ(SDL_SaveBMP(s, Path("good.bmp").c_str()), 0);
  SDL_FreeSurface(s);
  const std::vector<unsigned char> jpg = ReadAll(Path("good.jpg"));
  const std::vector<unsigned char> png = ReadAll(Path("good.png"));
  const std::vector<unsigned char> bmp = ReadAll(Path("good.bmp"));
  ASSERT_GT(LoadImageHandle(Path("good.jpg").c_str(), 0), 0);

  // A JPEG cut in half: libjpeg would fill the rest with grey and say
  // nothing.
  WriteAll(Path("cut.jpg"), std::vector<unsigned char>(
                                jpg.begin(), jpg.begin() + jpg.size() / 2));
  // A PNG whose compressed pixel data is damaged: libpng prints its own
  // "libpng error" line before giving up; it ends up inside ours.
  std::vector<unsigned char> crc = png;
  crc[png.size() - 20] ^= 0x55;
  WriteAll(Path("crc.png"), crc);
  // Headers claiming more than any picture of this game: 30000 x 30000, and
  // 5000 x 5000 (each side allowed, the total not).
  std::vector<unsigned char> hugeBmp = bmp;
  PutLittle32(hugeBmp, 18, 30000);
  PutLittle32(hugeBmp, 22, 30000);
  WriteAll(Path("huge.bmp"), hugeBmp);
  std::vector<unsigned char> widePng = png;
  PutBig32(widePng, 16, 5000);
  PutBig32(widePng, 20, 5000);
  WriteAll(Path("wide.png"), widePng);
  std::vector<unsigned char> hugeJpg = jpg;
  for (std::size_t i = 2; i + 9 < hugeJpg.size(); ++i) {
    if (hugeJpg[i] == 0xFF && hugeJpg[i + 1] == 0xC0) {
      hugeJpg[i + 5] = hugeJpg[i + 7] = 30000 >> 8;
      hugeJpg[i + 6] = hugeJpg[i + 8] = 30000 & 0xFF;
      break;
    }
  }
  WriteAll(Path("huge.jpg"), hugeJpg);
  WriteAll(Path("empty.png"), {});
  // A GIMP picture named .png claiming 65535 x 65535: SDL_image's GIMP
  // loader would believe it; the game's pictures are BMP, JPEG or PNG.
  WriteAll(
      Path("gimp.png"),
      {'g', 'i', 'm',  'p',  ' ', 'x', 'c',  'f',  ' ', 'f', 'i', 'l', 'e', 0,
       0,   0,   0xFF, 0xFF, 0,   0,   0xFF, 0xFF, 0,   0,   0,   0,   0,   0});
  // 22 bytes whose second chunk claims 2 GB: libpng would read its way
  // through the claim a kilobyte at a time before giving up.
  WriteAll(Path("claim.png"),
           {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 'D',  'F',  'M',
            'i',  'n', 'g', 'D', 'R',  0x00, 0x20, 0x00, 0xFF, 0x20, 0x00});
  // A PNG cut in half.
  WriteAll(Path("cut.png"), std::vector<unsigned char>(
                                png.begin(), png.begin() + png.size() / 2));
  // A folder where a picture should be, and one stray byte.
  mkdir(Path("folder.png").c_str(), 0755);
  WriteAll(Path("byte.png"), {0x89});

  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"cut.jpg", "cut short"},
      {"crc.png", "libpng error: IDAT"},
      {"huge.bmp", "30000x30000"},
      {"wide.png", "5000x5000 is larger"},
      {"huge.jpg", "30000x30000"},
      {"empty.png", "(it is empty)"},
      {"gimp.png", "not a BMP, JPEG or PNG file"},
      {"claim.png", "runs past the end"},
      {"cut.png", "cut short"},
      {"folder.png", "it is a folder, not a picture"},
      {"byte.png", "not a BMP, JPEG or PNG file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    {
      StderrCapture err;
      EXPECT_EQ(LoadImageHandle(path.c_str(), 0), -1);
      OneLine(err, path, c.reason);
    }
    int cells[4] = {7, 7, 7, 7};
    StderrCapture err;
    EXPECT_EQ(LoadImageSheet(path.c_str(), 4, 2, 2, 16, 16, cells, 0), -1);
    OneLine(err, path, c.reason);
    for (int cell : cells) EXPECT_EQ(cell, -1);
  }
  // The decoders' own output never leaks out after a caught failure.
  StderrCapture err;
  std::fprintf(stderr, "still here\n");
  EXPECT_EQ(err.Text(), "still here\n");
}

class BadSoundTest : public PlatformTest,
                     public ::testing::WithParamInterface<bool> {
 protected:
  void Customise(PlatformOptions&) override {
    UseAudioWhenHeadlessForTesting(GetParam());
  }
  void TearDown() override {
    PlatformTest::TearDown();
    UseAudioWhenHeadlessForTesting(false);
  }
};

TEST_P(BadSoundTest, ClaimsBeyondTheFileAreNotBelieved) {
  ASSERT_EQ(AudioOpenForTesting(), GetParam());
  // A few bytes claiming 3 GB of samples: a truncated file. Its samples
  // play; nothing is allocated for the rest.
  WriteAll(Path("cut.wav"), Wave(0xC2C20020u, 91));
  {
    StderrCapture err;
    const int sound = LoadSoundHandle(Path("cut.wav").c_str(), 3, -1);
    EXPECT_GT(sound, 0);
    OneLine(err, Path("cut.wav"), "cut short");
    EXPECT_EQ(PlaySoundHandle(sound, 1, 1), 0);
  }
  // A format chunk claiming 4 GB is not a sound at all.
  WriteAll(Path("fmt.wav"), Wave(8, 8, 0xFFFFFFF0u));
  // An Ogg stream named .wav: the game's sounds are WAV, and a silent run
  // could not decode anything else either.
  WriteAll(Path("ogg.wav"), {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0});
  WriteAll(Path("empty.wav"), {});
  mkdir(Path("folder.wav").c_str(), 0755);
  WriteAll(Path("random.wav"), std::vector<unsigned char>(300, 0xA7));
  // The mixer converts at most 8 channels: the same file must be refused
  // without a device too.
  std::vector<unsigned char> many = Wave(64, 64);
  many[22] = 255;
  WriteAll(Path("channels.wav"), many);
  std::vector<unsigned char> fast = Wave(64, 64);
  PutLittle32(fast, 24, 2000000000u);
  WriteAll(Path("rate.wav"), fast);
  std::vector<unsigned char> noData = Wave(0, 0);
  noData.resize(36);
  PutLittle32(noData, 4, 28);
  WriteAll(Path("nodata.wav"), noData);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"fmt.wav", "'fmt ' chunk claims"},
      {"ogg.wav", "not a WAV file"},
      {"empty.wav", "empty"},
      {"folder.wav", "it is a folder, not a WAV file"},
      {"random.wav", "does not start with RIFF"},
      {"channels.wav", "255 channels"},
      {"rate.wav", "rate of 2000000000 samples a second"},
      {"nodata.wav", "no sound data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture err;
    EXPECT_EQ(LoadSoundHandle(Path(c.name).c_str(), 3, -1), -1);
    OneLine(err, Path(c.name), c.reason);
  }
  // A whole, good file still loads after all that.
  WriteAll(Path("good.wav"), Wave(64, 64));
  StderrCapture err;
  EXPECT_GT(LoadSoundHandle(Path("good.wav").c_str(), 3, -1), 0);
  EXPECT_EQ(err.Text(), "");
}

TEST_P(BadSoundTest, MusicThatCannotPlayIsReportedOnceAPath) {
  WriteAll(Path("junk.mp3"), {'n', 'o', 'p', 'e', '!'});
  for (const char* name : {"absent.mp3", "junk.mp3"}) {
    SCOPED_TRACE(name);
    StderrCapture err;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(PlayMusicFile(Path(name).c_str(), 3), -1);
    }
    OneLine(err, Path(name), "cannot load music");
  }
  // Once more after a restart: the library forgets what it reported.
  EndGameLibrary();
  ASSERT_EQ(InitGameLibrary(), 0);
  StderrCapture err;
  EXPECT_EQ(PlayMusicFile(Path("absent.mp3").c_str(), 3), -1);
  OneLine(err, Path("absent.mp3"), "No such file");
}

INSTANTIATE_TEST_SUITE_P(SilentAndMixer, BadSoundTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Mixer" : "Silent";
                         });

}  // namespace
