// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_platform.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <map>

#include "manifest/material.h"
#include "platform/backend/chance.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

// Stands in for the platform layer in tests: calls are logged with their arguments instead of
// drawing or sounding, and answers come from tables and variables the test sets. A load looks its
// path up among the registered files and hands out a handle, which later size and draw calls look
// up in turn. Presented frames are the clock that decides when the window closes and how long a
// sound plays. The state is global, so a test calls FakeReset first and registers its files after
// it, since the reset clears them too.
struct FakeImage {
  int width;
  int height;
  // Set by FakeBreakImageSize: the size query then fails, while drawing the image still succeeds.
  bool sizeBroken;
};

struct FakeFont {
  int size;
};

std::vector<FakeCall> callLog;
std::map<std::string, std::pair<int, int>> imageFiles;
std::map<std::string, bool> soundFiles;
// The handle of the latest successful load of each path; for a sheet, that of its first cell.
std::map<std::string, int> imageByPath;
std::map<int, FakeImage> images;
std::map<int, FakeFont> fonts;
Chance chance;
std::uint32_t seedUsed = kDefaultChanceSeed;
// Values RandomUpTo hands out, first in first out, before it turns to the seeded generator.
std::deque<int> queuedRandom;
// Images, fonts and sounds share this counter, so no number names two things. It starts at 1,
// which keeps 0 and the -1 of a failed load from being handles.
int nextHandle = 1;
int presents = 0;
std::map<int, int> soundPlayedAt;  // the presents counted at its last play
PlatformOptions options;

// Text is kept apart from the integers, so a test can index args without counting the string: for
// PlayMusicFile args[0] is the play type, not the path.
void Record(const char* name, std::vector<int> args, std::string text = {}) {
  callLog.push_back(FakeCall{name, std::move(args), std::move(text)});
}

// Text past 511 bytes is cut to fit the buffer. The argument list is used up here, and the caller
// still has to end it.
std::string Format(const char* format, va_list args) {
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

int NewImage(int width, int height) {
  const int handle = nextHandle++;
  images[handle] = FakeImage{width, height, false};
  return handle;
}

}  // namespace

unsigned char FakeKeyboard[256];
bool FakeHasKeyboardLayout = false;
char32_t FakeKeyboardLayout[256];
unsigned FakeKeyboardLayoutChanges = 0;
bool FakeWindowFocused = true;
unsigned FakeMouseClicks = 0;
int FakeMessageBoxAnswer = IDYES;
int FakeInitResult = 0;
int FakeMillis = 0;
// Added after each reading of the clock; at 0 time stands still until the test moves FakeMillis.
int FakeMillisStep = 0;
// Negative means the window stays open; 0 closes it at the first PumpMessages.
int FakeCloseAfterPresents = -1;
// How many presents a played sound lasts; at 0 a sound is over as soon as it is played.
int FakeSoundFrames = 0;

// The text comes first, then the integers: PlayMusicFile of a.mp3 with play type 3 gives
// "PlayMusicFile(a.mp3,3)". Empty text is left out together with its comma.
std::string FakeCall::ToString() const {
  std::string out = name + "(";
  bool first = true;
  if (!text.empty()) {
    out += text;
    first = false;
  }
  for (int arg : args) {
    if (!first) out += ",";
    out += std::to_string(arg);
    first = false;
  }
  return out + ")";
}

void FakeReset() {
  callLog.clear();
  imageFiles.clear();
  soundFiles.clear();
  imageByPath.clear();
  images.clear();
  fonts.clear();
  chance.Seed(kDefaultChanceSeed);
  seedUsed = kDefaultChanceSeed;
  queuedRandom.clear();
  // Numbering starts over with the tables emptied, so a handle kept from before the reset may come
  // to name something else.
  nextHandle = 1;
  presents = 0;
  soundPlayedAt.clear();
  FakeSoundFrames = 0;
  for (unsigned char& key : FakeKeyboard) key = 0;
  FakeHasKeyboardLayout = false;
  for (char32_t& c : FakeKeyboardLayout) c = 0;
  FakeKeyboardLayoutChanges = 0;
  FakeWindowFocused = true;
  FakeMouseClicks = 0;
  FakeMessageBoxAnswer = IDYES;
  FakeInitResult = 0;
  FakeMillis = 0;
  FakeMillisStep = 0;
  FakeCloseAfterPresents = -1;
  options = PlatformOptions{};
}

