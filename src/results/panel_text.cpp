// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/panel_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/palette.h"
#include "platform/platform.h"

namespace {

// The first byte of a two-byte Shift-JIS character; the bytes between the two ranges are
// single-byte katakana.
bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A piece of its own: what varies from one attempt to the next.
bool StandsAlone(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '%' || c == '-' || c == '+';
}

}  // namespace

int DrawPieces(int x, int y, const char* text, int colour) {
  char piece[128];
  const char* p = text;
  while (*p != '\0') {
    int n = 0;
    if (StandsAlone(*p)) {
      piece[n++] = *p++;
    } else {
      // Stopping at 126 leaves room for a whole two-byte character and the terminator in the 128
      // bytes; longer words go on in the next piece.
      while (*p != '\0' && !StandsAlone(*p) &&
             n < static_cast<int>(sizeof piece) - 2) {
        // The second byte can equal a capital such as 'A', so both bytes are copied together, or
        // StandsAlone would split the character. A lead byte at the very end is copied alone, so
        // the terminator is not skipped.
        if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
          piece[n++] = *p++;
        }
        piece[n++] = *p++;
      }
    }
    piece[n] = '\0';
    // Spaces only move the pen.
    bool blank = true;
    for (int i = 0; i < n && blank; ++i) blank = piece[i] == ' ';
    if (!blank) DrawText(x, y, piece, colour, NearBlack);
    // The pen moves by the measured width even for a blank piece, which keeps the gap between
    // words.
    x += MeasureText(piece, n, 0);
  }
  return x;
}

int DrawPiecesFormat(int x, int y, int colour, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Text beyond 255 bytes is cut off here.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return DrawPieces(x, y, text, colour);
}

namespace {

// What has been warmed since the platform's texts were last all new.
constexpr int kKeptColours = 8;
int gWarmedColours[kKeptColours];
int gWarmedColourCount = 0;
constexpr int kKeptFormats = 64;
const char* gWarmedFormats[kKeptFormats];
int gWarmedFormatColours[kKeptFormats];
int gWarmedFormatCount = 0;

}  // namespace

void ForgetWarmedPieces() {
  // Resetting the counts is enough: the searches never look past them.
  gWarmedColourCount = 0;
  gWarmedFormatCount = 0;
}

void WarmPieces(int colour) {
  for (int i = 0; i < gWarmedColourCount; ++i) {
    if (gWarmedColours[i] == colour) return;
  }
  // With the list full, a ninth colour is not warmed; its pieces are first rendered when they are
  // shown.
  if (gWarmedColourCount == kKeptColours) return;
  gWarmedColours[gWarmedColourCount++] = colour;
  // These are exactly the characters StandsAlone accepts; the two must change together.
  const char* const pieces = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.%-+";
  for (const char* p = pieces; *p != '\0'; ++p) {
    const char piece[2] = {*p, '\0'};
    DrawText(0, -64, piece, colour, NearBlack);
    MeasureText(piece, 1, 0);
  }
}

void WarmFormat(const char* format, int colour) {
  for (int i = 0; i < gWarmedFormatCount; ++i) {
    // Formats are compared by address, not by content, so equal text at another address is warmed
    // again.
    if (gWarmedFormats[i] == format && gWarmedFormatColours[i] == colour)
      return;
  }
  if (gWarmedFormatCount == kKeptFormats) return;
  gWarmedFormats[gWarmedFormatCount] = format;
  gWarmedFormatColours[gWarmedFormatCount++] = colour;
  // A '%' is never the second byte of a Shift-JIS character.
  char text[256];
  // Builds a sample line with '0' for each conversion, so DrawPieces cuts the words where real
  // figures would: "%5.1f%%" becomes "0%".
  int n = 0;
  for (const char* p = format; *p != '\0' && n < 255; ++p) {
    if (*p != '%') {
      text[n++] = *p;
    } else if (p[1] == '%') {
      text[n++] = *++p;
    } else {
      while (p[1] != '\0' && std::strchr("-+ #0123456789.hlLjzt", p[1])) ++p;
      // The format ended inside a conversion, so there is nothing more to draw.
      if (p[1] == '\0') break;
      ++p;
      text[n++] = '0';
    }
  }
  text[n] = '\0';
  DrawPieces(0, -64, text, colour);
}
