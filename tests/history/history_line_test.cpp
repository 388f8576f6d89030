// SPDX-License-Identifier: GPL-3.0-or-later
// One history line: what is written, and which lines are read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "history/history.h"

namespace {

// A small attempt whose figures agree with each other: the misses per finger, 2 and 1, match the
// two confused pairs, and the FingerReach entries add up to the 3 correct hits.
TypingCounts SmallAttempt() {
  TypingCounts counts{};
  counts.LiveFrames = 120;
  counts.Correct[0] = 3;  // Q
  counts.ReactionFrames[0] = 45;
  counts.Confused[0][1] = 2;    // W for Q
  counts.Confused[25][24] = 1;  // B for N
  counts.ReachFrames[0] = 30;
  counts.PairFrames[0][0] = 40;  // Q then Q, twice
  counts.PairCount[0][0] = 2;
  counts.GapCount = 2;
  counts.GapFrames = 40;
  // The sum of the squared gaps: two gaps of 20 frames give 20 + 20 = 40 above and 400 + 400 = 800
  // here.
  counts.GapSquares = 800;
  counts.FingerCorrect[0] = 3;  // the left little finger types Q
  counts.FingerMissed[0] = 2;
  counts.FingerMissed[4] = 1;
  counts.FingerReach[0][8] = 2;
  counts.FingerReach[0][14] = 1;
  // Says that the reach figures were recorded, so that zeros in them can be told from a line too
  // old to have them.
  counts.HasReach = 1;
  return counts;
}

// Formats an attempt with fixed stage, kills, hp, layout and time, so that only the counts and the
// outcome vary. The result ends in a newline; a failed formatting gives an empty string. The pace
// comes from the global SpeedPercent and not from an argument.
std::string Line(const TypingCounts& counts, int outcome = ATTEMPT_CLEAR) {
  char buffer[HISTORY_LINE_MAX];
  const FinishedAttempt attempt{0, outcome, 57, 800, &counts};
  // 2026-12-18 18:40:00 UTC
  const int n =
      FormatHistoryLine(attempt, "us", 1797619200, buffer, sizeof buffer);
  return n < 0 ? "" : std::string(buffer, n);
}

// The parser takes a range without the line's newline, so callers cut off the last character
// first.
bool Parse(const std::string& line, HistoryEntry& entry) {
  return ParseHistoryLine(line.data(), line.data() + line.size(), entry);
}

}  // namespace

TEST(HistoryLine, WritesOneObjectWithOnlyThePairsThatHappened) {
  // Pins the exact bytes. The stage is written counting from 1, though the attempt holds 0. Counts
  // per letter and per finger are written in full, while the tables of pairs list only non-zero
  // cells, as [row, column, values].
  EXPECT_EQ(Line(SmallAttempt()),
            "{\"v\":1,\"time\":\"2026-12-18T18:40:00Z\",\"stage\":1,"
            "\"outcome\":\"clear\",\"layout\":\"us\",\"kills\":57,\"hp\":800,"
            "\"live_frames\":120,"
            "\"correct\":[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
            "\"reaction_frames\":[45,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
            "0,0,0,0],\"confused\":[[0,1,2],[25,24,1]],"
            "\"reach_frames\":[30,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
            "0,0,0],\"pairs\":[[0,0,40,2]],\"gaps\":[2,40,800],"
            "\"finger_correct\":[3,0,0,0,0,0,0,0],"
            "\"finger_missed\":[2,0,0,0,1,0,0,0],"
            "\"finger_reach\":[[0,8,2],[0,14,1]]}\n");
}

TEST(HistoryLine, OldLinesReadWithTheirFingersWorkedOut) {
  // A line as the game wrote it before the time in reach, pairs and
  // fingers were kept: Q (left little finger) 3 hits, 2 misses; N (right
  // index) one miss.
  const std::string old =
      "{\"v\":1,\"time\":\"2026-12-01T19:00:00Z\",\"stage\":1,"
      "\"outcome\":\"clear\",\"layout\":\"us\",\"kills\":57,\"hp\":800,"
      "\"live_frames\":120,"
      "\"correct\":[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
      "\"reaction_frames\":[45,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
      "0,0,0,0],\"confused\":[[0,1,2],[25,24,1]]}";
  HistoryEntry entry;
  ASSERT_TRUE(Parse(old, entry));
  // Missing reach figures are marked as absent and do not make the line damaged.
  EXPECT_EQ(entry.Counts.HasReach, 0);
  EXPECT_EQ(entry.Counts.FingerCorrect[0], 3);
  EXPECT_EQ(entry.Counts.FingerMissed[0], 2);
  // The finger figures are rebuilt from the letters: [0,1,2] puts 2 misses on Q's finger and
  // [25,24,1] puts one on the finger of key code 0x31.
  EXPECT_EQ(entry.Counts.FingerMissed[FingerOfCode(0x31)], 1);
  // Gaps and reaches cannot be derived from the letter counts, so they stay at zero.
  EXPECT_EQ(entry.Counts.GapCount, 0);
  for (int f = 0; f < FINGER_COUNT; ++f) {
    for (int n : entry.Counts.FingerReach[f]) EXPECT_EQ(n, 0);
  }
}