// This is the live log, not a copy: a later platform call may move its entries and ClearCalls
// drops them. CallsNamed returns copies that outlast both.
const std::vector<FakeCall>& Calls() { return callLog; }
void ClearCalls() { callLog.clear(); }

std::vector<FakeCall> CallsNamed(const std::string& name) {
  std::vector<FakeCall> out;
  for (const FakeCall& call : callLog) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}

std::vector<std::string> CallNames() {
  std::vector<std::string> out;
  for (const FakeCall& call : callLog) out.push_back(call.name);
  return out;
}

// The first argument logged is the limit asked for and the second the value given, so queued and
// generated draws both count here.
std::vector<int> RandomDrawLimits() {
  std::vector<int> limits;
  for (const FakeCall& call : callLog) {
    if (call.name == "RandomUpTo") limits.push_back(call.args[0]);
  }
  return limits;
}

int CountCalls(const std::string& name) {
  int count = 0;
  for (const FakeCall& call : callLog) count += call.name == name;
  return count;
}

// Looks only for the request in the log, so a sound counts even if it has since ended; ClearCalls
// forgets it.
bool Played(int sound) {
  for (const FakeCall& call : callLog) {
    if (call.name == "PlaySoundHandle" && call.args[0] == sound) return true;
  }
  return false;
}

void FakeAddImage(const std::string& path, int width, int height) {
  imageFiles[path] = {width, height};
}
void FakeAddSound(const std::string& path) { soundFiles[path] = true; }

void FakeAddGameMaterial() {
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    // Paths are matched as exact strings, so this prefix has to be spelled as in the paths given
    // to the loaders.
    const std::string path = std::string("./Material/") + file.path;
    if (file.IsPicture()) {
      FakeAddImage(path, file.Width(), file.Height());
    } else if (file.format == manifest::Format::kWav) {
      FakeAddSound(path);
    }
  }
}

// Gives -1 for a path that has not been loaded, even if it is registered.
int FakeImageHandle(const std::string& path) {
  auto found = imageByPath.find(path);
  return found == imageByPath.end() ? -1 : found->second;
}

// Call it after the load, because the mark sits on the handle and an unknown one is ignored.
// Loading the path again makes a new image whose size can be read.
void FakeBreakImageSize(int handle) {
  auto found = images.find(handle);
  if (found != images.end()) found->second.sizeBroken = true;
}

// Leaves queued values in place; they are still served before the new sequence begins.
void FakeSeed(std::uint32_t seed) {
  chance.Seed(seed);
  seedUsed = seed;
}
void FakeQueueRandom(const std::vector<int>& values) {
  queuedRandom.insert(queuedRandom.end(), values.begin(), values.end());
}

// Half the font's size, rounded down: size 25 gives 12. A number that is no font, such as the -1
// MeasureText passes, gives 8.
int FakeCharWidth(int font) {
  auto found = fonts.find(font);
  return found == fonts.end() ? 8 : found->second.size / 2;
}

PlatformVolumes CurrentVolumes() { return {}; }

void ConfigurePlatform(const PlatformOptions& newOptions) {
  options = newOptions;
}
std::uint32_t PresentedFrameCount() { return presents; }
std::uint32_t ChanceSeedUsed() { return seedUsed; }

int SetWindowTitle(const char* text) {
  Record("SetWindowTitle", {}, text);
  return 0;
}
int ChangeWindowMode(int windowed) {
  Record("ChangeWindowMode", {windowed});
  return 0;
}
int MessageBoxA(void*, const char* text, const char* caption, unsigned style) {
  Record("MessageBoxA", {static_cast<int>(style)},
         std::string(text) + "|" + caption);
  return FakeMessageBoxAnswer;
}
int InitGameLibrary() {
  Record("InitGameLibrary", {});
  return FakeInitResult;
}
int SetScreenMode(int width, int height, int colourBits, int refreshHz) {
  Record("SetScreenMode", {width, height, colourBits, refreshHz});
  return 0;
}
int SetDrawTarget(int screen) {
  Record("SetDrawTarget", {screen});
  return 0;
}
int EndGameLibrary() {
  Record("EndGameLibrary", {});
  return 0;
}
int PumpMessages() {
  Record("PumpMessages", {});
  // With FakeCloseAfterPresents at 3, pumping returns 0 until three frames have been presented and
  // -1 from then on.
  if (FakeCloseAfterPresents >= 0 && presents >= FakeCloseAfterPresents) {
    return -1;
  }
  return 0;
}
int ClearDrawTarget() {
  Record("ClearDrawTarget", {});
  return 0;
}
int PresentFrame() {
  Record("PresentFrame", {});
  ++presents;
  return 0;
}

