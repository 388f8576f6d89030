// SPDX-License-Identifier: GPL-3.0-or-later
// The game's only door to the machine: window, drawing, text, sound, music,
// keyboard, time and chance. Game code includes this header and nothing of
// SDL; the SDL2 backend beside it and the recording fake used by the logic
// tests both implement it.
//
// Conventions shared by every operation:
//  - handles are positive integers issued here; -1 names nothing and every
//    operation given -1 (or any unknown handle) does nothing and returns -1;
//  - texts are Shift-JIS (CP932) bytes, lengths are byte lengths;
//  - colours are values made by MakeColor.
#pragma once

// Results of MessageBoxA, and its style bits.
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONQUESTION = 0x20;

// The back-buffer screen id for SetDrawTarget.
constexpr int BACK_BUFFER = -2;

// Window and library lifetime.
int SetWindowTitle(const char* text);
int ChangeWindowMode(int windowed);
int MessageBoxA(void* owner, const char* text, const char* caption,
                unsigned style);
int InitGameLibrary();
int SetScreenMode(int width, int height, int colourBits, int refreshHz);
int SetDrawTarget(int screen);
int EndGameLibrary();
int PumpMessages();
int ClearDrawTarget();
int PresentFrame();

// Keyboard: fills 256 entries indexed by DirectInput scan code, 1 down, 0 up.
int ReadKeyboard(unsigned char* keys);
// The system's keyboard layout: what each DirectInput position types with no
// modifier, as a Unicode code point (0 where nothing printable). False, with
// typed untouched, when there is no system keyboard to ask (headless runs).
bool ReadKeyboardLayout(char32_t typed[256]);
// Counts the system's layout changes since start; a burst of them between
// two frames is read once.
unsigned KeyboardLayoutChanges();
// Whether the player is at the window: false while it lacks the keyboard
// focus or is minimised; always true with no window of the game's own
// (headless runs; the page shows its own overlay).
bool WindowHasFocus();
// Mouse button presses on the window since start.
unsigned MouseClicks();

// Time and chance.
int MillisecondCount();
int RandomUpTo(int n);

// Pictures.
int MakeColor(int r, int g, int b);
int SetKeyColor(int r, int g, int b);
int LoadImageHandle(const char* path, int notUsed);
int LoadImageSheet(const char* path, int count, int across, int down,
                   int cellWidth, int cellHeight, int* handles, int notUsed);
int QueryImageSize(int image, int* width, int* height);
int DrawImage(int x, int y, int image, int transparent);
int DrawImageStretched(int x1, int y1, int x2, int y2, int image,
                       int transparent);
int DrawImageMirrored(int x, int y, int image, int transparent);
// DrawImage with transparency, each pixel's alpha first scaled by
// opacity/255 (0 draws nothing, 255 is DrawImage): what is under it shows
// through.
int DrawImageFaded(int x, int y, int image, int opacity);
int DrawRect(int x1, int y1, int x2, int y2, int colour, int filled);

// Text.
int CreateFontToHandle(const char* face, int size, int thickness, int type,
                       int charset, int edgeSize, int italic, int handle);
int SetDefaultFontType(int type);
int MeasureText(const char* text, int byteLength, int vertical);
int MeasureTextWithFont(const char* text, int byteLength, int font,
                        int vertical);
int DrawText(int x, int y, const char* text, int colour, int edgeColour);
int DrawTextWithFont(int x, int y, const char* text, int colour, int font,
                     int edgeColour, int vertical);
// One Unicode character, for labels Shift-JIS cannot spell (é, ü, ß...).
int DrawCharacterWithFont(int x, int y, char32_t c, int colour, int font,
                          int edgeColour);
int MeasureCharacterWithFont(char32_t c, int font);
int DrawTextFormat(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int DrawTextFormatWithFont(int x, int y, int colour, int font,
                           const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Sound effects and music.
int LoadSoundHandle(const char* path, int voices, int unionHandle);
int PlaySoundHandle(int sound, int playType, int fromStart);
// 1 while a play of the sound is still heard (or fading out), else 0; -1 for
// an unknown handle. Always 0 with no sound device.
int SoundPlaying(int sound);
int PlayMusicFile(const char* path, int playType);
int StopMusicFile();
