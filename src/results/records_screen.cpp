// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "core/keys.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "results/letter_heatmap.h"
#include "results/panel_text.h"
#include "results/results.h"

int RecordsShown;

namespace {

constexpr int kRowTop = 58;
constexpr int kRowHeight = 62;
constexpr int kChartLeft = 352;
constexpr int kChartWidth = 270;
constexpr int kChartHeight = 50;
constexpr int kBarPitch = kChartWidth / RECENT_ATTEMPTS;

void DrawCentred(int y, int text, int colour) {
  DrawText(
      (SCREEN_WIDTH - MeasureText(GameText(text), GameTextLength(text), 0)) >>
          1,
      y, GameText(text), colour, NearBlack);
}

// KPM as bars scaled to the stage's best, accuracy as a mark at its share of
// the chart's height; the newest attempt on the right.
void DrawChart(const StageRecord& record, int top) {
  DrawRect(kChartLeft, top, kChartLeft + kChartWidth, top + kChartHeight,
           MakeColor(30, 32, 46), 1);
  const double scale = record.BestKpm > 0.0 ? record.BestKpm : 1.0;
  const int first = RECENT_ATTEMPTS - record.RecentCount;
  const int accuracyColour = Yellow;
  for (int i = 0; i < record.RecentCount; ++i) {
    const int left = kChartLeft + (first + i) * kBarPitch;
    const int bar =
        static_cast<int>(RecentKpm(record, i) / scale * (kChartHeight - 4));
    DrawRect(left + 1, top + kChartHeight - bar, left + kBarPitch - 1,
             top + kChartHeight, Blue, 1);
    const int mark =
        static_cast<int>(RecentAccuracy(record, i) * (kChartHeight - 2));
    DrawRect(left, top + kChartHeight - mark - 2, left + kBarPitch,
             top + kChartHeight - mark, accuracyColour, 1);
  }
}

void DrawStageRow(int stage) {
  const StageRecord& record = StageRecords[stage];
  const int top = kRowTop + stage * kRowHeight;
  DrawPiecesFormat(16, top + 3, White, GameText(TEXT_RECORDS_STAGE_FORMAT),
                   stage + 1, record.Attempts);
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
  DrawChart(record, top + 4);
}

void DrawRecords() {
  DrawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, MakeColor(12, 14, 24), 1);
  const char* heading = GameText(TEXT_RECORDS_HEADING);
  const int w = MeasureTextWithFont(
      heading, GameTextLength(TEXT_RECORDS_HEADING), SmallFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - w) >> 1, 8, heading, White, SmallFont, 0, 0);

  if (AttemptsOnRecord() == 0) {
    DrawCentred(180, TEXT_RECORDS_EMPTY, White);
    DrawCentred(204, TEXT_RECORDS_HOW, White);
  } else {
    DrawText(kChartLeft, kRowTop - 18, GameText(TEXT_RECORDS_CHART_LEGEND),
             White, NearBlack);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) DrawStageRow(stage);
    DrawText(16, 312, GameText(TEXT_RECORDS_HEATMAP), White, NearBlack);
    bool lit[LETTER_COUNT];
    for (bool& on : lit) on = true;
    DrawLetterHeatmap((SCREEN_WIDTH - HEATMAP_WIDTH) / 2, 334,
                      AllTimeLetters.Correct, AllTimeLetters.Missed, lit);
  }
  DrawCentred(450, TEXT_RECORDS_CLOSE, Yellow);
}

}  // namespace

bool RunRecordsScreen() {
  if (ClassicScreens != 0) return false;
  if (RecordsShown == 0) {
    if (KeysNow[KEY_TAB] != 2) return false;
    RecordsShown = 1;
  } else if (KeysNow[KEY_TAB] == 2 || KeysNow[KEY_ESCAPE] == 2) {
    RecordsShown = 0;
    return false;
  }
  DrawRecords();
  return true;
}
