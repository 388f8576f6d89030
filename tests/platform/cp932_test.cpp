// SPDX-License-Identifier: GPL-3.0-or-later
// Shift-JIS decoding by the game's own table. Before the table the native
// game decoded with glibc's iconv, so every code must still decode to what
// glibc gives (that keeps native frames unchanged), and broken bytes must
// come out as they did.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/sdl/cp932_table.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using sorvelin_sdl::Cp932ToUtf8;

// The UTF-8 of one complete code by glibc, or "" when glibc refuses it.
std::string GlibcDecode(iconv_t cd, const unsigned char* code, std::size_t n) {
  char out[16];
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(code));
  std::size_t inLeft = n;
  char* to = out;
  std::size_t toLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0) {
    return "";
  }
  return std::string(out, to);
}

std::string TableDecode(const unsigned char* code, std::size_t n,
                        std::size_t outSize = 64) {
  char out[64];
  Cp932ToUtf8(reinterpret_cast<const char*>(code), n, out, outSize);
  return out;
}

TEST(Cp932Test, EveryCodeDecodesAsGlibcDoes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int mapped = 0;
  for (int lead = 1; lead < 256; ++lead) {
    const unsigned char one[] = {static_cast<unsigned char>(lead)};
    const std::string single = GlibcDecode(cd, one, 1);
    if (!single.empty()) {
      EXPECT_EQ(TableDecode(one, 1), single) << std::hex << lead;
      continue;
    }
    for (int trail = 0; trail < 256; ++trail) {
      const unsigned char two[] = {static_cast<unsigned char>(lead),
                                   static_cast<unsigned char>(trail)};
      const std::string glibc = GlibcDecode(cd, two, 2);
      if (glibc.empty()) {
        // Refused pairs show the lead byte as '?' and read the trail afresh.
        const std::string after = TableDecode(two + 1, 1);
        EXPECT_EQ(TableDecode(two, 2), "?" + after)
            << std::hex << lead << ' ' << trail;
      } else {
        EXPECT_EQ(TableDecode(two, 2), glibc)
            << std::hex << lead << ' ' << trail;
        ++mapped;
      }
    }
  }
  iconv_close(cd);
  // Python's codec and glibc both know the NEC and IBM extras.
  EXPECT_GT(mapped, 7000);
}

TEST(Cp932Test, CodesThatDifferAcrossShiftJisVariants) {
  struct Case {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"\x87\x56", "\xE2\x85\xA2"},  // the title's numeral III
      {"\x81\x60", "\xEF\xBD\x9E"},  // wave dash as Windows has it
      {"\x5C\x7E", "\\~"},           // ASCII, not yen and overline
      {"\xB1", "\xEF\xBD\xB1"},      // half-width katakana
      {"\x8E\x61", "\xE6\x96\xAC"},  // the title's kanji
      {"\xFA\x40", "\xE2\x85\xB0"},  // IBM extension
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TableDecode(reinterpret_cast<const unsigned char*>(c.bytes),
                          std::strlen(c.bytes)),
              c.utf8)
        << c.bytes;
  }
}

TEST(Cp932Test, BrokenTextsAndSmallBuffers) {
  struct Case {
    std::string bytes;
    std::size_t outSize;
    const char* utf8;
    bool converted;
  } cases[] = {
      {"", 64, "", false},
      {"A\x81", 64, "A?", true},          // lead byte cut off at the end
      {"\x81 ", 64, "? ", true},          // lead byte with a bad trail
      {"\xFF\xA0\x80", 64, "???", true},  // bytes with no character
      {"ab\x82\xA0", 4, "ab", true},      // a character that does not fit
      {"ab\x82\xA0", 6, "ab\xE3\x81\x82", true},
      {"\x82\xA0", 3, "", false},  // room for nothing whole
      {"abc", 1, "", false},
  };
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(Cp932ToUtf8(c.bytes.data(), c.bytes.size(), out, c.outSize),
              c.converted)
        << c.bytes;
    EXPECT_STREQ(out, c.utf8) << c.bytes;
  }
  char none[1] = {'X'};
  EXPECT_FALSE(Cp932ToUtf8("abc", 3, none, 0));
  EXPECT_EQ(none[0], 'X');
}

}  // namespace
