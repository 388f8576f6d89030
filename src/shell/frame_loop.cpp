// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "boss/boss.h"
#include "ending/ending.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

int FrameMillis[60];
int LastMillis;
int AverageMillis;

void DrawFrameRate() {
  const int now = MillisecondCount();
  FrameMillis[FrameCount % 60] = now - LastMillis;
  LastMillis = MillisecondCount();
  if (FrameCount % 60 == 59) {
    // Summed wide: the first entry counts from a zero clock and can be near
    // the counter's range on its own.
    long long sum = 0;
    for (int millis : FrameMillis) sum += millis;
    AverageMillis = static_cast<int>(sum / 60);
  }
  if (AverageMillis != 0) {
    DrawTextFormat(0, 0, White, "FPS:%.1f", 1000.0 / AverageMillis);
  }
}

void SetUpGame() {
  InitPalette();
  CreateFonts();
  LoadAssets();
  if (SpeakLetters != 0) LoadLetterVoices();
  for (int i = 0; i < 256; ++i) {
    KeysPrev[i] = 0;
    KeysNow[i] = 0;
  }
  HoldUp = 0;
  HoldDown = 0;
  InitCarousel();
  ApplyKeyboardLayout();
}

static void CallScene() {
  switch (Scene) {
    case SCENE_TITLE:
      UpdateTitleScene();
      break;
    case SCENE_MARCH:
      UpdateMarchScene();
      break;
    case SCENE_BOSS:
      UpdateBossScene();
      break;
    case SCENE_ENDING:
      UpdateEndingScene();
      break;
    default:
      break;
  }
}

bool RunFrame() {
  // F12 is tested on the previous frame's read, so it ends the game at the
  // start of the frame after it was seen down.
  if (Scene == SCENE_EXIT || KeysNow[KEY_F12] != 0) return false;
  switch (StepHold()) {
    case HOLD_STEP_QUIT:
      return false;
    case HOLD_STEP_STILL:
      PresentFrame();
      return PumpMessages() == 0;
    case HOLD_STEP_RUN:
      break;
  }
  // Relabelled before this frame's keys are read: targets keep their index.
  FollowKeyboardLayout();
  ClearDrawTarget();
  ReadGameKeyboard(KeysNow);
  MarkKeyEdges();
  CallScene();
  EndAttemptIfStageLeft();
  if (WaitingAttemptsSink != nullptr) WaitingAttemptsSink();
  DrawFrameRate();
  ++FrameCount;
  PresentFrame();
  return PumpMessages() == 0;
}

void RunGame() {
  SetUpGame();
  if (PumpMessages() != 0) return;
  if (HandFramesToBrowser()) return;
  while (RunFrame()) {
  }
  EndOpenAttempt();
}
