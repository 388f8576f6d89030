// SPDX-License-Identifier: GPL-3.0-or-later
// Every text in both languages, measured by the real backend with the
// game's own fonts: none missing, none wider than the place it is drawn in,
// none longer than the buffer the platform converts it into.
#include <cstring>
#include <string>

#include "assets/assets.h"
#include "core/texts.h"
#include "platform_fixture.h"

namespace {

// Where a text goes on screen (its font and the width it has) or, for what
// the platform shows itself, how many bytes its UTF-8 form may take.
enum Face { DEFAULT_FONT, SMALL_FONT, BIG_FONT, NOT_DRAWN };

struct Space {
  int Id;
  Face Font;
  int Width;      // pixels, when drawn
  int Utf8Bytes;  // buffer of the platform's own boxes; 0 when drawn
  bool Name;      // the game's name and face: the same in both languages
};

constexpr Space kSpaces[] = {
    {TEXT_WINDOW_TITLE, NOT_DRAWN, 0, 511, true},
    {TEXT_ASK_FULLSCREEN, NOT_DRAWN, 0, 1023, false},
    {TEXT_ASK_FULLSCREEN_CAPTION, NOT_DRAWN, 0, 255, false},
    {TEXT_ANSWER_YES, NOT_DRAWN, 0, 63, false},
    {TEXT_ANSWER_NO, NOT_DRAWN, 0, 63, false},
    {TEXT_ALREADY_RUNNING, NOT_DRAWN, 0, 511, false},
    {TEXT_ALREADY_RUNNING_CAPTION, NOT_DRAWN, 0, 255, false},
    {TEXT_FONT_FACE, NOT_DRAWN, 0, 255, true},
    {TEXT_TITLE, SMALL_FONT, 640, 0, true},
    {TEXT_SUBTITLE, BIG_FONT, 640, 0, true},
    {TEXT_TITLE_CONTROLS, DEFAULT_FONT, 640, 0, false},
    {TEXT_TITLE_CREDIT, DEFAULT_FONT, 640, 0, false},
    {TEXT_HELP_RING, DEFAULT_FONT, 640, 0, false},
    {TEXT_HELP_ALL_LETTERS, DEFAULT_FONT, 640, 0, false},
    {TEXT_HELP_EXIT, DEFAULT_FONT, 640, 0, false},
    // From x 0, beside nothing; the keyboard picture sits above them.
    {TEXT_STAGE_CONTROLS, DEFAULT_FONT, 640, 0, false},
    {TEXT_STAGE_LEAVE, DEFAULT_FONT, 640, 0, false},
    // Top left in the big font, with "999" in it; the boss's gauge starts
    // at the middle of the screen.
    {TEXT_KILLS_FORMAT, BIG_FONT, 320, 0, false},
    {TEXT_STAGE_CLEAR, BIG_FONT, 640, 0, false},
    {TEXT_GAME_OVER, BIG_FONT, 640, 0, false},
    {TEXT_ENDING_FALLEN, DEFAULT_FONT, 640, 0, false},
    {TEXT_ENDING_NO_LONGER_POPULAR, DEFAULT_FONT, 640, 0, false},
    {TEXT_ENDING_HEAVEN_GAMES, DEFAULT_FONT, 640, 0, false},
    {TEXT_ENDING_SUNRISE, DEFAULT_FONT, 640, 0, false},
    {TEXT_ENDING_END, DEFAULT_FONT, 640, 0, false},
    // The results panel: a box from x 232 to 634; labels 80 wide before
    // their entries, three entries 104 apart, the record mark at +220.
    {TEXT_RESULTS_SUMMARY_FORMAT, DEFAULT_FONT, 402, 0, false},
    {TEXT_RESULTS_BEST_FORMAT, DEFAULT_FONT, 220, 0, false},
    {TEXT_RESULTS_NEW_BEST, DEFAULT_FONT, 182, 0, false},
    {TEXT_RESULTS_SLOWEST, DEFAULT_FONT, 80, 0, false},
    {TEXT_RESULTS_MISSED, DEFAULT_FONT, 80, 0, false},
    {TEXT_RESULTS_NONE, DEFAULT_FONT, 322, 0, false},
    {TEXT_RESULTS_SECONDS_FORMAT, DEFAULT_FONT, 104, 0, false},
    {TEXT_RESULTS_MISS_FORMAT, DEFAULT_FONT, 104, 0, false},
    {TEXT_RESULTS_CONTINUE, DEFAULT_FONT, 402, 0, false},
    // The records screen: stage figures from x 16 up to the charts at 352,
    // the charts' legend from there to the edge, the hint at the title's
    // bottom right from x 544.
    {TEXT_RECORDS_HEADING, SMALL_FONT, 640, 0, false},
    {TEXT_RECORDS_EMPTY, DEFAULT_FONT, 640, 0, false},
    {TEXT_RECORDS_HOW, DEFAULT_FONT, 640, 0, false},
    {TEXT_RECORDS_CHART_LEGEND, DEFAULT_FONT, 256, 0, false},
    {TEXT_RECORDS_STAGE_FORMAT, DEFAULT_FONT, 336, 0, false},
    {TEXT_RECORDS_NO_ATTEMPTS, DEFAULT_FONT, 336, 0, false},
    {TEXT_RECORDS_KPM_FORMAT, DEFAULT_FONT, 336, 0, false},
    {TEXT_RECORDS_ACCURACY_FORMAT, DEFAULT_FONT, 336, 0, false},
    {TEXT_RECORDS_HEATMAP, DEFAULT_FONT, 624, 0, false},
    {TEXT_RECORDS_CLOSE, DEFAULT_FONT, 640, 0, false},
    // The panel's lines for pairs, hands and consistency, as the others.
    {TEXT_RESULTS_CONSISTENCY_FORMAT, DEFAULT_FONT, 402, 0, false},
    {TEXT_RESULTS_PAIRS, DEFAULT_FONT, 80, 0, false},
    {TEXT_RESULTS_PAIR_FORMAT, DEFAULT_FONT, 104, 0, false},
    {TEXT_RESULTS_HANDS_FORMAT, DEFAULT_FONT, 402, 0, false},
    // The records' second page: fingers, hands and each stage's
    // consistency left of the pairs at x 372, a hand's name 64 wide before
    // its figures.
    {TEXT_RECORDS_CONSISTENCY_FORMAT, DEFAULT_FONT, 356, 0, false},
    {TEXT_RECORDS_PAIRS, DEFAULT_FONT, 268, 0, false},
    {TEXT_RECORDS_HANDS, DEFAULT_FONT, 356, 0, false},
    {TEXT_RECORDS_LEFT_HAND, DEFAULT_FONT, 64, 0, false},
    {TEXT_RECORDS_RIGHT_HAND, DEFAULT_FONT, 64, 0, false},
    {TEXT_RECORDS_NEXT_PAGE, DEFAULT_FONT, 640, 0, false},
    {TEXT_TITLE_RECORDS_HINT, DEFAULT_FONT, 96, 0, false},
    // The pause's box, 360 wide in the middle; the help screen's labels and
    // key lines from x 12 to the right edge, the boss's in the top right.
    {TEXT_PAUSED, SMALL_FONT, 340, 0, false},
    {TEXT_PAUSE_GO_ON, DEFAULT_FONT, 340, 0, false},
    {TEXT_HELP_HEADING, SMALL_FONT, 640, 0, false},
    {TEXT_HELP_LIFE, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_GAUGE, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_GAUGE_SPECIAL, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_LETTER, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_BOSS_LIFE, DEFAULT_FONT, 300, 0, false},
    {TEXT_HELP_TITLE_KEYS, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_PLAY_KEYS, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_SOUND_KEYS, DEFAULT_FONT, 616, 0, false},
    {TEXT_HELP_CLOSE, DEFAULT_FONT, 300, 0, false},
    // The drill: its hint at the title's bottom left from x 8, short of the
    // credit line; its mark at the top right; its panel in a box left of the
    // results panel, 196 wide; its records line across the screen.
    {TEXT_TITLE_DRILL_HINT, DEFAULT_FONT, 240, 0, false},
    {TEXT_DRILL_MARK, DEFAULT_FONT, 96, 0, false},
    {TEXT_DRILL_FOCUS_FORMAT, DEFAULT_FONT, 196, 0, false},
    {TEXT_DRILL_MASTERED_FORMAT, DEFAULT_FONT, 196, 0, false},
    {TEXT_DRILL_LEFT_FORMAT, DEFAULT_FONT, 196, 0, false},
    {TEXT_DRILL_NONE, DEFAULT_FONT, 322, 0, false},
    {TEXT_DRILL_RECORDS_FORMAT, DEFAULT_FONT, 624, 0, false},
};

// A format as wide as it gets: each value at its widest (a letter is one
// of the game's, W the widest).
std::string WidestFilled(const char* format) {
  static const struct {
    const char* directive;
    const char* value;
  } kWidest[] = {{"%03d", "999"},  {"%02d", "99"}, {"%.1f", "999.9"},
                 {"%.2f", "9.99"}, {"%d", "999"},  {"%s", "W"},
                 {"%%", "%"}};
  std::string shown;
  for (const char* p = format; *p;) {
    bool replaced = false;
    for (const auto& w : kWidest) {
      const std::size_t n = std::strlen(w.directive);
      if (std::strncmp(p, w.directive, n) == 0) {
        shown += w.value;
        p += n;
        replaced = true;
        break;
      }
    }
    if (!replaced) shown += *p++;
  }
  return shown;
}

int CountOf(const char* text, char c) {
  int n = 0;
  for (; *text; ++text) n += *text == c;
  return n;
}

bool HasJapanese(const TextBytes& text) {
  for (int i = 0; i < text.Length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text.Bytes[i]);
    // The game's name keeps its Roman numeral (0x87 0x56) in English.
    if (c == 0x87 && i + 1 < text.Length && text.Bytes[i + 1] == 0x56) {
      ++i;
      continue;
    }
    if (c >= 0x81) return true;  // any other Shift-JIS character
  }
  return false;
}

