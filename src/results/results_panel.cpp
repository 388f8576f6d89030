// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <initializer_list>

#include "core/letters.h"
#include "core/palette.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "results/finger_figures.h"
#include "results/letter_heatmap.h"
#include "results/panel_text.h"
#include "results/results.h"

namespace {

// The figures above the big STAGE CLEAR / GAME OVER line (y 228) and right
// of the kill count; the keyboard's heatmap below it, over the stage's own
// keyboard, which it stands for.
constexpr int kLeft = 222;
constexpr int kTop = 6;
constexpr int kRight = 634;
constexpr int kBottom = 222;
constexpr int kTextX = kLeft + 10;
constexpr int kLineHeight = 20;
constexpr int kKeysTop = 276;
constexpr int kKeysBottom = 438;
constexpr int kListX = kTextX + 80;
constexpr int kListPitch = 104;

// The inner rectangle is inset by one on each side and goes on second, leaving the first colour as
// a thin edge; in the other order the edge colour would cover the dark one.
void DrawBox(int top, int bottom) {
  DrawRect(kLeft, top, kRight, bottom, MakeColor(110, 110, 140), 1);
  DrawRect(kLeft + 1, top + 1, kRight - 1, bottom - 1, MakeColor(14, 16, 28),
           1);
}

// Takes the kpm that the summary line shows, so both lines judge the same figure. The stage
// indexes StageRecords unchecked here; DrawResultsPanel has already tested its range.
void DrawBestLine(int y, int stage, double kpm) {
  const StageRecord& record = StageRecords[stage];
  // The record as it stood before this attempt: the attempt joins it only
  // when the stage is left. A drill's attempt never beats it.
  const bool beaten =
      AttemptKeptApart == 0 && (record.HaveBest == 0 || kpm > record.BestKpm);
  // The dashes stay until the stage has a best, so a first attempt shows them with the new-best
  // mark beside them. A BestKpm of 182.34 reads 182.3.
  char best[16] = "---";
  if (record.HaveBest != 0)
    std::snprintf(best, sizeof best, "%.1f", record.BestKpm);
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_RESULTS_BEST_FORMAT), best);
  if (beaten) {
    DrawText(kTextX + 220, y, GameText(TEXT_RESULTS_NEW_BEST), Yellow,
             NearBlack);
  }
}

// Stands where a list's first entry would, so an empty list keeps the column.
void DrawNone(int y) {
  DrawText(kListX, y, GameText(TEXT_RESULTS_NONE), White, NearBlack);
}

// SlowestLetters fills only the first found entries, slowest first, and the rest of the array
// stays unset, so the loop must stop at found. Entries start at x 312, 416 and 520.
void DrawSlowestLine(int y) {
  int slowest[3];
  const int found = SlowestLetters(Typing, slowest);
  DrawText(kTextX, y, GameText(TEXT_RESULTS_SLOWEST), White, NearBlack);
  if (found == 0) DrawNone(y);
  for (int i = 0; i < found; ++i) {
    const int t = slowest[i];
    // The mean is in frames, so it is divided by the frame rate in force: 45 frames are 0.75 s at
    // full speed but 1.5 s at 50 percent, where only 30 frames pass in a second.
    DrawPiecesFormat(kListX + kListPitch * i, y, White,
                     GameText(TEXT_RESULTS_SECONDS_FORMAT), Letters[t].Text,
                     MeanReachFrames(Typing, t) / LiveFramesPerSecond());
  }
}

void DrawMissedLine(int y) {
  int missed[3];
  const int found = MostMissedLetters(Typing, missed);
  DrawText(kTextX, y, GameText(TEXT_RESULTS_MISSED), White, NearBlack);
  if (found == 0) DrawNone(y);
  for (int i = 0; i < found; ++i) {
    const int t = missed[i];
    // MostPressedInstead returns letter 0 for a target without misses, but the letters ranked here
    // have at least one, so the pair and its count are real.
    const int instead = MostPressedInstead(Typing, t);
    DrawPiecesFormat(kListX + kListPitch * i, y, White,
                     GameText(TEXT_RESULTS_MISS_FORMAT), Letters[instead].Text,
                     Letters[t].Text, Typing.Confused[t][instead]);
  }
}

// SlowestPairs leaves out pairs with fewer than PAIR_MIN_SAMPLES samples, so this line can say
// none even when the attempt has many hits.
void DrawPairsLine(int y) {
  LetterPair pairs[3];
  const int found = SlowestPairs(Typing, pairs, 3);
  DrawText(kTextX, y, GameText(TEXT_RESULTS_PAIRS), White, NearBlack);
  if (found == 0) DrawNone(y);
  for (int i = 0; i < found; ++i) {
    DrawPiecesFormat(kListX + kListPitch * i, y, White,
                     GameText(TEXT_RESULTS_PAIR_FORMAT),
                     Letters[pairs[i].First].Text,
                     Letters[pairs[i].Second].Text, pairs[i].MeanFrames / 60.0);
  }
}

