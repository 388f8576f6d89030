// SPDX-License-Identifier: GPL-3.0-or-later
// A recording stand-in for the platform, linked in place of SDL for the
// game-logic tests. Every platform call is appended to Calls(); images and
// sounds exist only when a test registers their paths; the keyboard is
// whatever FakeKeyboard holds at the read; chance is MT19937 with a fixed
// seed unless a test queues the exact draws it wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeCall {
  std::string name;
  std::vector<int> args;  // the integer arguments, in order
  std::string text;       // the text or path argument, formatted for *Format
  std::string ToString() const;  // "Name(text,1,2,3)"
};

// Clears the log, the registered files and every scripted answer, and seeds
// the generator with 5489 (MT19937's default).
void FakeReset();

const std::vector<FakeCall>& Calls();
void ClearCalls();
// Calls of one name, in order.
std::vector<FakeCall> CallsNamed(const std::string& name);
// Names of all calls in order, for call-order checks.
std::vector<std::string> CallNames();

// Pictures: a path registered here loads with the given size; any other path
// fails with -1. A sheet registered with its whole picture size is cut as the
// real platform cuts it.
void FakeAddImage(const std::string& path, int width, int height);
// Registers every picture and sound the game loads, pictures at the sizes of
// their sheets, enemies 64x64 and bosses 160x200; a test re-registers a path
// afterwards to give it another size.
void FakeAddGameMaterial();
// Sounds: a path registered here loads; any other path fails with -1.
void FakeAddSound(const std::string& path);
// SoundPlaying answers 1 for this many presented frames after a play, the
// frame of the play among them (0 by default: nothing is ever heard).
extern int FakeSoundFrames;
// Handle of the image loaded from a path (its first cell for a sheet).
int FakeImageHandle(const std::string& path);
// Makes QueryImageSize of this handle fail (size cannot be read).
void FakeBreakImageSize(int handle);

// Keys that ReadKeyboard reports down (1) at the next read.
extern unsigned char FakeKeyboard[256];
// The system layout ReadKeyboardLayout answers with (none by default), and
// the count of layout changes the system has announced.
extern bool FakeHasKeyboardLayout;
extern char32_t FakeKeyboardLayout[256];
extern unsigned FakeKeyboardLayoutChanges;
// What WindowHasFocus and MouseClicks answer (focused, none by default).
extern bool FakeWindowFocused;
extern unsigned FakeMouseClicks;

// Chance: the next draws return these values (each must be <= its n; a test
// that queues too large a value fails with a message in the log); once the
// queue is empty, draws come from MT19937.
void FakeSeed(std::uint32_t seed);
void FakeQueueRandom(const std::vector<int>& values);

// Answers.
extern int FakeMessageBoxAnswer;  // MessageBoxA result (IDYES by default)
extern int FakeInitResult;        // InitGameLibrary result (0)
extern int FakeMillis;            // MillisecondCount result
extern int FakeMillisStep;        // added to FakeMillis after each call
extern int
    FakeCloseAfterPresents;  // PumpMessages -1 after this many (-1 never)
// Text width: byteLength x FakeCharWidth(font); the default font is 8 wide,
// a created font size/2.
int FakeCharWidth(int font);

// The n of every RandomUpTo drawn so far, in order: the order of draws.
std::vector<int> RandomDrawLimits();

// Handy predicates for asserting on the log.
int CountCalls(const std::string& name);
bool Played(int sound);  // a PlaySoundHandle of this handle was logged