using TextsCatalogueTest = PlatformTest;

TEST_F(TextsCatalogueTest, EveryTextHasBothLanguagesAndFitsItsPlace) {
  CreateFonts();
  SetDefaultFontType(1);  // as the title sets it before drawing any text
  bool listed[TEXT_COUNT] = {};
  for (const Space& space : kSpaces) {
    listed[space.Id] = true;
    for (TextLanguage language : {LANGUAGE_JAPANESE, LANGUAGE_ENGLISH}) {
      const TextBytes& text = TextIn(language, space.Id);
      SCOPED_TRACE(testing::Message() << "text " << space.Id << " in "
                                      << (language ? "English" : "Japanese")
                                      << ": " << text.Bytes);
      ASSERT_GT(text.Length, 0);
      EXPECT_EQ(static_cast<int>(std::strlen(text.Bytes)), text.Length);
      if (space.Font == NOT_DRAWN) {
        char utf8[1024];
        ASSERT_TRUE(
            TestingCp932ToUtf8(text.Bytes, text.Length, utf8, sizeof utf8));
        EXPECT_LE(static_cast<int>(std::strlen(utf8)), space.Utf8Bytes);
        continue;
      }
      const int font = space.Font == SMALL_FONT ? SmallFont
                       : space.Font == BIG_FONT ? BigFont
                                                : -1;
      const std::string shown = WidestFilled(text.Bytes);
      const int length = static_cast<int>(shown.size());
      const int width =
          font < 0 ? MeasureText(shown.c_str(), length, 0)
                   : MeasureTextWithFont(shown.c_str(), length, font, 0);
      EXPECT_GT(width, 0);
      EXPECT_LE(width, space.Width);
    }
    const TextBytes& japanese = TextIn(LANGUAGE_JAPANESE, space.Id);
    const TextBytes& english = TextIn(LANGUAGE_ENGLISH, space.Id);
    // A format takes the same values in either language.
    EXPECT_EQ(CountOf(japanese.Bytes, '%'), CountOf(english.Bytes, '%'))
        << english.Bytes;
    if (space.Name) {
      EXPECT_STREQ(japanese.Bytes, english.Bytes);
    } else {
      EXPECT_FALSE(HasJapanese(english)) << english.Bytes;
    }
  }
  for (int id = 0; id < TEXT_COUNT; ++id) {
    EXPECT_TRUE(listed[id]) << "text " << id << " has no place in this table";
  }
}

TEST_F(TextsCatalogueTest, TheChosenLanguageIsWhatTheGameReads) {
  for (TextLanguage language : {LANGUAGE_ENGLISH, LANGUAGE_JAPANESE}) {
    SetTextLanguage(language);
    for (int id = 0; id < TEXT_COUNT; ++id) {
      EXPECT_EQ(GameText(id), TextIn(language, id).Bytes);
      EXPECT_EQ(GameTextLength(id), TextIn(language, id).Length);
    }
  }
  EXPECT_STREQ(GameText(TEXT_COUNT), "");
  EXPECT_EQ(GameTextLength(-1), 0);
}

}  // namespace