int ReadKeyboard(unsigned char* keys) {
  Record("ReadKeyboard", {});
  // A test may mark a key with any nonzero value; the caller sees just 0 or 1.
  for (int i = 0; i < 256; ++i) keys[i] = FakeKeyboard[i] ? 1 : 0;
  return 0;
}

bool ReadKeyboardLayout(char32_t typed[256]) {
  Record("ReadKeyboardLayout", {FakeHasKeyboardLayout ? 1 : 0});
  // The caller's table is left untouched when there is no layout to report.
  if (!FakeHasKeyboardLayout) return false;
  for (int i = 0; i < 256; ++i) typed[i] = FakeKeyboardLayout[i];
  return true;
}
unsigned KeyboardLayoutChanges() { return FakeKeyboardLayoutChanges; }
bool WindowHasFocus() { return FakeWindowFocused; }
unsigned MouseClicks() { return FakeMouseClicks; }

int MillisecondCount() {
  Record("MillisecondCount", {});
  // The reading is taken before the step: from 0 with a step of 16, three calls give 0, 16 and 32.
  const int now = FakeMillis;
  FakeMillis += FakeMillisStep;
  return now;
}

// Limits are inclusive, so n itself is a valid value. A queued value is used without drawing from
// the generator, whose sequence therefore does not move on.
int RandomUpTo(int n) {
  int value;
  if (!queuedRandom.empty()) {
    value = queuedRandom.front();
    queuedRandom.pop_front();
    if (value < 0 || value > n) {
      // A queued value outside 0 to n leaves this extra entry in the log for a test to find, and
      // is still returned unchanged.
      Record("QueuedRandomOutOfRange", {value, n});
    }
  } else {
    value = chance.UpTo(n);
  }
  Record("RandomUpTo", {n, value});
  return value;
}

