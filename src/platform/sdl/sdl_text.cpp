// SPDX-License-Identifier: GPL-3.0-or-later
// Text: Shift-JIS to UTF-8, Windows face names to installed fonts, outlined
// and anti-aliased rendering, and a cache of rendered strings.
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/cp932_table.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

namespace sorvelin_sdl {
namespace {

// UTF-8 spellings of the Windows faces the game names.
const char kMincho[] = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D";
const char kGothic[] =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
const char kMinchoWord[] = "\xE6\x98\x8E\xE6\x9C\x9D";  // the word "mincho"
const char kGothicWord[] =
    "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // "gothic"

// Room for every text of every screen, the typing results' pieces among
// them, so a warm game renders none anew.
constexpr int kCacheEntries = 512;
constexpr int kMaxCachedText = 256;
constexpr int kUtf8Buffer = 4096;

// What a cached string is looked up by.
struct TextKey {
  bool used = false;
  std::uint32_t hash = 0;
  int font = -1;
  int colour = 0;
  int edge = 0;
  int length = 0;
  bool utf8 = false;  // text is UTF-8 (one character drawn alone), not CP932
  char text[kMaxCachedText];
  std::uint64_t lastUsed = 0;
};

// A rendered string: its pixels and their alpha runs.
struct CachedText {
  TextKey key;
  SDL_Surface* surface = nullptr;
  AlphaRuns runs;
  int offset = 0;  // the outline reaches this far left of and above (x, y)
  std::uint64_t serial = 0;  // which rendering: one of gTextRenders
};

CachedText gCache[kCacheEntries];

// Widths measured before: the font renderer's own glyph cache is small and
// keyed loosely, so Japanese texts measured every frame would load glyphs
// (and allocate) again and again.
struct MeasuredText {
  TextKey key;
  int width = 0;
};
MeasuredText gMeasured[kCacheEntries];
std::uint64_t gCacheClock = 0;
std::uint64_t gTextRenders = 0;
bool gFontconfigUp = false;
bool gWarnedNoJapanese = false;
bool gWarnedNoFont = false;

struct FaceFile {
  std::string face;
  std::string file;
};
std::vector<FaceFile> gFaceFiles;

bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

#ifdef __EMSCRIPTEN__
// The web build carries the two IPA faces the native game finds through
// fontconfig for "serif" and "sans-serif" in Japanese, at fixed paths, cut
// down to the characters the game's texts use and so renamed, as the IPA
// Font License asks of a derived font; no other family exists.
std::string MatchFamily(const char* family, bool exactFamily, bool& japanese,
                        bool latin = false) {
  (void)latin;
  japanese = !exactFamily;
  if (exactFamily) return std::string();
  return std::strcmp(family, "serif") == 0
             ? "/fonts/sorvelin-mincho-subset.ttf"
             : "/fonts/sorvelin-gothic-subset.ttf";
}
#else
// Asks fontconfig for a family, preferring Japanese coverage unless latin;
// empty if none. japanese tells whether the match has it.
std::string MatchFamily(const char* family, bool exactFamily, bool& japanese,
                        bool latin = false) {
  japanese = false;
  if (!gFontconfigUp) gFontconfigUp = FcInit();
  if (!gFontconfigUp) return std::string();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG,
                     reinterpret_cast<const FcChar8*>(latin ? "en" : "ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::string();
  std::string file;
  FcChar8* value = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
    file = reinterpret_cast<const char*>(value);
  }
  if (exactFamily) {
    FcChar8* got = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &got) != FcResultMatch ||
        strcasecmp(reinterpret_cast<const char*>(got), family) != 0) {
      file.clear();
    }
  }
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch) {
    japanese = FcCharSetHasChar(chars, 0x3042) &&  // hiragana a
               FcCharSetHasChar(chars, 0x65AC);    // the kanji of the title
  }
  FcPatternDestroy(match);
  return file;
}
#endif

