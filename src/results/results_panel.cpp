// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "core/letters.h"
#include "core/palette.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "results/letter_heatmap.h"
#include "results/panel_text.h"
#include "results/results.h"

namespace {

// Above the big STAGE CLEAR / GAME OVER line (y 228) and right of the kill
// count, so neither is covered.
constexpr int kLeft = 222;
constexpr int kTop = 6;
constexpr int kRight = 634;
constexpr int kBottom = 222;
constexpr int kTextX = kLeft + 10;
constexpr int kLineHeight = 20;

void DrawPanelBox() {
  DrawRect(kLeft, kTop, kRight, kBottom, MakeColor(110, 110, 140), 1);
  DrawRect(kLeft + 1, kTop + 1, kRight - 1, kBottom - 1, MakeColor(14, 16, 28),
           1);
}

void DrawBestLine(int y, int stage, double kpm) {
  const StageRecord& record = StageRecords[stage];
  // The record as it stood before this attempt: the attempt joins it only
  // when the stage is left.
  const bool beaten = record.HaveBest == 0 || kpm > record.BestKpm;
  char best[16] = "---";
  if (record.HaveBest != 0)
    std::snprintf(best, sizeof best, "%.1f", record.BestKpm);
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_RESULTS_BEST_FORMAT), best);
  if (beaten) {
    DrawText(kTextX + 220, y, GameText(TEXT_RESULTS_NEW_BEST), Yellow,
             NearBlack);
  }
}

void DrawSlowestLine(int y) {
  int slowest[3];
  const int found = SlowestLetters(Typing, slowest);
  DrawText(kTextX, y, GameText(TEXT_RESULTS_SLOWEST), White, NearBlack);
  if (found == 0) {
    DrawText(kTextX + 80, y, GameText(TEXT_RESULTS_NONE), White, NearBlack);
  }
  for (int i = 0; i < found; ++i) {
    const int t = slowest[i];
    DrawPiecesFormat(kTextX + 80 + 104 * i, y, White,
                     GameText(TEXT_RESULTS_SECONDS_FORMAT), Letters[t].Text,
                     MeanReachFrames(Typing, t) / LiveFramesPerSecond());
  }
}

void DrawMissedLine(int y) {
  int missed[3];
  const int found = MostMissedLetters(Typing, missed);
  DrawText(kTextX, y, GameText(TEXT_RESULTS_MISSED), White, NearBlack);
  if (found == 0) {
    DrawText(kTextX + 80, y, GameText(TEXT_RESULTS_NONE), White, NearBlack);
  }
  for (int i = 0; i < found; ++i) {
    const int t = missed[i];
    const int instead = MostPressedInstead(Typing, t);
    DrawPiecesFormat(kTextX + 80 + 104 * i, y, White,
                     GameText(TEXT_RESULTS_MISS_FORMAT), Letters[instead].Text,
                     Letters[t].Text, Typing.Confused[t][instead]);
  }
}

}  // namespace

void DrawResultsPanel(int stage) {
  if (ClassicScreens != 0 || stage < 0 || stage >= STAGE_COUNT) return;
  WarmPieces(White);
  DrawPanelBox();
  const double kpm = KeysPerMinute(Typing);
  int y = kTop + 8;
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_RESULTS_SUMMARY_FORMAT),
                   TypingAccuracy(Typing) * 100.0, kpm, WordsPerMinute(Typing));
  y += kLineHeight;
  DrawBestLine(y, stage, kpm);
  y += kLineHeight;
  DrawSlowestLine(y);
  y += kLineHeight;
  DrawMissedLine(y);
  y += kLineHeight + 4;

  const LetterRange& range = StageLetters[stage];
  bool lit[LETTER_COUNT];
  long long correct[LETTER_COUNT];
  long long missed[LETTER_COUNT];
  for (int t = 0; t < LETTER_COUNT; ++t) {
    lit[t] = t >= range.First && t <= range.Last;
    correct[t] = Typing.Correct[t];
    missed[t] = MissesOf(Typing, t);
  }
  DrawLetterHeatmap(kLeft + (kRight - kLeft - HEATMAP_WIDTH) / 2, y, correct,
                    missed, lit);
  y += HEATMAP_HEIGHT + 2;
  const char* prompt = GameText(TEXT_RESULTS_CONTINUE);
  const int w = MeasureText(prompt, GameTextLength(TEXT_RESULTS_CONTINUE), 0);
  DrawText(kLeft + (kRight - kLeft - w) / 2, y, prompt, Yellow, NearBlack);
}
