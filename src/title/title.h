// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen: the menu and the turning ring of enemy pictures.
#pragma once

#include "core/state_json.h"

extern int Cursor;
extern int RingFlag;
extern int HoldUp;
extern int HoldDown;

struct CarouselItem {
  double X, Y, Z;
  int Width, Height;
  // Either one image handle or the ReadyFrames sheet (the centre figure).
  const int* Picture;
};

extern CarouselItem CarouselModel[13];
extern CarouselItem CarouselView[13];
extern int CarouselFrame;
extern int CarouselTick;

void UpdateTitleScene();
void DrawMenuItems(int x);
void MoveMenuCursor();

void InitCarousel();
void RotateCarousel();
void SortCarousel();
void ProjectCarousel();
// Also steps the centre figure's animation, a tick each call.
void DrawCarousel();

// Start-of-program values of the menu and the ring, and the menu's dump.
void ResetTitleState();
void ResetCarouselState();
void WriteTitleState(JsonWriter& json);
