#include <cstring>

#include "assets/assets.h"
#include "battle/battle.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

template <typename T>
static void Zero(T& value) {
  std::memset(&value, 0, sizeof value);
}

void ResetGameState() {
  Zero(KeysNow);
  Zero(KeysPrev);
  FrameCount = 0;
  Zero(FrameMillis);
  LastMillis = 0;
  AverageMillis = 0;
  Scene = SCENE_TITLE;
  White = Orange = Yellow = Green = Blue = NearBlack = 0;

  Cursor = 1;
  RingFlag = 1;
  HoldUp = 0;
  HoldDown = 0;
  TitleMusicStarted = false;
  Zero(CarouselModel);
  Zero(CarouselView);
  CarouselFrame = 0;
  CarouselTick = 0;

  Stage = 0;
  TargetIndex = 0;
  BossTurnTimer = 0;
  GroundScroll = 0;
  Zero(FireWave);
  EndingCounter = 0;
  Zero(Player);
  Zero(Enemies);
  Zero(Bosses);
  Zero(SlashEffects);
  Zero(BurstEffects);
  Zero(ShakeParticles);
  ResetResults();
}