// The font file for a face named by the game (UTF-8).
std::string FontFileFor(const std::string& face) {
  for (const FaceFile& f : gFaceFiles) {
    if (f.face == face) return f.file;
  }
  bool japanese = false;
  std::string file;
  const bool mincho = face == kMincho ||
                      face.find(kMinchoWord) != std::string::npos ||
                      strcasestr(face.c_str(), "mincho") != nullptr;
  const bool gothic = face == kGothic ||
                      face.find(kGothicWord) != std::string::npos ||
                      strcasestr(face.c_str(), "gothic") != nullptr;
  if (mincho) {
    file = MatchFamily("serif", false, japanese);
  } else if (gothic) {
    file = MatchFamily("sans-serif", false, japanese);
  } else if (!face.empty()) {
    file = MatchFamily(face.c_str(), true, japanese);
  }
  if (file.empty() || !japanese) {
    file = MatchFamily("sans-serif", false, japanese);
  }
  if (!japanese) {
    // Without Japanese glyphs a font asked for them is a poor match (a
    // mathematical font, say); one chosen for Latin text draws the letters
    // to type, the counters and the menu's Latin items well.
    bool unused = false;
    const std::string latin = MatchFamily("sans-serif", false, unused, true);
    if (!latin.empty()) file = latin;
  }
  if (!japanese && !gWarnedNoJapanese) {
    gWarnedNoJapanese = true;
    if (file.empty()) {
      Log("no font found at all, so no text is drawn (install "
          "fonts-ipafont-gothic)");
    } else {
      Log("no Japanese font found: drawing with %s, which lacks the Japanese "
          "texts (install fonts-ipafont-gothic and fonts-ipafont-mincho)",
          file.c_str());
    }
  }
  gFaceFiles.push_back({face, file});
  return file;
}

// The font files mapped into memory, each once. FreeType reads a face's
// tables and glyphs in many small pieces, and through SDL's file reader each
// piece was a seek and a read: the title's first texts took 7,000 system
// calls. Read from memory, as FreeType itself reads a file it opens.
struct MappedFont {
  std::string file;
  void* data = nullptr;
  std::size_t size = 0;
};
std::vector<MappedFont> gMappedFonts;

const MappedFont* MapFont(const std::string& file) {
  for (const MappedFont& m : gMappedFonts) {
    if (m.file == file) return &m;
  }
#ifdef __EMSCRIPTEN__
  return nullptr;  // the page's fonts are in memory already
#endif
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* data = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      st.st_size <= INT_MAX) {
    data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                MAP_PRIVATE, fd, 0);
  }
  close(fd);
  if (data == MAP_FAILED) return nullptr;
  gMappedFonts.push_back({file, data, static_cast<std::size_t>(st.st_size)});
  return &gMappedFonts.back();
}

void UnmapFonts() {
  for (const MappedFont& m : gMappedFonts) munmap(m.data, m.size);
  gMappedFonts.clear();
  gMappedFonts.shrink_to_fit();
}

// A file that cannot be mapped is opened as before, for its own error.
TTF_Font* OpenFace(const std::string& file, int size) {
  const MappedFont* mapped = MapFont(file);
  if (!mapped) return TTF_OpenFont(file.c_str(), size);
  SDL_RWops* memory =
      SDL_RWFromConstMem(mapped->data, static_cast<int>(mapped->size));
  return memory ? TTF_OpenFontRW(memory, 1, size) : nullptr;
}

bool OpenFont(Font& font) {
  font.face = OpenFace(font.file, font.size);
  if (!font.face) {
    if (!gWarnedNoFont) {
      gWarnedNoFont = true;
      Log("cannot open font %s: %s", font.file.c_str(), TTF_GetError());
    }
    return false;
  }
  int style = TTF_STYLE_NORMAL;
  if (font.thickness >= 7) style |= TTF_STYLE_BOLD;
  TTF_SetFontStyle(font.face, style);
  if (font.type & 1) {
    font.outline = OpenFace(font.file, font.size);
    if (font.outline) {
      TTF_SetFontStyle(font.outline, style);
      TTF_SetFontOutline(font.outline, font.edge);
    }
  }
  return true;
}

void CloseFont(Font& font) {
  if (font.outline) TTF_CloseFont(font.outline);
  if (font.face) TTF_CloseFont(font.face);
  font.outline = nullptr;
  font.face = nullptr;
}

const Font* FontAt(int index) {
  Backend& b = State();
  if (index < 0 || index >= static_cast<int>(b.fonts.size())) return nullptr;
  const Font& f = b.fonts[index];
  return f.face ? &f : nullptr;
}