// A negative consistency means too few gaps to judge and shows as dashes, while 0 is a real score
// and is printed.
void DrawConsistencyLine(int y) {
  const double consistency = TypingConsistency(Typing);
  char figure[16] = "--";
  if (consistency >= 0.0)
    std::snprintf(figure, sizeof figure, "%.0f", consistency);
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_RESULTS_CONSISTENCY_FORMAT),
                   figure);
}

// Adds up the fingers of each hand before the share is formed. The right hand's loop ends at twice
// FIRST_RIGHT_FINGER, so it counts on both hands having equally many fingers.
void DrawHandsLine(int y) {
  char share[2][16];
  char seconds[2][16];
  for (int hand = 0; hand < 2; ++hand) {
    long long right = 0, wrong = 0;
    const int from = hand == 0 ? 0 : FIRST_RIGHT_FINGER;
    for (int f = from; f < from + FIRST_RIGHT_FINGER; ++f) {
      right += Typing.FingerCorrect[f];
      wrong += Typing.FingerMissed[f];
    }
    FormatShare(right, wrong, share[hand], sizeof share[hand]);
    // A hand without hits has a median of -1, which is passed on as it is.
    FormatSeconds(HandMedianReach(Typing, hand), seconds[hand],
                  sizeof seconds[hand]);
  }
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_RESULTS_HANDS_FORMAT),
                   share[0], seconds[0], share[1], seconds[1]);
}

// Typing's letter counts are int, so they are copied into long long arrays for the heatmap.
void DrawKeysBox(int stage) {
  DrawBox(kKeysTop, kKeysBottom);
  const LetterRange& range = StageLetters[stage];
  bool lit[LETTER_COUNT];
  long long correct[LETTER_COUNT];
  long long missed[LETTER_COUNT];
  for (int t = 0; t < LETTER_COUNT; ++t) {
    // Both ends belong to the range: First 3 and Last 7 light five letters.
    lit[t] = t >= range.First && t <= range.Last;
    correct[t] = Typing.Correct[t];
    missed[t] = MissesOf(Typing, t);
  }
  const int x = kLeft + (kRight - kLeft - HEATMAP_WIDTH) / 2;
  DrawLetterHeatmap(x, kKeysTop + 6, correct, missed, lit);
  long long right[FINGER_COUNT];
  long long wrong[FINGER_COUNT];
  double median[FINGER_COUNT];
  for (int f = 0; f < FINGER_COUNT; ++f) {
    right[f] = Typing.FingerCorrect[f];
    wrong[f] = Typing.FingerMissed[f];
    median[f] = FingerMedianReach(Typing, f);
  }
  // The row starts 6 below the heatmap, so the heatmap, the gaps and the row must together fit the
  // box's height of 162.
  DrawFingerRow(x + 4, kKeysTop + 6 + HEATMAP_HEIGHT + 6, right, wrong, median);
}

}  // namespace

// Draws from the live Typing, so it must run before the next BeginTypingAttempt clears it, and
// before EndTypingAttempt, after which the record already holds this attempt and no new best would
// show. The range check guards the stage lookups further down.
void DrawResultsPanel(int stage) {
  if (ClassicScreens != 0 || stage < 0 || stage >= STAGE_COUNT) return;
  WarmPieces(White);
  // These are the formats that the lines below hand to DrawPiecesFormat in White; a new line's
  // format belongs in this list too.
  for (int format : {TEXT_RESULTS_SUMMARY_FORMAT, TEXT_RESULTS_BEST_FORMAT,
                     TEXT_RESULTS_SECONDS_FORMAT, TEXT_RESULTS_MISS_FORMAT,
                     TEXT_RESULTS_PAIR_FORMAT, TEXT_RESULTS_HANDS_FORMAT,
                     TEXT_RESULTS_CONSISTENCY_FORMAT}) {
    WarmFormat(GameText(format), White);
  }
  DrawBox(kTop, kBottom);
  const double kpm = KeysPerMinute(Typing);
  const int hits = TotalCorrect(Typing);
  // The seven rows start at y 14 and end with the one at 134. The prompt stands at 198, which
  // leaves room for rows at 154 and 174.
  int y = kTop + 8;
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_RESULTS_SUMMARY_FORMAT),
                   ShownPercent(hits, hits + TotalConfused(Typing), 1), kpm,
                   WordsPerMinute(Typing));
  y += kLineHeight;
  DrawBestLine(y, stage, kpm);
  y += kLineHeight;
  DrawSlowestLine(y);
  y += kLineHeight;
  DrawMissedLine(y);
  y += kLineHeight;
  DrawPairsLine(y);
  y += kLineHeight;
  DrawHandsLine(y);
  y += kLineHeight;
  DrawConsistencyLine(y);
  const char* prompt = GameText(TEXT_RESULTS_CONTINUE);
  // The width is needed to centre the prompt in the box: a prompt 112 wide starts at 222 + (412 -
  // 112) / 2 = 372.
  const int w = MeasureText(prompt, GameTextLength(TEXT_RESULTS_CONTINUE), 0);
  DrawText(kLeft + (kRight - kLeft - w) / 2, kBottom - 24, prompt, Yellow,
           NearBlack);
  DrawKeysBox(stage);
}
