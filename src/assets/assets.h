// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture, sheet, sound and font the game creates at start.
#pragma once

extern int SmallFont;
extern int BigFont;

extern int TitleImage;
extern int StageBackdrops[4];
extern int EndingImage;
extern int GroundTile;
extern int PortraitFrames[5];
extern int FireWaveFrames[20];
extern int BurstFrames[25];
extern int EnemyBlastFrames[25];
extern int RapierFrames[20];
extern int LanceFrames[5];
extern int ThunderFrames[20];
extern int SpearFrames[25];
extern int FlameFrames[20];
extern int ReadyFrames[16];
extern int WalkFrames[12];
extern int SlashPoseFrames[10];
extern int SpecialPoseFrames[12];
extern int GuardFrames[4];
extern int EnemyImages[12];
extern int BossImages[4];
extern int KeyboardImages[4];

// Sequence k holds RapierFrames[5k .. 5k+4].
extern int SlashSequences[4][5];

extern int SwitchSound;
extern int SlashSound;
extern int HeavySlashSound;
extern int HitVoice;
// The letters' names, A to Z in Japanese, then in English; loaded only by
// LoadLetterVoices (0 until then).
constexpr int LETTER_VOICE_LANGUAGES = 2;
extern int LetterVoices[LETTER_VOICE_LANGUAGES * 26];

// The keyboard picture's parts on a layout other than US, where the game
// labels the keys itself: the plate, caps without letters (0 unlit, 1-8 lit
// for fingers 0-7) and the labels' font.
extern int KeyboardPlate;
extern int KeyCapImages[9];
extern int KeyLabelFont;

void CreateFonts();
// Everything but the letter voices.
void LoadAssets();
void LoadLetterVoices();

// Every handle as before CreateFonts and LoadAssets: nothing loaded.
void ResetAssetsState();