std::uint32_t Hash(const char* text, int length, int font, int colour, int edge,
                   bool utf8) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t v) {
    h ^= v;
    h *= 16777619u;
  };
  for (int i = 0; i < length; ++i) mix(static_cast<unsigned char>(text[i]));
  mix(static_cast<std::uint32_t>(font));
  mix(static_cast<std::uint32_t>(colour));
  mix(static_cast<std::uint32_t>(edge));
  if (utf8) mix(0x55u);
  return h;
}

// The entry of a cache holding this text in this font, colour and edge, or
// the one to reuse for it (an unused one, else the least recently used);
// hit says which. Either way it counts as used now.
template <typename Entry, std::size_t N>
Entry& FindText(Entry (&cache)[N], const char* text, int length, int font,
                int colour, int edge, bool& hit, bool utf8 = false) {
  const std::uint32_t hash = Hash(text, length, font, colour, edge, utf8);
  Entry* oldest = &cache[0];
  hit = false;
  for (Entry& e : cache) {
    const TextKey& k = e.key;
    if (k.used && k.hash == hash && k.font == font && k.colour == colour &&
        k.edge == edge && k.length == length && k.utf8 == utf8 &&
        std::memcmp(k.text, text, length) == 0) {
      hit = true;
      oldest = &e;
      break;
    }
    if (!k.used) {
      if (oldest->key.used) oldest = &e;
    } else if (oldest->key.used && k.lastUsed < oldest->key.lastUsed) {
      oldest = &e;
    }
  }
  TextKey& k = oldest->key;
  if (!hit) {
    k.used = false;
    k.hash = hash;
    k.font = font;
    k.colour = colour;
    k.edge = edge;
    k.length = length;
    k.utf8 = utf8;
    std::memcpy(k.text, text, length);
  }
  k.lastUsed = ++gCacheClock;
  return *oldest;
}

SDL_Color ColourOf(int colour) {
  return SDL_Color{static_cast<Uint8>((colour >> 16) & 0xFF),
                   static_cast<Uint8>((colour >> 8) & 0xFF),
                   static_cast<Uint8>(colour & 0xFF), 255};
}

SDL_Surface* RenderLine(TTF_Font* face, const char* utf8, int colour,
                        bool smooth) {
  SDL_Surface* s = smooth ? TTF_RenderUTF8_Blended(face, utf8, ColourOf(colour))
                          : TTF_RenderUTF8_Solid(face, utf8, ColourOf(colour));
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

// Renders one string into a new ARGB8888 surface, outline included.
SDL_Surface* RenderText(const Font& font, const char* text, int length,
                        int colour, int edge, int& offset,
                        bool isUtf8 = false) {
  char utf8[kUtf8Buffer];
  if (isUtf8) {
    std::memcpy(utf8, text, length);
    utf8[length] = '\0';
  } else if (!Cp932ToUtf8(text, length, utf8, sizeof utf8)) {
    return nullptr;
  }
  ++gTextRenders;
  const bool smooth = (font.type & 2) != 0;
  SDL_Surface* body = RenderLine(font.face, utf8, colour, smooth);
  if (!body) return nullptr;
  offset = 0;
  if (font.outline) {
    SDL_Surface* rim = RenderLine(font.outline, utf8, edge, smooth);
    if (rim) {
      offset = font.edge;
      SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
      SDL_Rect at{offset, offset, body->w, body->h};
      SDL_BlitSurface(body, nullptr, rim, &at);
      SDL_FreeSurface(body);
      body = rim;
    }
  }
  return body;
}

int DrawWithFont(int x, int y, const char* text, int colour, int fontIndex,
                 int edgeColour, bool utf8 = false) {
  Backend& b = State();
  const Font* font = FontAt(fontIndex);
  if (!font || !text || !b.renderer) return -1;
  const int length = utf8 ? static_cast<int>(std::strlen(text))
                          : WholeCharacterLength(text, 1 << 30);
  if (length == 0) return 0;
  const int edge = font->outline ? edgeColour : 0;
  if (length > kMaxCachedText) {
    int offset = 0;
    SDL_Surface* s =
        RenderText(*font, text, length, colour, edge, offset, utf8);
    if (!s) return -1;
    AlphaRuns runs;
    CutIntoRuns(s, runs);
    BlitRuns(s, runs, 0, SDL_Rect{0, 0, s->w, s->h},
             SDL_Rect{x - offset, y - offset, s->w, s->h});
    SDL_FreeSurface(s);
    return 0;
  }
  bool hit = false;
  CachedText* slot =
      &FindText(gCache, text, length, fontIndex, colour, edge, hit, utf8);
  if (!hit) {
    SettleDrawsFrom(slot->surface);
    SDL_FreeSurface(slot->surface);
    slot->surface =
        RenderText(*font, text, length, colour, edge, slot->offset, utf8);
    if (!slot->surface) return -1;
    CutIntoRuns(slot->surface, slot->runs);
    slot->key.used = true;
    slot->serial = gTextRenders;
  }
  const SDL_Surface* s = slot->surface;
  BlitRuns(s, slot->runs, slot->serial, SDL_Rect{0, 0, s->w, s->h},
           SDL_Rect{x - slot->offset, y - slot->offset, s->w, s->h});
  return 0;
}

int SumOfAdvances(const Font* font, const char* text, int length);

int MeasureWithFont(const char* text, int byteLength, int fontIndex) {
  const Font* font = FontAt(fontIndex);
  if (!font || !text) return -1;
  const int length = WholeCharacterLength(text, byteLength);
  if (length == 0) return 0;
  if (length > kMaxCachedText) return SumOfAdvances(font, text, length);
  bool hit = false;
  MeasuredText& slot = FindText(gMeasured, text, length, fontIndex, 0, 0, hit);
  if (!hit) {
    slot.width = SumOfAdvances(font, text, length);
    slot.key.used = true;
  }
  return slot.width;
}

int SumOfAdvances(const Font* font, const char* text, int length) {
  char utf8[kUtf8Buffer];
  if (!Cp932ToUtf8(text, length, utf8, sizeof utf8)) return 0;
  int width = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    Uint32 cp = *p++;
    int more = 0;
    if (cp >= 0xF0) {
      cp &= 0x07;
      more = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      more = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      more = 1;
    }
    for (; more > 0 && (*p & 0xC0) == 0x80; --more)
      cp = (cp << 6) | (*p++ & 0x3F);
    int advance = 0;
    if (TTF_GlyphMetrics32(font->face, cp, nullptr, nullptr, nullptr, nullptr,
                           &advance) == 0) {
      width += advance;
    }
  }
  return width;
}

