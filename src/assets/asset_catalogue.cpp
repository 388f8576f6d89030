// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "core/texts.h"
#include "manifest/material.h"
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
// Unlike the other image arrays, which start at zero, these start at -1; ResetAssetsState keeps
// that difference.
int KeyCapImages[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int KeyLabelFont = -1;
// Holds copies of the handles in RapierFrames, cut into four rows of five; no picture is loaded
// for it.
int SlashSequences[4][5];

int SwitchSound = -1;
int SlashSound = -1;
int HeavySlashSound = -1;
int HitVoice = -1;
int LetterVoices[LETTER_VOICE_LANGUAGES * 26];

void CreateFonts() {
  // The face is read once, here; the two text fonts keep it until CreateFonts runs again.
  const char* face = GameText(TEXT_FONT_FACE);
  SmallFont = CreateFontToHandle(face, 24, 12, 3, -1, -1, 0, -1);
  BigFont = CreateFontToHandle(face, 48, 24, 3, -1, -1, 0, -1);
  // Bold sans letters, as on the ready-made keyboard pictures, for keyboards
  // the game labels itself; any Gothic face has Latin-1 (é, ü, ß...).
  KeyLabelFont = CreateFontToHandle("Gothic", 15, 7, 2, -1, -1, 0, -1);
}

namespace {

// Where the manifest's files go: its handle names, and the arrays of them.
struct Destination {
  // Matched by its text against the handle name of a manifest entry.
  const char* handle;
  int* handles;
  // The number of ints at handles, held against the manifest's cell count at compile time.
  int size;
};

// N is deduced from the array itself, so the recorded size follows when an array's declaration
// changes.
template <int N>
constexpr Destination To(const char* handle, int (&handles)[N]) {
  return {handle, handles, N};
}
// A single handle is treated as an array of one, so the loader needs no case of its own for it.
constexpr Destination To(const char* handle, int& handle1) {
  return {handle, &handle1, 1};
}

// The globals have static storage, so their addresses are constants and the table can be checked
// at compile time. Entries may stand in any order, as they are found by name, but a new handle
// variable needs its line here before the manifest can name it.
constexpr Destination kDestinations[] = {
    To("TitleImage", TitleImage),
    To("StageBackdrops", StageBackdrops),
    To("EndingImage", EndingImage),
    To("GroundTile", GroundTile),
    To("PortraitFrames", PortraitFrames),
    To("FireWaveFrames", FireWaveFrames),
    To("BurstFrames", BurstFrames),
    To("EnemyBlastFrames", EnemyBlastFrames),
    To("RapierFrames", RapierFrames),
    To("LanceFrames", LanceFrames),
    To("ThunderFrames", ThunderFrames),
    To("SpearFrames", SpearFrames),
    To("FlameFrames", FlameFrames),
    To("ReadyFrames", ReadyFrames),
    To("WalkFrames", WalkFrames),
    To("SlashPoseFrames", SlashPoseFrames),
    To("SpecialPoseFrames", SpecialPoseFrames),
    To("GuardFrames", GuardFrames),
    To("EnemyImages", EnemyImages),
    To("BossImages", BossImages),
    To("KeyboardImages", KeyboardImages),
    To("KeyboardPlate", KeyboardPlate),
    To("KeyCapImages", KeyCapImages),
    To("SwitchSound", SwitchSound),
    To("SlashSound", SlashSound),
    To("HeavySlashSound", HeavySlashSound),
    To("HitVoice", HitVoice),
    To("LetterVoices", LetterVoices),
};
constexpr int kDestinationCount =
    sizeof kDestinations / sizeof kDestinations[0];

// Gives the index into kDestinations, which LoadAssets also uses for its fill counts, or -1 for a
// name that is not in the table.
constexpr int DestinationOf(const char* handle) {
  for (int i = 0; i < kDestinationCount; ++i) {
    if (manifest::SameText(kDestinations[i].handle, handle)) return i;
  }
  return -1;
}

// Every array is filled exactly, and every file has somewhere to go.
constexpr bool ManifestFitsTheHandles() {
  // Too few cells would leave handles unset at the end of an array; too many would make the loader
  // write past it.
  for (const Destination& to : kDestinations) {
    if (manifest::CellsFor(to.handle) != to.size) return false;
  }
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    // An entry with an empty handle name is allowed to have no destination; LoadAssets skips it.
    if (*file.handle && DestinationOf(file.handle) < 0) return false;
  }
  return true;
}
// The loaders do no bounds checks of their own and rely on this. Changing an array's size or the
// manifest alone stops the build here.
static_assert(ManifestFitsTheHandles(),
              "the Material manifest and the handle arrays disagree");

constexpr int kLetterVoicesAt = DestinationOf("LetterVoices");

}  // namespace

