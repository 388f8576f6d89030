// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <initializer_list>

#include "assets/assets.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "results/finger_figures.h"
#include "results/letter_heatmap.h"
#include "results/panel_text.h"
#include "results/results.h"

// Runs the records screen and draws its two pages from StageRecords and AllTimeLetters, which it
// only reads. RunRecordsScreen takes one frame's keys, opens, closes or turns the page, and then
// has DrawRecords repaint everything. The first page holds each stage's figures and chart with the
// letter heatmap below, the second the hands, the consistency figures and the slowest key pairs.
// RecordsShown and RecordsPage are all that this code itself carries from one frame to the next.
int RecordsShown;
// Stays below kPages and goes back to 0 whenever the screen opens.
int RecordsPage;

namespace {

// Rows start at 58 and are 62 apart, so four of them end at 306, just above the heatmap's heading
// at 310.
constexpr int kRowTop = 58;
constexpr int kRowHeight = 62;
constexpr int kChartLeft = 384;
constexpr int kChartWidth = 212;
constexpr int kChartHeight = 50;
constexpr int kPages = 2;

void DrawCentred(int y, int text, int colour) {
  DrawText(
      (SCREEN_WIDTH - MeasureText(GameText(text), GameTextLength(text), 0)) >>
          1,
      y, GameText(text), colour, NearBlack);
}

// The KPM the chart's top stands for: the stage's best rounded up to a
// round figure, so the axis reads at a glance.
int ChartTop(double best) {
  // A best of 247 takes step 50 and gives 250; 310 takes step 100 and gives 400.
  const int step = best > 300.0 ? 100 : best > 60.0 ? 50 : 10;
  // Starting at one step makes the result at least 10, so DrawChart can divide by it even when the
  // best is 0.
  int top = step;
  while (top < best) top += step;
  return top;
}

// KPM as bars against the left axis, accuracy as a mark against the right
// one (0-100 %); the attempts spread over the chart's width, the newest on
// the right.
void DrawChart(const StageRecord& record, int top) {
  const int bottom = top + kChartHeight;
  DrawRect(kChartLeft, top, kChartLeft + kChartWidth, bottom,
           MakeColor(30, 32, 46), 1);
  const int grid = MakeColor(60, 62, 84);
  DrawRect(kChartLeft, top + kChartHeight / 2, kChartLeft + kChartWidth,
           top + kChartHeight / 2 + 1, grid, 1);
  const int scale = ChartTop(record.BestKpm);
  // A stage without recent attempts keeps the empty background and its middle line, with no axis
  // figures.
  if (record.RecentCount == 0) return;
  // The axes' values at the chart's top and foot: KPM on the left, accuracy
  // on the right.
  char figure[16];
  for (int i = 0; i <= 1; ++i) {
    // The foot's figures are raised 15 pixels so that they stand beside the chart rather than
    // below it.
    const int y = i == 0 ? bottom - 15 : top;
    std::snprintf(figure, sizeof figure, "%d", scale * i);
    // Summed character by character, as DrawPieces advances over digits, so the figure ends 4
    // pixels left of the chart.
    int width = 0;
    for (const char* p = figure; *p != '\0'; ++p) width += MeasureText(p, 1, 0);
    DrawPieces(kChartLeft - 4 - width, y, figure, Blue);
    DrawPiecesFormat(kChartLeft + kChartWidth + 4, y, Yellow, "%d%%", 100 * i);
  }
  const int count = record.RecentCount;
  for (int i = 0; i < count; ++i) {
    // Each bar's right edge is the next one's left edge, so rounding leaves no holes and the last
    // bar ends at the chart's edge. With 30 attempts the first spans 0 to 7 of the 212 pixels.
    const int left = kChartLeft + i * kChartWidth / count;
    const int right = kChartLeft + (i + 1) * kChartWidth / count;
    double share = RecentKpm(record, i) / scale;
    if (share > 1.0) share = 1.0;
    // The full height is 48 pixels: 125 KPM on a scale of 250 gives a bar of 24.
    const int bar = static_cast<int>(share * (kChartHeight - 2));
    const int gap = right - left > 4 ? 1 : 0;
    DrawRect(left + gap, bottom - bar, right - gap, bottom, Blue, 1);
    // The mark is 2 pixels thick, which is why the scale stops 2 short: at an accuracy of 1.0 it
    // touches the chart's top without leaving it. Drawn after the bar, it stays visible across it.
    const int mark =
        static_cast<int>(RecentAccuracy(record, i) * (kChartHeight - 2));
    DrawRect(left, bottom - mark - 2, right, bottom - mark, Yellow, 1);
  }
}

void DrawStageRow(int stage) {
  const StageRecord& record = StageRecords[stage];
  const int top = kRowTop + stage * kRowHeight;
  DrawPiecesFormat(16, top + 3, White, GameText(TEXT_RECORDS_STAGE_FORMAT),
                   stage + 1, record.Attempts);
  // Without attempts there is no best or last figure to print; the empty chart is still drawn.
  if (record.Attempts == 0) {
    DrawText(16, top + 24, GameText(TEXT_RECORDS_NO_ATTEMPTS), White,
             NearBlack);
  } else {
    DrawPiecesFormat(16, top + 22, White, GameText(TEXT_RECORDS_KPM_FORMAT),
                     record.BestKpm, record.LastKpm);
    DrawPiecesFormat(16, top + 40, White,
                     GameText(TEXT_RECORDS_ACCURACY_FORMAT),
                     record.BestAccuracy * 100.0, record.LastAccuracy * 100.0);
  }
  DrawChart(record, top + 6);
}

void DrawSummaryPage() {
  DrawText(kChartLeft, kRowTop - 18, GameText(TEXT_RECORDS_CHART_LEGEND), White,
           NearBlack);
  for (int stage = 0; stage < STAGE_COUNT; ++stage) DrawStageRow(stage);
  DrawText(16, 310, GameText(TEXT_RECORDS_HEATMAP), White, NearBlack);
  bool lit[LETTER_COUNT];
  // Every letter counts as lit because the totals cover all stages; one never tried then shows "-"
  // instead of being dimmed.
  for (bool& on : lit) on = true;
  // The heatmap is 112 high, so it ends at 442, above the page hint at 448.
  DrawLetterHeatmap((SCREEN_WIDTH - HEATMAP_WIDTH) / 2, 330,
                    AllTimeLetters.Correct, AllTimeLetters.Missed, lit);
}

// A hand of four fingers (the thumb types no letter), little finger on the
// outside, each in its colour with its figures under it.
void DrawHand(int x, int y, int hand) {
  constexpr int kLength[4] = {52, 66, 74, 62};  // little, ring, middle, index
  constexpr int kPitch = 40;
  constexpr int kWidth = 30;
  const int palm = MakeColor(92, 80, 72);
  // Fingers are numbered across both hands, so the right hand's four start at FIRST_RIGHT_FINGER.
  const int from = hand == 0 ? 0 : FIRST_RIGHT_FINGER;
  DrawRect(x, y + 80, x + 4 * kPitch - 8, y + 122, palm, 1);
  for (int i = 0; i < 4; ++i) {
    const int f = from + i;
    // The left hand's little finger on its left, the right hand's on its
    // right: the fingers in the keyboard's order either way.
    const int slot = i;
    // The lengths are listed from little finger to index; the right hand starts with its index, so
    // it reads them backwards: i = 0 gives 62, i = 3 gives 52.
    const int length = kLength[hand == 0 ? i : 3 - i];
    const int left = x + slot * kPitch;
    // The swatch reaches 6 pixels into the palm, drawn before it, so finger and palm join without
    // a gap.
    DrawFingerSwatch(left, y + 82 - length, left + kWidth, y + 86, f);
    char share[16];
    char seconds[16];
    FormatShare(AllTimeLetters.FingerCorrect[f], AllTimeLetters.FingerMissed[f],
                share, sizeof share);
    FormatSeconds(FingerMedianReach(AllTimeLetters, f), seconds,
                  sizeof seconds);
    DrawPiecesFormat(left, y + 126, White, "%s%%", share);
    DrawPieces(left, y + 144, seconds, White);
  }
  // The hand's share pools the presses instead of averaging the fingers' percentages: 90 of 100
  // and 10 of 10 make 91%, not 95%.
  long long right = 0, wrong = 0;
  for (int f = from; f < from + 4; ++f) {
    right += AllTimeLetters.FingerCorrect[f];
    wrong += AllTimeLetters.FingerMissed[f];
  }
  char share[16];
  char seconds[16];
  FormatShare(right, wrong, share, sizeof share);
  // Asked for separately, since a hand's median cannot be worked out from its fingers' medians.
  FormatSeconds(HandMedianReach(AllTimeLetters, hand), seconds, sizeof seconds);
  const int label =
      hand == 0 ? TEXT_RECORDS_LEFT_HAND : TEXT_RECORDS_RIGHT_HAND;
  DrawText(x, y - 2, GameText(label), White, NearBlack);
  DrawPiecesFormat(x + 64, y - 2, White, "%s%% %s", share, seconds);
}

void DrawPairsList(int x, int y) {
  DrawText(x, y, GameText(TEXT_RECORDS_PAIRS), White, NearBlack);
  LetterPair pairs[10];
  // The limit passed must not exceed the size of pairs; only the first found entries are read
  // below.
  const int found = SlowestPairs(AllTimeLetters, pairs, 10);
  if (found == 0) {
    DrawText(x + 16, y + 24, GameText(TEXT_RESULTS_NONE), White, NearBlack);
  }
  // With nothing found this loop does not run, so the text for an empty list stands alone.
  for (int i = 0; i < found; ++i) {
    const int top = y + 24 + i * 20;
    DrawPiecesFormat(x + 8, top, White, "%2d", i + 1);
    // First and Second are indexes into Letters; a mean of 30 frames is shown as 0.5 seconds, to
    // the format's precision.
    DrawPiecesFormat(x + 36, top, White, GameText(TEXT_RESULTS_PAIR_FORMAT),
                     Letters[pairs[i].First].Text,
                     Letters[pairs[i].Second].Text, pairs[i].MeanFrames / 60.0);
    DrawPiecesFormat(x + 150, top, White, "x%lld", pairs[i].Samples);
  }
}

void DrawConsistency(int x, int y) {
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    const StageRecord& record = StageRecords[stage];
    // The dashes stay unless a real figure replaces them, and best and last are decided
    // separately: a stage can have a best although its last attempt had no consistency.
    char best[16] = "--";
    char last[16] = "--";
    if (record.HaveConsistency != 0) {
      std::snprintf(best, sizeof best, "%.0f", record.BestConsistency);
    }
    // -1 marks a last attempt without a consistency; the count rules out a stage that has no last
    // attempt.
    if (record.Attempts > 0 && record.LastConsistency >= 0.0) {
      std::snprintf(last, sizeof last, "%.0f", record.LastConsistency);
    }
    DrawPiecesFormat(x, y + stage * 20, White,
                     GameText(TEXT_RECORDS_CONSISTENCY_FORMAT), stage + 1, best,
                     last);
  }
}

