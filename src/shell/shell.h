// The game shell: start-up, the frame loop, key edge tracking, the palette
// and the frame-rate readout.
#pragma once

#include <cstdint>

constexpr int SCENE_EXIT = 0;
constexpr int SCENE_TITLE = 1;
constexpr int SCENE_MARCH = 2;
constexpr int SCENE_BOSS = 3;
constexpr int SCENE_ENDING = 4;

// DirectInput scan codes the game reads by name.
constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_I = 0x17;
constexpr int KEY_K = 0x25;
constexpr int KEY_SPACE = 0x39;
constexpr int KEY_F12 = 0x58;

// 0 up, 1 held, 2 went down this frame.
extern unsigned char KeysNow[256];
extern unsigned char KeysPrev[256];
extern std::uint32_t FrameCount;
extern int FrameMillis[60];
extern int LastMillis;
extern int AverageMillis;
extern int Scene;

extern int White, Orange, Yellow, Green, Blue, NearBlack;

// Start-up and shutdown: 0 after a normal run, -1 when the library fails.
int GameMain();

void RunGame();
void InitPalette();
void DrawFrameRate();

// One-time set-up of RunGame (palette, fonts, assets, key arrays, carousel).
void SetUpGame();
// Steps 2-10 of the frame loop: false once the game has ended.
bool RunFrame();
// Edge marking of one keyboard read into KeysNow/KeysPrev.
void MarkKeyEdges();

// The typing attempt ends when the stage is left (checked after each
// scene), or with the game.
void EndAttemptIfStageLeft();
void EndOpenAttempt();

// Resets every global of the game to its program-start value, so tests and
// repeated runs in one process start alike.
void ResetGameState();

// Writes the game state as the JSON object the harness dumps.
bool WriteStateDump(const char* path);
