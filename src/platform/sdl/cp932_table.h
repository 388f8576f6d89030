// SPDX-License-Identifier: GPL-3.0-or-later
// Windows Shift-JIS (code page 932) to Unicode, as glibc's iconv decodes it,
// but carried by the game itself so that every build, the web one included,
// draws the same characters for the same bytes.
#pragma once

// The character of a one-byte code (ASCII or half-width katakana); 0 when
// the byte is a lead byte or has no character.
char16_t Cp932SingleByte(unsigned char byte);

// The character of a lead byte and its trail byte; 0 when the pair has none.
char16_t Cp932DoubleByte(unsigned char lead, unsigned char trail);
