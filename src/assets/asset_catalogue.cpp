#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "core/texts.h"
#include "platform/platform.h"

int SmallFont = -1;
int BigFont = -1;

int TitleImage = -1;
int StageBackdrops[4];
int EndingImage = -1;
int GroundTile = -1;
int PortraitFrames[5];
int FireWaveFrames[20];
int BurstFrames[25];
int EnemyBlastFrames[25];
int RapierFrames[20];
int LanceFrames[5];
int ThunderFrames[20];
int SpearFrames[25];
int FlameFrames[20];
int ReadyFrames[16];
int WalkFrames[12];
int SlashPoseFrames[10];
int SpecialPoseFrames[12];
int GuardFrames[4];
int EnemyImages[12];
int BossImages[4];
int KeyboardImages[4];
int KeyboardPlate = -1;
int KeyCapImages[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int KeyLabelFont = -1;
int SlashSequences[4][5];

int SwitchSound = -1;
int SlashSound = -1;
int HeavySlashSound = -1;
int HitVoice = -1;

void CreateFonts() {
  const char* face = GameText(TEXT_FONT_FACE);
  SmallFont = CreateFontToHandle(face, 24, 12, 3, -1, -1, 0, -1);
  BigFont = CreateFontToHandle(face, 48, 24, 3, -1, -1, 0, -1);
}

// The cell count is the length of the array the cells go to.
template <int N>
static void LoadSheet(const char* path, int across, int down, int cellWidth,
                      int cellHeight, int (&handles)[N]) {
  LoadImageSheet(path, N, across, down, cellWidth, cellHeight, handles, 0);
}

static void LoadNumbered(const char* pattern, int count, int* handles) {
  char path[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(path, sizeof path, pattern, i);
    handles[i] = LoadImageHandle(path, 0);
  }
}

void LoadAssets() {
  TitleImage = LoadImageHandle("./Material/Graph/title.jpg", 0);
  LoadNumbered("./Material/Graph/bg%d.jpg", 4, StageBackdrops);
  EndingImage = LoadImageHandle("./Material/Graph/ending.jpg", 0);
  GroundTile = LoadImageHandle("./Material/Graph/chip0.png", 0);

  SetKeyColor(255, 255, 255);
  LoadSheet("./Material/Graph/face.png", 5, 1, 96, 96, PortraitFrames);
  LoadSheet("./Material/Graph/animation_fire005.png", 5, 4, 192, 192,
            FireWaveFrames);
  LoadSheet("./Material/Graph/animation_explosion004.png", 5, 5, 192, 192,
            BurstFrames);
  LoadSheet("./Material/Graph/animation_fire002.png", 5, 5, 192, 192,
            EnemyBlastFrames);
  LoadSheet("./Material/Graph/animation_weapon008rapier.png", 5, 4, 192, 192,
            RapierFrames);
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 5; ++j) SlashSequences[k][j] = RapierFrames[5 * k + j];
  }
  LoadSheet("./Material/Graph/animation_weapon004rance.png", 5, 1, 192, 192,
            LanceFrames);
  LoadSheet("./Material/Graph/animation_thunder006.png", 5, 4, 192, 192,
            ThunderFrames);
  LoadSheet("./Material/Graph/animation_weapon005spear.png", 5, 5, 192, 192,
            SpearFrames);
  LoadSheet("./Material/Graph/animation_fire004.png", 5, 4, 192, 192,
            FlameFrames);

  SetKeyColor(130, 210, 150);
  LoadSheet("./Material/Graph/ready.png", 4, 4, 128, 144, ReadyFrames);
  LoadSheet("./Material/Graph/walk_front.png", 4, 3, 128, 144, WalkFrames);
  LoadSheet("./Material/Graph/stand_punch_middle.png", 4, 3, 192, 144,
            SlashPoseFrames);
  LoadSheet("./Material/Graph/stand_punch_high.png", 3, 4, 192, 144,
            SpecialPoseFrames);
  LoadSheet("./Material/Graph/stand_gard.png", 4, 1, 128, 144, GuardFrames);

  SetKeyColor(0, 0, 0);
  LoadNumbered("./Material/Graph/enemy%02d.bmp", 12, EnemyImages);
  LoadNumbered("./Material/Graph/boss%02d.bmp", 4, BossImages);
  LoadNumbered("./Material/Graph/Keyboard%d.png", 4, KeyboardImages);

  SwitchSound = LoadSoundHandle("./Material/SE/tm2_switch000.wav", 3, -1);
  SlashSound = LoadSoundHandle("./Material/SE/tm2_slash000.wav", 3, -1);
  HeavySlashSound = LoadSoundHandle("./Material/SE/tm2_slash003.wav", 3, -1);
  HitVoice = LoadSoundHandle("./Material/SE/voice014.wav", 3, -1);
}

void LoadLayoutKeyboardParts() {
  if (KeyboardPlate != -1) return;
  SetKeyColor(0, 0, 0);
  KeyboardPlate = LoadImageHandle("./Material/Graph/KeyboardPlate.png", 0);
  LoadSheet("./Material/Graph/KeyCaps.png", 9, 1, 26, 30, KeyCapImages);
  // Bold sans letters, as on the ready-made pictures; any Gothic face with
  // Latin-1 (é, ü, ß...) will do.
  KeyLabelFont = CreateFontToHandle("Gothic", 15, 7, 2, -1, -1, 0, -1);
}

template <typename T>
static void Zero(T& value) {
  std::memset(&value, 0, sizeof value);
}

void ResetAssetsState() {
  SmallFont = BigFont = -1;
  TitleImage = EndingImage = GroundTile = -1;
  Zero(StageBackdrops);
  Zero(PortraitFrames);
  Zero(FireWaveFrames);
  Zero(BurstFrames);
  Zero(EnemyBlastFrames);
  Zero(RapierFrames);
  Zero(LanceFrames);
  Zero(ThunderFrames);
  Zero(SpearFrames);
  Zero(FlameFrames);
  Zero(ReadyFrames);
  Zero(WalkFrames);
  Zero(SlashPoseFrames);
  Zero(SpecialPoseFrames);
  Zero(GuardFrames);
  Zero(EnemyImages);
  Zero(BossImages);
  Zero(KeyboardImages);
  KeyboardPlate = KeyLabelFont = -1;
  for (int& cap : KeyCapImages) cap = -1;
  Zero(SlashSequences);
  SwitchSound = SlashSound = HeavySlashSound = HitVoice = -1;
}
