// SPDX-License-Identifier: GPL-3.0-or-later
// Test-only views into the SDL2 backend: the back buffer, the text cache,
// and the mixer's voices. The game never includes this.
#pragma once

#include <cstdint>

// One pixel of the back buffer as R, G, B; false outside it or before start.
bool ReadBackBufferPixel(int x, int y, unsigned char rgb[3]);
// The whole back buffer as a PNG file.
bool SaveBackBufferPng(const char* path);
// The whole back buffer as 0xRRGGBB values, row after row (640 x 480).
bool CopyBackBuffer(unsigned* pixels);

// How many strings have been rendered by the font renderer so far (cache
// misses); a frame whose texts all hit the cache leaves it unchanged.
std::uint64_t TextRenderCount();

// Draws every frame whole instead of only where its draws differ from the
// frame before's, for comparing the two.
void DrawWholeFramesForTesting(bool on);
// How many areas have been drawn again since start (a whole frame is one).
std::uint64_t AreasDrawnForTesting();

// Opens the (dummy) audio device even in a headless run, so tests can watch
// the mixer. Takes effect at the next InitGameLibrary.
void UseAudioWhenHeadlessForTesting(bool on);
bool AudioOpenForTesting();
// Voices of a sound that the mixer is playing now (-1 if silent or unknown).
int SoundVoicesPlayingForTesting(int sound);
// The voice the last play of a sound used (-1 if never played or unknown).
int SoundLastVoiceForTesting(int sound);
bool MusicPlayingForTesting();

// The backend's CP932 to UTF-8 conversion, as its own boxes and window
// title use it.
bool TestingCp932ToUtf8(const char* text, int length, char* out, int outSize);
// What the window shows: its surface as a PNG file, on the software path;
// false without a window or on the GPU path.
bool SaveWindowPng(const char* path);
