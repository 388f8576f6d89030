// SPDX-License-Identifier: GPL-3.0-or-later
// Text against the real backend: byte lengths of Shift-JIS texts, face
// names, outlines and the rendered-string cache. The game's texts are
// written as their Shift-JIS bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform_fixture.h"

namespace {

const char kTitle[] = "\x53\x6F\x72\x76\x65\x6C\x69\x6E\x87\x56";  // 10 bytes
const char kSubtitle[] =
    "\x83\x5C\x81\x5B\x83\x8B\x83\x94\x83\x46\x83\x8A\x83\x93\x8E\x61";
const char kHelp[] =
    "\x8C\x88\x92\xE8\x81\x46\x5B\x53\x50\x41\x43\x45\x5D\x20\x8F\x5C\x8E\x9A"
    "\x83\x4C\x81\x5B\x81\x46\x5B\x49\x2C\x20\x4A\x2C\x20\x4B\x2C\x20\x4C\x5D"
    "\x20\x8B\xAD\x90\xA7\x8F\x49\x97\xB9\x81\x46\x5B\x46\x31\x32\x5D";
const char kEnding[] =
    "\x81\x75\x82\xA4\x82\xF1\x81\x41\x82\xB1\x82\xEA\x82\xA9\x82\xE7\x82\xCD"
    "\x93\x56\x8D\x91\x82\xC5\x8D\xEC\x82\xE8\x82\xBD\x82\xA2\x83\x51\x81\x5B"
    "\x83\x80\x82\xF0\x8D\xEC\x82\xE9\x82\xF1\x82\xBE\x81\x76";
const char kMincho[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

using TextTest = PlatformTest;

TEST_F(TextTest, ByteLengthsCountWholeShiftJisCharacters) {
  ASSERT_EQ(std::strlen(kTitle), 10u);
  ASSERT_EQ(std::strlen(kHelp), 52u);
  ASSERT_EQ(std::strlen(kEnding), 50u);
  const int full = MeasureText(kTitle, 10, 0);
  const int latin = MeasureText(kTitle, 8, 0);
  EXPECT_GT(latin, 0);
  EXPECT_GT(full, latin);
  // Nine bytes end inside the two-byte numeral: it is not split.
  EXPECT_EQ(MeasureText(kTitle, 9, 0), latin);
  EXPECT_EQ(MeasureText(kTitle, 100, 0), full);  // stops at the terminator
  EXPECT_EQ(MeasureText(kTitle, 0, 0), 0);
  EXPECT_EQ(MeasureText(kTitle, -5, 0), 0);

  // The subtitle's first character has a backslash as its trail byte.
  EXPECT_EQ(MeasureText(kSubtitle, 1, 0), 0);
  EXPECT_GT(MeasureText(kSubtitle, 2, 0), 0);
  EXPECT_EQ(MeasureText(kSubtitle, 15, 0), MeasureText(kSubtitle, 14, 0));
  EXPECT_GT(MeasureText(kSubtitle, 16, 0), MeasureText(kSubtitle, 14, 0));

  // Full-width characters of the 16 px default font are 16 px apart.
  EXPECT_EQ(MeasureText(kEnding, 50, 0), 25 * 16);
  // Width is additive over whole characters.
  EXPECT_EQ(MeasureText(kHelp, 52, 0),
            MeasureText(kHelp, 14, 0) + MeasureText(kHelp + 14, 38, 0));
}

TEST_F(TextTest, RepeatedMeasurementsKeepLengthsAndFontsApart) {
  const int big = CreateFontToHandle(kMincho, 48, 24, 3, -1, -1, 0, -1);
  const int eight = MeasureText(kTitle, 8, 0);
  const int ten = MeasureText(kTitle, 10, 0);
  const int bigTen = MeasureTextWithFont(kTitle, 10, big, 0);
  ASSERT_LT(eight, ten);
  ASSERT_GT(bigTen, ten);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(MeasureText(kTitle, 10, 0), ten);
    EXPECT_EQ(MeasureTextWithFont(kTitle, 10, big, 0), bigTen);
    EXPECT_EQ(MeasureText(kTitle, 8, 0), eight);
    for (int i = 0; i < 300; ++i) {  // more texts than are remembered
      char text[16];
      std::snprintf(text, sizeof text, "%d", i);
      MeasureText(text, 16, 0);
    }
  }
  // A changed default font type is measured afresh.
  SetDefaultFontType(1);
  EXPECT_EQ(MeasureText(kTitle, 10, 0), ten);  // outline not counted
  SetDefaultFontType(0);
}

TEST_F(TextTest, WindowsFaceNamesFindJapaneseFonts) {
  StderrCapture err;
  const int small = CreateFontToHandle(kMincho, 24, 12, 3, -1, -1, 0, -1);
  const int big = CreateFontToHandle(kMincho, 48, 24, 3, -1, -1, 0, -1);
  const int gothic = CreateFontToHandle(kGothic, 24, 6, 2, -1, -1, 0, -1);
  const int other = CreateFontToHandle("No Such Face", 24, 6, 0, -1, -1, 0, -1);
  EXPECT_EQ(err.Text(), "");  // the IPA fonts are installed here
  for (int f : {small, big, gothic, other}) EXPECT_GT(f, 0);
  // Thickness 12 and 24 are bold, a little wider than the em.
  EXPECT_GE(MeasureTextWithFont(kEnding, 50, small, 0), 25 * 24);
  EXPECT_EQ(MeasureTextWithFont(kEnding, 50, big, 0),
            2 * MeasureTextWithFont(kEnding, 50, small, 0));
  EXPECT_EQ(MeasureTextWithFont(kEnding, 50, other, 0), 25 * 24);
  EXPECT_EQ(MeasureTextWithFont(kEnding, 50, -1, 0), -1);
  EXPECT_EQ(MeasureTextWithFont(kEnding, 50, 999, 0), -1);
  EXPECT_EQ(DrawTextWithFont(0, 0, kEnding, 0, -1, 0, 0), -1);
}

// Bounding box of the pixels of one colour; empty if there are none.
SDL_Rect Inked(Uint32 (*pixel)(int, int), Uint32 colour, int w, int h) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (pixel(x, y) == colour) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(TextTest, OutlinedTextIsRimmedInTheEdgeColourAroundTheBody) {
  const int font = CreateFontToHandle(kMincho, 24, 12, 1, -1, 2, 0, -1);
  ASSERT_GT(font, 0);
  ASSERT_EQ(DrawTextWithFont(10, 10, "W", MakeColor(255, 255, 255), font,
                             MakeColor(255, 0, 0), 0),
            0);
  const SDL_Rect body = Inked(&PlatformTest::Pixel, 0xFFFFFF, 60, 50);
  const SDL_Rect rim = Inked(&PlatformTest::Pixel, 0xFF0000, 60, 50);
  ASSERT_GT(body.w, 0);
  ASSERT_GT(rim.w, 0);
  EXPECT_GE(body.x, 10);
  EXPECT_LT(rim.x, body.x);
  EXPECT_GT(rim.x + rim.w, body.x + body.w);

  // Without the outlined type the edge colour is not drawn.
  ClearDrawTarget();
  const int plain = CreateFontToHandle(kMincho, 24, 12, 0, -1, 2, 0, -1);
  DrawTextWithFont(10, 10, "W", MakeColor(255, 255, 255), plain,
                   MakeColor(255, 0, 0), 0);
  EXPECT_EQ(Inked(&PlatformTest::Pixel, 0xFF0000, 60, 50).w, 0);
}

TEST_F(TextTest, AnUnchangedFrameRendersNoTextAgain) {
  const int font = CreateFontToHandle(kMincho, 24, 12, 3, -1, -1, 0, -1);
  auto frame = [&](int colour) {
    ClearDrawTarget();
    DrawText(0, 0, kTitle, MakeColor(255, 255, 255), 0);
    DrawTextWithFont(0, 100, kHelp, colour, font, 0, 0);
    DrawTextFormat(0, 200, MakeColor(255, 255, 255), "FPS:%.1f", 59.9);
    PresentFrame();
  };
  const std::uint64_t start = TextRenderCount();
  frame(MakeColor(255, 255, 55));
  EXPECT_EQ(TextRenderCount() - start, 3u);
  frame(MakeColor(255, 255, 55));
  frame(MakeColor(255, 255, 55));
  EXPECT_EQ(TextRenderCount() - start, 3u);
  frame(MakeColor(55, 255, 55));  // one text changed colour
  EXPECT_EQ(TextRenderCount() - start, 4u);

  // Many different texts evict the oldest; the cache keeps working.
  for (int i = 0; i < 600; ++i) DrawTextFormat(0, 0, 0xFFFFFF, "%d", i);
  const std::uint64_t before = TextRenderCount();
  DrawTextFormat(0, 0, 0xFFFFFF, "%d", 599);
  EXPECT_EQ(TextRenderCount(), before);
  DrawTextFormat(0, 0, 0xFFFFFF, "%d", 0);
  EXPECT_EQ(TextRenderCount(), before + 1);
}

TEST_F(TextTest, DefaultFontTypeOutlinesTheDefaultFont) {
  DrawText(10, 10, "W", MakeColor(255, 255, 255), MakeColor(255, 0, 0));
  EXPECT_EQ(Inked(&PlatformTest::Pixel, 0xFF0000, 40, 40).w, 0);
  ClearDrawTarget();
  SetDefaultFontType(1);
  DrawText(10, 10, "W", MakeColor(255, 255, 255), MakeColor(255, 0, 0));
  EXPECT_GT(Inked(&PlatformTest::Pixel, 0xFF0000, 40, 40).w, 0);
  SetDefaultFontType(0);
}

// Key labels of other keyboard layouts: letters Shift-JIS has no code for.
TEST_F(TextTest, OneCharacterDrawsWhatShiftJisCannotSpell) {
  const int font = CreateFontToHandle(kGothic, 24, 7, 2, -1, -1, 0, -1);
  ASSERT_GT(font, 0);
  const int white = MakeColor(255, 255, 255);
  auto inked = [&](char32_t c) {
    ClearDrawTarget();
    EXPECT_EQ(DrawCharacterWithFont(10, 10, c, white, font, 0), 0);
    return Inked(&PlatformTest::Pixel, 0xFFFFFF, 60, 60);
  };
  const SDL_Rect e = inked(U'e');
  const SDL_Rect acute = inked(U'\u00e9');
  ASSERT_GT(e.w, 0);
  ASSERT_GT(acute.w, 0);
  EXPECT_LT(acute.y, e.y);  // the accent stands above the letter
  EXPECT_EQ(acute.y + acute.h, e.y + e.h);
  for (char32_t c : {U'\u00df', U'\u00dc', U'\u00c7', U'\u00f9'}) {
    EXPECT_GT(inked(c).w, 0) << static_cast<unsigned>(c);
    EXPECT_GT(MeasureCharacterWithFont(c, font), 0);
  }
  EXPECT_EQ(MeasureCharacterWithFont(U'e', font),
            MeasureTextWithFont("e", 1, font, 0));
  // Drawn again, it comes from the cache.
  const std::uint64_t renders = TextRenderCount();
  inked(U'\u00e9');
  EXPECT_EQ(TextRenderCount(), renders);
  // Nothing drawable, or no font: refused.
  EXPECT_EQ(DrawCharacterWithFont(0, 0, 0, white, font, 0), -1);
  EXPECT_EQ(DrawCharacterWithFont(0, 0, 0xD800, white, font, 0), -1);
  EXPECT_EQ(DrawCharacterWithFont(0, 0, U'e', white, 0, 0), -1);
  EXPECT_EQ(MeasureCharacterWithFont(U'e', 99), -1);
}

TEST_F(TextTest, BrokenShiftJisAndEmptyTextsAreHarmless) {
  EXPECT_EQ(DrawText(0, 0, "", 0xFFFFFF, 0), 0);
  EXPECT_EQ(DrawText(0, 0, "\xFF\xFF\x81", 0xFFFFFF, 0), 0);
  EXPECT_GE(MeasureText("\xA0\xFD\xFE", 3, 0), 0);
  std::string longText(3000, 'x');
  EXPECT_EQ(DrawText(0, 0, longText.c_str(), 0xFFFFFF, 0), 0);
  EXPECT_EQ(DrawText(0, 0, nullptr, 0xFFFFFF, 0), -1);
}

}  // namespace
