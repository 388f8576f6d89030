#include "assets/assets.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "title/title.h"
#include "battle/battle.h"
#include "boss/boss.h"
#include "ending/ending.h"
#include "results/results.h"

unsigned char KeysNow[256];
unsigned char KeysPrev[256];
std::uint32_t FrameCount;
int FrameMillis[60];
int LastMillis;
int AverageMillis;
int Scene = SCENE_TITLE;

int White, Orange, Yellow, Green, Blue, NearBlack;

void InitPalette() {
  White = MakeColor(255, 255, 255);
  Orange = MakeColor(255, 55, 0);
  Yellow = MakeColor(255, 255, 55);
  Green = MakeColor(55, 255, 55);
  Blue = MakeColor(55, 55, 255);
  NearBlack = MakeColor(10, 10, 10);
}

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

void MarkKeyEdges() {
  for (int i = 0; i < 256; ++i) {
    if (KeysPrev[i] == 0 && KeysNow[i] == 1) KeysNow[i] = 2;
    KeysPrev[i] = KeysNow[i];
  }
}

void SetUpGame() {
  InitPalette();
  CreateFonts();
  LoadAssets();
  for (int i = 0; i < 256; ++i) {
    KeysPrev[i] = 0;
    KeysNow[i] = 0;
  }
  HoldUp = 0;
  HoldDown = 0;
  InitCarousel();
}

static void CallScene() {
  switch (Scene) {
    case SCENE_TITLE: UpdateTitleScene(); break;
    case SCENE_MARCH: UpdateMarchScene(); break;
    case SCENE_BOSS: UpdateBossScene(); break;
    case SCENE_ENDING: UpdateEndingScene(); break;
    default: break;
  }
}

bool RunFrame() {
  // F12 is tested on the previous frame's read, so it ends the game at the
  // start of the frame after it was seen down.
  if (Scene == SCENE_EXIT || KeysNow[KEY_F12] != 0) return false;
  ClearDrawTarget();
  ReadKeyboard(KeysNow);
  MarkKeyEdges();
  CallScene();
  EndAttemptIfStageLeft();
  DrawFrameRate();
  ++FrameCount;
  PresentFrame();
  return PumpMessages() == 0;
}

void RunGame() {
  SetUpGame();
  if (PumpMessages() != 0) return;
  while (RunFrame()) {
  }
  EndOpenAttempt();
}