// Walks the manifest once and appends each file's handles to its array, so the order of the
// manifest decides the indices. SetKeyColor has to come before the load it is meant for. The
// letter voices are left to LoadLetterVoices.
void LoadAssets() {
  // The platform starts with a black key; it is set again only where the
  // next file needs another.
  manifest::Rgb key = {0, 0, 0};
  // How many handles each destination has so far. If an array is fed by two sheets of 10 cells,
  // the first fills 0 to 9 and the second starts at 10. Being local, the counts start at zero on
  // every call.
  int filled[kDestinationCount] = {};
  char path[96];
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    const int to = DestinationOf(file.handle);
    if (to < 0) continue;  // the tunes, played by name
    // Only a player who asked for them pays for their loading.
    if (to == kLetterVoicesAt) continue;
    int* handles = kDestinations[to].handles + filled[to];
    std::snprintf(path, sizeof path, "./Material/%s", file.path);
    if (!file.IsPicture()) {
      *handles = LoadSoundHandle(path, file.voices, -1);
      ++filled[to];
      continue;
    }
    if (file.key.r != key.r || file.key.g != key.g || file.key.b != key.b) {
      key = file.key;
      SetKeyColor(key.r, key.g, key.b);
    }
    // A grid of more than one cell yields file.cells handles in one call, so the count moves on by
    // that many; a single picture yields one.
    if (file.across * file.down > 1) {
      LoadImageSheet(path, file.cells, file.across, file.down, file.cellWidth,
                     file.cellHeight, handles, 0);
      filled[to] += file.cells;
    } else {
      *handles = LoadImageHandle(path, 0);
      ++filled[to];
    }
  }
  // Has to follow the loop above, which fills RapierFrames. Row 2, column 3 takes frame 5 * 2 + 3
  // = 13.
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 5; ++j) SlashSequences[k][j] = RapierFrames[5 * k + j];
  }
}

// Loads just the entries LoadAssets passes over, in manifest order from index 0. Calling it again
// loads them again and overwrites the earlier handles.
void LoadLetterVoices() {
  int filled = 0;
  char path[96];
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    if (DestinationOf(file.handle) != kLetterVoicesAt) continue;
    std::snprintf(path, sizeof path, "./Material/%s", file.path);
    LetterVoices[filled++] = LoadSoundHandle(path, file.voices, -1);
  }
}

// Taking a reference keeps an array's type, so sizeof covers the whole array and not just a
// pointer.
template <typename T>
static void Zero(T& value) {
  std::memset(&value, 0, sizeof value);
}

// Puts the variables back to the values they have at program start. It releases nothing in the
// platform; the handles are merely forgotten. A new handle variable must be added here too, or it
// keeps its old value over a reset.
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
  // Set one by one to -1, as in the declaration, where Zero would leave 0.
  for (int& cap : KeyCapImages) cap = -1;
  Zero(SlashSequences);
  SwitchSound = SlashSound = HeavySlashSound = HitVoice = -1;
  Zero(LetterVoices);
}
