// A platform that does nothing but hand out handles, sizes and chance, so a
// benchmark measures the game's own logic per frame. Images take the sizes
// the generated Material has where the game's rules use them.
#include <cstring>
#include <random>

#include "platform/harness.h"
#include "platform/platform.h"

namespace {
// 5489 is also the standard's default seed for mt19937, so runs without a seed draw the same
// numbers whether or not ConfigurePlatform was called.
std::mt19937 generator(5489u);
PlatformOptions options;
std::uint32_t reads;
std::uint32_t presents;
int nextHandle = 1;
}  // namespace

// Restarts the chance, the clock and the count of keyboard reads. nextHandle is left alone, so
// handles keep rising from one configured game to the next.
void ConfigurePlatform(const PlatformOptions& o) {
  options = o;
  generator.seed(o.haveSeed ? o.seed : 5489u);
  reads = 0;
  presents = 0;
}
std::uint32_t PresentedFrameCount() { return presents; }

int SetWindowTitle(const char*) { return 0; }
int ChangeWindowMode(int) { return 0; }
int MessageBoxA(void*, const char*, const char*, unsigned) { return 0; }
int InitGameLibrary() { return 0; }
int SetScreenMode(int, int, int, int) { return 0; }
int SetDrawTarget(int) { return 0; }
int EndGameLibrary() { return 0; }
int PumpMessages() {
  // A negative limit means none. With a limit of 3, the first pump after the third PresentFrame
  // returns -1.
  return options.frames >= 0 && presents >= options.frames ? -1 : 0;
}
int ClearDrawTarget() { return 0; }
int PresentFrame() {
  ++presents;
  return 0;
}
// No system keyboard: the letters stay a US keyboard's unless --layout.
bool ReadKeyboardLayout(char32_t*) { return false; }
unsigned KeyboardLayoutChanges() { return 0; }
void NoteInRecord(const char*) {}

int ReadKeyboard(unsigned char* keys) {
  if (options.keySource != nullptr) {
    // The source is given a count of reads from 0, not the number of the presented frame.
    options.keySource(keys, reads++);
  } else {
    std::memset(keys, 0, 256);
  }
  return 0;
}
// Time moves only with PresentFrame, at 16 ms a frame: 60 frames make 960 ms however fast they
// ran.
int MillisecondCount() { return static_cast<int>(presents * 16); }
// Scales a 32-bit draw to 0 through n, both included. The product needs 64 bits: for n = 9 a draw
// of 2147483648 gives 2147483648 * 10 >> 32 = 5.
int RandomUpTo(int n) {
  const std::uint64_t r = generator();
  return static_cast<int>(r * (static_cast<std::uint64_t>(n) + 1) >> 32);
}
int MakeColor(int r, int g, int b) { return (r << 16) | (g << 8) | b; }
int SetKeyColor(int, int, int) { return 0; }
int LoadImageHandle(const char*, int) { return nextHandle++; }
int LoadImageSheet(const char*, int count, int, int, int, int, int* handles,
                   int) {
  for (int i = 0; i < count; ++i) handles[i] = nextHandle++;
  return 0;
}
// The size follows from the handle alone: image 7 is 64 + 2 * 8 = 80 wide and 64 + 0 * 8 = 64
// high. For a handle of 0 or less, width and height stay untouched.
int QueryImageSize(int image, int* width, int* height) {
  if (image <= 0) return -1;
  *width = 64 + image % 5 * 8;
  *height = 64 + image % 7 * 8;
  return 0;
}
int DrawImage(int, int, int, int) { return 0; }
int DrawImageStretched(int, int, int, int, int, int) { return 0; }
int DrawImageMirrored(int, int, int, int) { return 0; }
int DrawRect(int, int, int, int, int, int) { return 0; }
int CreateFontToHandle(const char*, int, int, int, int, int, int, int) {
  return nextHandle++;
}
int SetDefaultFontType(int) { return 0; }
int MeasureText(const char*, int byteLength, int) { return byteLength * 8; }
int MeasureTextWithFont(const char*, int byteLength, int, int) {
  return byteLength * 12;
}
int DrawText(int, int, const char*, int, int) { return 0; }
int DrawTextWithFont(int, int, const char*, int, int, int, int) { return 0; }
int DrawCharacterWithFont(int, int, char32_t, int, int, int) { return 0; }
int MeasureCharacterWithFont(char32_t, int) { return 12; }
int DrawTextFormat(int, int, int, const char*, ...) { return 0; }
int DrawTextFormatWithFont(int, int, int, int, const char*, ...) { return 0; }
int LoadSoundHandle(const char*, int, int) { return nextHandle++; }
int PlaySoundHandle(int, int, int) { return 0; }
int PlayMusicFile(const char*, int) { return 0; }
int StopMusicFile() { return 0; }