int NewFont(const std::string& faceUtf8, int size, int thickness, int type,
            int edge, bool italic) {
  Backend& b = State();
  Font font;
  font.size = size > 0 ? size : 16;
  font.thickness = thickness >= 0 ? thickness : 6;
  font.type = type & 3;
  font.edge = edge >= 1 ? edge : 1;
  font.file = FontFileFor(faceUtf8);
  if (font.file.empty() || !OpenFont(font)) return -1;
  if (italic) {
    TTF_SetFontStyle(font.face, TTF_GetFontStyle(font.face) | TTF_STYLE_ITALIC);
    if (font.outline) {
      TTF_SetFontStyle(font.outline,
                       TTF_GetFontStyle(font.outline) | TTF_STYLE_ITALIC);
    }
  }
  b.fonts.push_back(font);
  return static_cast<int>(b.fonts.size()) - 1;
}

}  // namespace

std::string FontFileForFace(const std::string& faceUtf8) {
  return FontFileFor(faceUtf8);
}

bool Cp932ToUtf8(const char* text, std::size_t length, char* out,
                 std::size_t outSize) {
  if (outSize == 0) return false;
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char16_t c = lead < 0x80 ? lead : Cp932SingleByte(lead);
    std::size_t used = 1;
    if (c == 0 && lead != 0 && i + 1 < length) {
      c = Cp932DoubleByte(lead, static_cast<unsigned char>(text[i + 1]));
      used = c != 0 ? 2 : 1;
    }
    // A byte that is not Shift-JIS shows as '?' rather than ending the text;
    // its next byte is read afresh, as iconv does.
    if (c == 0 && lead != 0) c = '?';
    const std::size_t size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (at + size > outSize - 1) break;
    if (size == 1) {
      out[at++] = static_cast<char>(c);
    } else if (size == 2) {
      out[at++] = static_cast<char>(0xC0 | (c >> 6));
      out[at++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[at++] = static_cast<char>(0xE0 | (c >> 12));
      out[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[at++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    i += used;
  }
  out[at] = '\0';
  return at != 0;
}

int WholeCharacterLength(const char* text, int byteLength) {
  int i = 0;
  while (i < byteLength && text[i] != '\0') {
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= byteLength || text[i + 1] == '\0') break;
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

void ResetTextCache() {
  for (CachedText& c : gCache) {
    SettleDrawsFrom(c.surface);
    SDL_FreeSurface(c.surface);
    c.surface = nullptr;
    c.runs = AlphaRuns();
    c.key = TextKey();
  }
  for (MeasuredText& m : gMeasured) m.key = TextKey();
}

bool AnyFontInstalled() {
  bool japanese = false;
  const bool found = !MatchFamily("sans-serif", false, japanese, true).empty();
  return found;
}

bool StartText() {
  Backend& b = State();
  b.fonts.clear();
  // Element 0 is the default font; handles of created fonts start at 1.
  Font placeholder;
  b.fonts.push_back(placeholder);
  const int made = NewFont(kGothic, 16, 6, b.defaultFontType, 1, false);
  if (made < 0) return false;
  b.fonts[0] = b.fonts[made];
  b.fonts.pop_back();
  return true;
}

void EndText() {
  Backend& b = State();
  ResetTextCache();
  for (Font& f : b.fonts) CloseFont(f);
  b.fonts.clear();
  b.fonts.shrink_to_fit();
  UnmapFonts();
  gFaceFiles.clear();
#ifndef __EMSCRIPTEN__
  if (gFontconfigUp) FcFini();
#endif
  gFontconfigUp = false;
}

}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

std::uint64_t TextRenderCount() { return gTextRenders; }

int CreateFontToHandle(const char* face, int size, int thickness, int type, int,
                       int edgeSize, int italic, int) {
  Backend& b = State();
  if (!b.initialised || !face) return -1;
  char utf8[256];
  Cp932ToUtf8(face, std::strlen(face), utf8, sizeof utf8);
  return NewFont(utf8, size, thickness, type, edgeSize, italic != 0);
}

int SetDefaultFontType(int type) {
  Backend& b = State();
  b.defaultFontType = type & 3;
  if (!b.initialised || b.fonts.empty() || !b.fonts[0].face) return 0;
  Font& f = b.fonts[0];
  if (f.type == b.defaultFontType) return 0;
  ResetTextCache();
  CloseFont(f);
  f.type = b.defaultFontType;
  return OpenFont(f) ? 0 : -1;
}

int MeasureText(const char* text, int byteLength, int) {
  return MeasureWithFont(text, byteLength, 0);
}

int MeasureTextWithFont(const char* text, int byteLength, int font, int) {
  if (font < 1) return -1;
  return MeasureWithFont(text, byteLength, font);
}

int DrawText(int x, int y, const char* text, int colour, int edgeColour) {
  return DrawWithFont(x, y, text, colour, 0, edgeColour);
}

int DrawTextWithFont(int x, int y, const char* text, int colour, int font,
                     int edgeColour, int) {
  if (font < 1) return -1;
  return DrawWithFont(x, y, text, colour, font, edgeColour);
}

int DrawCharacterWithFont(int x, int y, char32_t c, int colour, int font,
                          int edgeColour) {
  if (font < 1) return -1;
  if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return -1;
  }
  char utf8[5] = {};
  if (c < 0x80) {
    utf8[0] = static_cast<char>(c);
  } else if (c < 0x800) {
    utf8[0] = static_cast<char>(0xC0 | (c >> 6));
    utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8[0] = static_cast<char>(0xE0 | (c >> 12));
    utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    utf8[0] = static_cast<char>(0xF0 | (c >> 18));
    utf8[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return DrawWithFont(x, y, utf8, colour, font, edgeColour, true);
}

int MeasureCharacterWithFont(char32_t c, int font) {
  const Font* f = font < 1 ? nullptr : FontAt(font);
  if (!f) return -1;
  int advance = 0;
  if (TTF_GlyphMetrics32(f->face, static_cast<Uint32>(c), nullptr, nullptr,
                         nullptr, nullptr, &advance) != 0) {
    return -1;
  }
  return advance;
}

int DrawTextFormat(int x, int y, int colour, const char* format, ...) {
  if (!format) return -1;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return DrawWithFont(x, y, text, colour, 0, MakeColor(0, 0, 0));
}

int DrawTextFormatWithFont(int x, int y, int colour, int font,
                           const char* format, ...) {
  if (!format || font < 1) return -1;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return DrawWithFont(x, y, text, colour, font, MakeColor(0, 0, 0));
}