void DrawHandsPage() {
  DrawText(16, 40, GameText(TEXT_RECORDS_HANDS), White, NearBlack);
  // The left palm covers x 16 to 168 and the right one 192 to 344, which leaves the pairs list its
  // column from 372.
  DrawHand(16, 90, 0);
  DrawHand(192, 90, 1);
  DrawConsistency(16, 290);
  DrawPairsList(372, 40);
}

void DrawRecords() {
  // Covers the whole screen first, so nothing of the title or the other page shows through.
  DrawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, MakeColor(12, 14, 24), 1);
  WarmPieces(White);
  // Formats of both pages are warmed whichever is up, so turning the page finds their words drawn
  // already; later frames return early from the warming.
  for (int format : {TEXT_RECORDS_STAGE_FORMAT, TEXT_RECORDS_KPM_FORMAT,
                     TEXT_RECORDS_ACCURACY_FORMAT, TEXT_RESULTS_PAIR_FORMAT,
                     TEXT_RECORDS_CONSISTENCY_FORMAT}) {
    WarmFormat(GameText(format), White);
  }
  const char* heading = GameText(TEXT_RECORDS_HEADING);
  // Measured in SmallFont, the font it is drawn in; DrawCentred measures in the default font and
  // would misplace it.
  const int w = MeasureTextWithFont(
      heading, GameTextLength(TEXT_RECORDS_HEADING), SmallFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - w) >> 1, 8, heading, White, SmallFont, 0, 0);

  // With no attempts neither page is drawn and the page hint is left out, matching
  // RunRecordsScreen, which then ignores SPACE.
  if (AttemptsOnRecord() == 0) {
    DrawCentred(180, TEXT_RECORDS_EMPTY, White);
    DrawCentred(204, TEXT_RECORDS_HOW, White);
  } else {
    if (RecordsPage == 0) {
      DrawSummaryPage();
    } else {
      DrawHandsPage();
    }
    DrawCentred(448, TEXT_RECORDS_NEXT_PAGE, White);
  }
  DrawCentred(464, TEXT_RECORDS_CLOSE, Yellow);
}

}  // namespace

bool RunRecordsScreen() {
  if (ClassicScreens != 0) return false;
  // The branches exclude each other, so the TAB that opens the screen cannot also close it in the
  // same call.
  if (RecordsShown == 0) {
    if (KeysNow[KEY_TAB] != 2) return false;
    RecordsShown = 1;
    RecordsPage = 0;
  } else if (KeysNow[KEY_TAB] == 2 || KeysNow[KEY_ESCAPE] == 2) {
    // Closing draws nothing and returns false, so the title has this very frame back.
    RecordsShown = 0;
    return false;
  } else if (KeysNow[KEY_SPACE] == 2 && AttemptsOnRecord() > 0) {
    RecordsPage = (RecordsPage + 1) % kPages;
  }
  DrawRecords();
  return true;
}
