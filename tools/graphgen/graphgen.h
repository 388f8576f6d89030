// SPDX-License-Identifier: GPL-3.0-or-later
// The Material picture generator: shared drawing helpers and the list of
// every picture the game loads.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "manifest/material.h"

namespace gg {

constexpr double kPi = 3.14159265358979323846;

// How a picture is keyed and written.
enum class Kind {
  kOpaqueJpg,   // full-screen scenes: opaque, JPEG
  kOpaquePng,   // opaque PNG (ground tile)
  kPoseSheet,   // opaque PNG on the pose key colour, hard edges only
  kAlphaPng,    // soft alpha PNG, never pure white (white is their key)
  kKeyedAlpha,  // soft alpha PNG drawn with the black key (keyboards)
  kBlackBmp,    // 24-bit BMP on pure black, no pure black inside
};

struct Rgb {
  double r, g, b;
};

// Draws one cell (or the whole picture when cells == 1) with the origin at
// the cell's top-left corner, clipped to it.
using CellPainter = void (*)(cairo_t* cr, int cell);

struct Picture {
  const char* file;  // under Graph/
  Kind kind;
  int across, down, cellW, cellH, cells;
  CellPainter paint;
  bool usesText;      // cairo toy text: drawn on the main thread
  manifest::Rgb key;  // the colour the game keys it by
};

// Every picture of the manifest, in its order, with its drawing.
const std::vector<Picture>& Catalogue();

// A small deterministic generator (xorshift-style), one per drawing.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  double Uniform() { return (Next() & 0xFFFFFF) / double(0x1000000); }
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
};

// Colour and shape helpers.
inline void SetRgb(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}
inline void SetRgba(cairo_t* cr, Rgb c, double a) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, a);
}
inline Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Shade(Rgb a, double k) {
  return {std::fmin(255, a.r * k), std::fmin(255, a.g * k),
          std::fmin(255, a.b * k)};
}
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double Clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
inline double Smooth(double t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

void Circle(cairo_t* cr, double x, double y, double r);
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry);
void Poly(cairo_t* cr, const double* xy, int points);
// Fills the current path and strokes its outline.
void FillStroke(cairo_t* cr, Rgb fill, Rgb line, double width);
// A limb: thick round-capped segment drawn with an outline.
void Capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double w,
             Rgb fill, Rgb line);
// A radial glow of colour c fading to nothing at radius r.
void Glow(cairo_t* cr, double x, double y, double r, Rgb c, double a);

// Painters, by file.
void PaintTitle(cairo_t* cr, int cell);
void PaintBackdrop0(cairo_t* cr, int cell);
void PaintBackdrop1(cairo_t* cr, int cell);
void PaintBackdrop2(cairo_t* cr, int cell);
void PaintBackdrop3(cairo_t* cr, int cell);
void PaintEnding(cairo_t* cr, int cell);
void PaintGroundTile(cairo_t* cr, int cell);
void PaintKeyboard0(cairo_t* cr, int cell);
void PaintKeyboard1(cairo_t* cr, int cell);
void PaintKeyboard2(cairo_t* cr, int cell);
void PaintKeyboard3(cairo_t* cr, int cell);
void PaintKeyboardPlate(cairo_t* cr, int cell);
void PaintKeyCap(cairo_t* cr, int cell);

void PaintFace(cairo_t* cr, int cell);
void PaintReady(cairo_t* cr, int cell);
void PaintWalk(cairo_t* cr, int cell);
void PaintSlash(cairo_t* cr, int cell);
void PaintHighStrike(cairo_t* cr, int cell);
void PaintGuard(cairo_t* cr, int cell);

void PaintFireWave(cairo_t* cr, int cell);
void PaintBurst(cairo_t* cr, int cell);
void PaintEnemyBlast(cairo_t* cr, int cell);
void PaintRapier(cairo_t* cr, int cell);
void PaintLance(cairo_t* cr, int cell);
void PaintThunder(cairo_t* cr, int cell);
void PaintSpear(cairo_t* cr, int cell);
void PaintFlame(cairo_t* cr, int cell);

// Enemies 0..11 and bosses 0..3: the picture's size, and its painter.
struct CreatureSize {
  int w, h;
};
CreatureSize EnemySize(int n);
CreatureSize BossSize(int n);
void PaintEnemy(cairo_t* cr, int n);
void PaintBoss(cairo_t* cr, int n);

// A surface as PNG into an open file.
bool WritePng(cairo_surface_t* s, std::FILE* out);
// The same at path, whole or not at all; false with the reason in error.
bool WritePngWhole(cairo_surface_t* s, const std::string& path,
                   std::string& error);

// The review sheet of every picture, from the rendered surfaces; false if
// it could not be written.
bool WriteContactSheet(const std::string& path,
                       const std::vector<Picture>& pictures,
                       const std::vector<cairo_surface_t*>& surfaces);

}  // namespace gg