// Red sits in the high byte: 255, 255, 125 gives 0xFFFF7D. Parts are not clamped, so each must be
// 0 to 255.
int MakeColor(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

int SetKeyColor(int r, int g, int b) {
  Record("SetKeyColor", {r, g, b});
  return 0;
}

int LoadImageHandle(const char* path, int) {
  Record("LoadImageHandle", {}, path);
  auto found = imageFiles.find(path);
  if (found == imageFiles.end()) return -1;
  // Each load makes a new handle, even for a path loaded before; the earlier one stays valid.
  const int handle = NewImage(found->second.first, found->second.second);
  imageByPath[path] = handle;
  return handle;
}

int LoadImageSheet(const char* path, int count, int across, int down,
                   int cellWidth, int cellHeight, int* handles, int) {
  Record("LoadImageSheet", {count, across, down, cellWidth, cellHeight}, path);
  auto found = imageFiles.find(path);
  bool ok = found != imageFiles.end();
  // Every cell's corner must lie inside the picture. This is settled before any handle is made, so
  // a failed sheet uses up no numbers and sets all its entries to -1.
  for (int i = 0; ok && i < count; ++i) {
    const int x = (i % across) * cellWidth;
    const int y = (i / across) * cellHeight;
    if (x >= found->second.first || y >= found->second.second) ok = false;
  }
  if (!ok) {
    for (int i = 0; i < count; ++i) handles[i] = -1;
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    const int x = (i % across) * cellWidth;
    const int y = (i / across) * cellHeight;
    // Cells at the right and bottom edges are cut to what is left: in a picture 100 wide with
    // cells of 32, the fourth starts at 96 and is 4 wide.
    const int w = std::min(cellWidth, found->second.first - x);
    const int h = std::min(cellHeight, found->second.second - y);
    handles[i] = NewImage(w, h);
  }
  imageByPath[path] = handles[0];
  return 0;
}

int QueryImageSize(int image, int* width, int* height) {
  auto found = images.find(image);
  // On failure width and height keep what the caller had in them. The query itself is not logged.
  if (found == images.end() || found->second.sizeBroken) return -1;
  *width = found->second.width;
  *height = found->second.height;
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  Record("DrawImage", {x, y, image, transparent});
  // The draw is logged whether or not the handle is known; only the result tells them apart.
  return images.count(image) ? 0 : -1;
}
int DrawImageStretched(int x1, int y1, int x2, int y2, int image,
                       int transparent) {
  Record("DrawImageStretched", {x1, y1, x2, y2, image, transparent});
  return images.count(image) ? 0 : -1;
}
int DrawImageMirrored(int x, int y, int image, int transparent) {
  Record("DrawImageMirrored", {x, y, image, transparent});
  return images.count(image) ? 0 : -1;
}
int DrawImageFaded(int x, int y, int image, int opacity) {
  Record("DrawImageFaded", {x, y, image, opacity});
  return images.count(image) ? 0 : -1;
}
int DrawRect(int x1, int y1, int x2, int y2, int colour, int filled) {
  Record("DrawRect", {x1, y1, x2, y2, colour, filled});
  return 0;
}

int CreateFontToHandle(const char* face, int size, int thickness, int type,
                       int charset, int edgeSize, int italic, int handle) {
  Record("CreateFontToHandle",
         {size, thickness, type, charset, edgeSize, italic, handle}, face);
  const int font = nextHandle++;
  fonts[font] = FakeFont{size};
  return font;
}
int SetDefaultFontType(int type) {
  Record("SetDefaultFontType", {type});
  return 0;
}
int MeasureText(const char* text, int byteLength, int vertical) {
  Record("MeasureText", {byteLength, vertical}, text);
  // Width goes by bytes, not characters: 8 bytes measure 64 here. In a font of size 16 a two-byte
  // character takes 16, twice a one-byte letter.
  return byteLength * FakeCharWidth(-1);
}
int MeasureTextWithFont(const char* text, int byteLength, int font,
                        int vertical) {
  Record("MeasureTextWithFont", {byteLength, font, vertical}, text);
  return byteLength * FakeCharWidth(font);
}
int DrawText(int x, int y, const char* text, int colour, int edgeColour) {
  Record("DrawText", {x, y, colour, edgeColour}, text);
  return 0;
}
int DrawTextWithFont(int x, int y, const char* text, int colour, int font,
                     int edgeColour, int vertical) {
  Record("DrawTextWithFont", {x, y, colour, font, edgeColour, vertical}, text);
  return 0;
}
int DrawCharacterWithFont(int x, int y, char32_t c, int colour, int font,
                          int edgeColour) {
  Record("DrawCharacterWithFont",
         {x, y, static_cast<int>(c), colour, font, edgeColour});
  return 0;
}
int MeasureCharacterWithFont(char32_t, int font) { return FakeCharWidth(font); }
int DrawTextFormat(int x, int y, int colour, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The finished text is logged rather than the pattern, so tests compare what would be on the
  // screen.
  Record("DrawTextFormat", {x, y, colour}, Format(format, args));
  va_end(args);
  return 0;
}
int DrawTextFormatWithFont(int x, int y, int colour, int font,
                           const char* format, ...) {
  va_list args;
  va_start(args, format);
  Record("DrawTextFormatWithFont", {x, y, colour, font}, Format(format, args));
  va_end(args);
  return 0;
}

int LoadSoundHandle(const char* path, int voices, int unionHandle) {
  Record("LoadSoundHandle", {voices, unionHandle}, path);
  // An unregistered sound fails without using up a handle, so later handles do not shift.
  if (!soundFiles.count(path)) return -1;
  return nextHandle++;
}
int PlaySoundHandle(int sound, int playType, int fromStart) {
  Record("PlaySoundHandle", {sound, playType, fromStart});
  // Playing again overwrites the earlier start, so the sound's length is counted afresh.
  soundPlayedAt[sound] = presents;
  return 0;
}
int SoundPlaying(int sound) {
  Record("SoundPlaying", {sound});
  // Numbers not yet handed out, among them the -1 of a failed load, give -1 rather than the 0 of a
  // silent sound.
  if (sound < 1 || sound >= nextHandle) return -1;
  const auto played = soundPlayedAt.find(sound);
  // With FakeSoundFrames at 3, a sound played after 10 presents is playing at 10, 11 and 12 and
  // over at 13.
  return played != soundPlayedAt.end() &&
                 presents - played->second < FakeSoundFrames
             ? 1
             : 0;
}
// The path is not looked up among the registered files, so music needs no registering.
int PlayMusicFile(const char* path, int playType) {
  Record("PlayMusicFile", {playType}, path);
  return 0;
}
int StopMusicFile() {
  Record("StopMusicFile", {});
  return 0;
}
