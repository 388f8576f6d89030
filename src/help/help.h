// SPDX-License-Identifier: GPL-3.0-or-later
// What stands over the game without being part of it: the help screen (on
// the first start and from F1) and the pause's overlay. They only draw;
// what they stand over keeps its state, and the shell decides when they
// show.
#pragma once

// One screen: a still of the march with arrows to what a new player must
// read (life, gauge, the letter, the boss's life) and the keys.
void DrawHelpScreen();

// A band over the picture that stands still: paused, and how to go on.
void DrawPauseOverlay();