TEST(HistoryLine, ReadsBackWhatItWrote) {
  TypingCounts full{};
  full.LiveFrames = 1000000;
  for (int t = 0; t < LETTER_COUNT; ++t) {
    full.Correct[t] = 1000000;
    full.ReactionFrames[t] = 1000000;
    for (int k = 0; k < LETTER_COUNT; ++k) {
      // Confusing a letter with itself is not valid and is left out, but typing the same letter
      // twice is a real pair, so the pair tables below are filled on the diagonal too.
      if (k != t) full.Confused[t][k] = 1000000;
      full.PairFrames[t][k] = 1000000;
      full.PairCount[t][k] = 1000000;
    }
    full.ReachFrames[t] = 1000000;
  }
  full.GapCount = 1000000;
  full.GapFrames = 1000000;
  // 10^12 needs the long long: the product would overflow a 32-bit int.
  full.GapSquares = 1000000LL * 1000000;
  for (int f = 0; f < FINGER_COUNT; ++f) {
    full.FingerCorrect[f] = 1000000;
    full.FingerMissed[f] = 1000000;
    for (int& n : full.FingerReach[f]) n = 1000000;
  }
  full.HasReach = 1;
  TypingCounts none{};
  // Lines written now carry the reach fields, so even an empty attempt reads back with HasReach
  // set; without this the byte comparison below would fail.
  none.HasReach = 1;
  const struct {
    const char* name;
    TypingCounts counts;
    int outcome;
  } cases[] = {
      {"nothing typed", none, ATTEMPT_GAME_OVER},
      {"a few presses", SmallAttempt(), ATTEMPT_CLEAR},
      {"every count at its largest", full, ATTEMPT_CLEAR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = Line(c.counts, c.outcome);
    // Formatting fails if the buffer is too small, so the case with the largest counts also shows
    // that HISTORY_LINE_MAX is long enough.
    ASSERT_FALSE(line.empty());
    HistoryEntry entry;
    ASSERT_TRUE(Parse(line.substr(0, line.size() - 1), entry));
    EXPECT_EQ(entry.Version, 1);
    EXPECT_STREQ(entry.Time, "2026-12-18T18:40:00Z");
    EXPECT_EQ(entry.Stage, 0);
    EXPECT_EQ(entry.Outcome, c.outcome);
    EXPECT_STREQ(entry.Layout, "us");
    EXPECT_EQ(entry.Kills, 57);
    EXPECT_EQ(entry.Hp, 800);
    // Comparing the whole structure covers every count at once, including ones added later, and
    // needs the parser to clear what a line does not mention.
    EXPECT_EQ(std::memcmp(&entry.Counts, &c.counts, sizeof c.counts), 0);
  }
}

TEST(HistoryLine, ALayoutNameCannotBreakTheLine) {
  const TypingCounts counts = SmallAttempt();
  char buffer[HISTORY_LINE_MAX];
  const FinishedAttempt attempt{1, ATTEMPT_CLEAR, 1, 1, &counts};
  const int n =
      FormatHistoryLine(attempt, "de\",\"v\":9", 0, buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  HistoryEntry entry;
  ASSERT_TRUE(ParseHistoryLine(buffer, buffer + n - 1, entry));
  EXPECT_EQ(entry.Version, 1);
  // Each character that is not a letter or a digit here became one underscore: three for the
  // quote, comma and quote, two for the quote and colon.
  EXPECT_STREQ(entry.Layout, "de___v__9");
}

TEST(HistoryLine, DamagedLinesAreRefused) {
  const std::string good = Line(SmallAttempt());
  const std::string body = good.substr(0, good.size() - 1);
  std::string deep = "{\"v\":1,\"x\":";
  // Ten thousand open brackets: a parser that went one call deeper for each could run out of
  // stack, so the depth has to be limited.
  for (int i = 0; i < 10000; ++i) deep += '[';
  // Most cases change one spot of a copy of the valid line, so the refusal can come only from that
  // change. Turning [3,0, into [3, leaves 25 counts instead of 26, and 3000000000 does not fit in
  // a signed 32-bit int. The case without pairs cuts from the confused field up to the closing
  // brace, which leaves valid JSON that only version 1's own rules refuse.
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"torn in the middle", body.substr(0, body.size() / 2)},
      {"torn before the closing brace", body.substr(0, body.size() - 1)},
      {"plain garbage", "hello, world"},
      {"not an object", "[1,2,3]"},
      {"two objects", body + body},
      {"no version", "{\"stage\":1,\"live_frames\":1,\"correct\":[]}"},
      {"stage out of range",
       std::string(body).replace(body.find("\"stage\":1"), 9, "\"stage\":5")},
      {"a negative count",
       std::string(body).replace(body.find("[3,0"), 4, "[-3,0")},
      {"a count no play makes",
       std::string(body).replace(body.find("[3,0"), 4, "[3000000000,0")},
      {"too few counts",
       std::string(body).replace(body.find("[3,0,"), 5, "[3,")},
      {"a pair of one letter with itself",
       std::string(body).replace(body.find("[0,1,2]"), 7, "[4,4,2]")},
      {"a pair past the table",
       std::string(body).replace(body.find("[0,1,2]"), 7, "[26,1,2]")},
      {"version 1 without its pairs",
       std::string(body).replace(body.find(",\"confused\""),
                                 body.size() - 1 - body.find(",\"confused\""),
                                 "")},
      {"nesting with no end", deep},
      {"a control byte in a string",
       std::string(body).replace(body.find("us"), 2, "u\x01")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryEntry entry;
    EXPECT_FALSE(Parse(c.line, entry));
  }
}

TEST(HistoryLine, ANewerVersionIsReadForWhatItShares) {
  const std::string line =
      "{\"v\":3,\"stage\":2,\"outcome\":\"retired\",\"live_frames\":600,"
      "\"typing_speed\":{\"unit\":\"cpm\",\"samples\":[1.5,2e3,null,true]},"
      "\"note\":\"a \\\"quoted\\\" word\","
      "\"correct\":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,"
      "23,24,25,26,27,28],\"layout\":\"dvorak\"}";
  HistoryEntry entry;
  // A higher version may lack fields that version 1 must have, here the confused pairs, and may
  // bring unknown ones, which are skipped whatever their type or nesting.
  ASSERT_TRUE(Parse(line, entry));
  EXPECT_EQ(entry.Version, 3);
  EXPECT_EQ(entry.Stage, 1);
  // An outcome this reader does not know is read as ATTEMPT_LEFT and does not refuse the line.
  EXPECT_EQ(entry.Outcome, ATTEMPT_LEFT);
  EXPECT_EQ(entry.Counts.LiveFrames, 600);
  // The line has 28 counts; the first 26 are taken and the extra ones ignored.
  EXPECT_EQ(entry.Counts.Correct[25], 26);
  EXPECT_STREQ(entry.Layout, "dvorak");
}

// Each outcome reads back as written, and the file's names are the ones
// --stats-csv shows; an outcome no one of them names is "other" there.
TEST(HistoryLine, OutcomesReadBackUnderTheirNames) {
  const struct {
    int outcome;
    const char* name;
  } cases[] = {{ATTEMPT_CLEAR, "clear"}, {ATTEMPT_GAME_OVER, "game over"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(OutcomeName(c.outcome), c.name);
    const std::string line = Line(SmallAttempt(), c.outcome);
    // The name is looked for in the raw line as well, because a reader and writer that shared the
    // same wrong name would still agree with each other.
    EXPECT_NE(line.find(std::string("\"outcome\":\"") + c.name + "\""),
              std::string::npos)
        << line;
    HistoryEntry entry;
    ASSERT_TRUE(Parse(line.substr(0, line.size() - 1), entry));
    EXPECT_EQ(entry.Outcome, c.outcome);
  }
  EXPECT_STREQ(OutcomeName(ATTEMPT_LEFT), "other");
}

// A slower attempt names its pace; a full-speed one is written as it always
// was, and reads back as full speed.
TEST(HistoryLine, ASlowerAttemptNamesItsSpeed) {
  const struct {
    int percent;
    bool named;
  } cases[] = {{100, false}, {75, true}, {50, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    // FormatHistoryLine reads this global, so it is set just around the call and put back before
    // any check can end the test early.
    SpeedPercent = c.percent;
    const std::string line = Line(SmallAttempt());
    SpeedPercent = 100;
    EXPECT_EQ(line.find("\"speed\":") != std::string::npos, c.named) << line;
    HistoryEntry entry;
    ASSERT_TRUE(Parse(line.substr(0, line.size() - 1), entry));
    // At 100 the field is missing from the line, so the reader has to fill in full speed by
    // itself.
    EXPECT_EQ(entry.Speed, c.percent);
  }
  // A pace the game never plays at is a damaged line.
  std::string line = Line(SmallAttempt());
  for (const char* bad : {"49", "101", "-75"}) {
    // Cuts off the closing brace and newline, then adds the field and closes the object again, so
    // the pace is the only thing wrong. As 50 and 100 are accepted above, 49 and 101 lie just
    // outside the range.
    std::string damaged =
        line.substr(0, line.size() - 2) + ",\"speed\":" + bad + "}";
    HistoryEntry entry;
    EXPECT_FALSE(Parse(damaged, entry)) << damaged;
  }
}

// --stats keeps slower attempts out of the full-speed figures and says so.
TEST(HistoryLine, StatsKeepSlowerAttemptsApart) {
  const std::string path = ::testing::TempDir() + "slower_history.jsonl";
  // One attempt at full speed, then two at 60 percent, so the two groups have different sizes and
  // cannot be mistaken for each other.
  std::string text = Line(SmallAttempt());
  SpeedPercent = 60;
  text += Line(SmallAttempt());
  text += Line(SmallAttempt());
  SpeedPercent = 100;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  char* printed = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&printed, &size);
  ASSERT_TRUE(PrintHistoryStats(path, out));
  // The memory stream's buffer and size are final only after it is closed, and the buffer is then
  // the caller's to free.
  std::fclose(out);
  const std::string shown(printed, size);
  std::free(printed);
  std::remove(path.c_str());
  EXPECT_NE(shown.find("(1 attempts)"), std::string::npos) << shown;
  // The space after the 1 matters: without it, attempts 10 or 12 would match too.
  EXPECT_NE(shown.find("STAGE01  attempts 1 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("2 attempts played below full speed"), std::string::npos)
      << shown;
}

TEST(HistoryLine, ADrillsAttemptIsMarkedWithItsKeys) {
  char buffer[HISTORY_LINE_MAX];
  const TypingCounts counts = SmallAttempt();
  const FinishedAttempt attempt{0, ATTEMPT_CLEAR, 57, 800, &counts};
  struct Case {
    const char* keys;
    const char* written;
  } cases[] = {
      {"WSX", "WSX"},
      {"aqm", "AQM"},
      // Only letters reach the line, whatever the caller hands in.
      {"W\"}S,X\\", "WSX"},
  };
  // Keys are written in capitals and stripped of all but letters, so the quote, brace and
  // backslash of the last case cannot end the string early. The mode and keys come last, right
  // before the closing brace.
  for (const Case& c : cases) {
    const int n = FormatHistoryLine(attempt, "fr", 1797619200, buffer,
                                    sizeof buffer, c.keys);
    ASSERT_GT(n, 0) << c.keys;
    const std::string line(buffer, n);
    EXPECT_NE(line.find(std::string(",\"mode\":\"drill\",\"keys\":\"") +
                        c.written + "\"}\n"),
              std::string::npos)
        << line;
    HistoryEntry entry;
    ASSERT_TRUE(Parse(line.substr(0, line.size() - 1), entry)) << line;
    EXPECT_EQ(entry.Drill, 1);
    EXPECT_STREQ(entry.DrillKeys, c.written);
    // The drill fields come on top of the usual counts, which read back unchanged.
    EXPECT_EQ(entry.Counts.Correct[0], 3);
  }
  // Any other attempt's line is as it always was, and reads as no drill.
  const std::string plain = Line(counts);
  EXPECT_EQ(plain.find("mode"), std::string::npos);
  HistoryEntry entry;
  ASSERT_TRUE(Parse(plain.substr(0, plain.size() - 1), entry));
  EXPECT_EQ(entry.Drill, 0);
  // Another mode is no drill.
  std::string other = plain.substr(0, plain.size() - 2) + ",\"mode\":\"x\"}";
  // An unknown mode leaves the line valid; only the drill mark stays off.
  ASSERT_TRUE(Parse(other, entry));
  EXPECT_EQ(entry.Drill, 0);
}
