// SPDX-License-Identifier: GPL-3.0-or-later
// Texts with figures in them, drawn in pieces: every digit, point, sign and
// capital on its own, the words between them whole. The platform keeps each
// text it has drawn, so a new attempt's figures reuse the digits already
// drawn instead of making a new picture for every figure the player reaches.
#pragma once

// Draws the pieces of text from (x, y) in the default font; returns the x
// after it.
int DrawPieces(int x, int y, const char* text, int colour);
// printf-style, then in pieces.
int DrawPiecesFormat(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Draws every piece a figure can be made of (digits, capitals, signs) in
// this colour once a run, off the screen: a later panel naming other letters
// than the first then renders nothing new while it is shown.
void WarmPieces(int colour);
// The same for the words of a format, the text between its figures (each
// conversion stands for one figure or capital): a line first shown late (the
// first miss of a run, say) then renders nothing new either.
void WarmFormat(const char* format, int colour);
// A game started again in the same process (the tests' way) starts with
// none of its texts drawn: everything is warmed again.
void ForgetWarmedPieces();
