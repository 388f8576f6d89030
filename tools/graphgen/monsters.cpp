// SPDX-License-Identifier: GPL-3.0-or-later
// The twelve marching enemies and the four bosses. Each is drawn facing
// right and mirrored so that it faces left, walking in towards the player,
// with its feet on the bottom row of its picture.
#include <cmath>
#include <cstdio>

#include "graphgen.h"

namespace gg {
namespace {

const Rgb kInk = {24, 18, 28};
const double kLineW = 2.2;

// A closed smooth outline through the points (Catmull-Rom as Beziers).
void Blob(cairo_t* cr, const double* xy, int n) {
  auto P = [&](int i) {
    i = (i % n + n) % n;
    return std::make_pair(xy[2 * i], xy[2 * i + 1]);
  };
  cairo_move_to(cr, xy[0], xy[1]);
  for (int i = 0; i < n; ++i) {
    auto p0 = P(i - 1), p1 = P(i), p2 = P(i + 1), p3 = P(i + 2);
    cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6,
                   p1.second + (p2.second - p0.second) / 6,
                   p2.first - (p3.first - p1.first) / 6,
                   p2.second - (p3.second - p1.second) / 6, p2.first,
                   p2.second);
  }
  cairo_close_path(cr);
}

void Fill(cairo_t* cr, Rgb c) { FillStroke(cr, c, kInk, kLineW); }

// The pictures have no alpha, so light may only fall on what is already
// drawn: a glow here tints the figure and never leaves a halo on the key.
void Light(cairo_t* cr, double x, double y, double r, Rgb c, double a) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  gg::Glow(cr, x, y, r, c, a);
  cairo_restore(cr);
}

void PolyFill(cairo_t* cr, std::initializer_list<double> xy, Rgb c) {
  Poly(cr, xy.begin(), int(xy.size() / 2));
  Fill(cr, c);
}
void BlobFill(cairo_t* cr, std::initializer_list<double> xy, Rgb c) {
  Blob(cr, xy.begin(), int(xy.size() / 2));
  Fill(cr, c);
}
void Limb(cairo_t* cr, double x1, double y1, double x2, double y2, double w,
          Rgb c) {
  Capsule(cr, x1, y1, x2, y2, w, c, kInk);
}
void Dot(cairo_t* cr, double x, double y, double r, Rgb c) {
  Circle(cr, x, y, r);
  Fill(cr, c);
}
// A glowing eye: soft halo then a bright core.
void Eye(cairo_t* cr, double x, double y, double r, Rgb c) {
  Light(cr, x, y, r * 2.6, c, 0.7);
  Circle(cr, x, y, r);
  SetRgb(cr, Mix(c, {255, 250, 220}, 0.5));
  cairo_fill(cr);
}
// A shape shaded top-lit: a lighter band over the upper part of a path.
void Sheen(cairo_t* cr, double x, double y, double rx, double ry, Rgb c,
           double a) {
  cairo_save(cr);
  Ellipse(cr, x, y, rx, ry);
  SetRgba(cr, c, a);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ---- Stage 1: plains ----

void Slime(cairo_t* cr) {
  // The body is the pose key colour on purpose: inside an enemy picture it
  // must still be drawn (the enemies' key is black).
  const Rgb body = {130, 210, 150};
  BlobFill(
      cr,
      {4, 46, 10, 30, 24, 14, 36, 4, 42, 14, 54, 24, 61, 38, 60, 47, 32, 47.5},
      body);
  Sheen(cr, 24, 20, 6, 4, {235, 255, 240}, 0.8);
  Ellipse(cr, 32, 46, 27, 2.5);
  SetRgba(cr, {40, 110, 70}, 0.6);
  cairo_fill(cr);
  Dot(cr, 42, 28, 4.5, {250, 250, 245});
  Dot(cr, 53, 29, 4, {250, 250, 245});
  Dot(cr, 43.5, 28.5, 2, kInk);
  Dot(cr, 54.2, 29.5, 1.8, kInk);
  cairo_move_to(cr, 44, 37);
  cairo_curve_to(cr, 47, 40, 51, 40, 54, 37);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

void Goblin(cairo_t* cr) {
  const Rgb skin = {128, 150, 64}, dark = {92, 108, 44}, cloth = {120, 78, 46};
  // Back leg, back arm.
  Limb(cr, 26, 62, 22, 86, 7, dark);
  Limb(cr, 22, 44, 14, 60, 6, dark);
  // Club held up behind.
  Limb(cr, 14, 60, 6, 30, 4, {110, 74, 40});
  BlobFill(cr, {2, 30, 4, 14, 12, 10, 14, 26, 8, 34}, {130, 90, 50});
  Dot(cr, 6, 18, 1.5, {200, 200, 190});
  Dot(cr, 11, 24, 1.5, {200, 200, 190});
  // Front leg.
  Limb(cr, 34, 62, 40, 86, 7.5, skin);
  PolyFill(cr, {34, 84, 48, 84, 48, 88, 34, 88}, {80, 60, 40});
  PolyFill(cr, {16, 84, 28, 84, 28, 88, 16, 88}, {70, 50, 34});
  // Body and loincloth.
  BlobFill(cr, {18, 42, 30, 34, 42, 40, 42, 58, 30, 66, 18, 58}, skin);
  PolyFill(cr, {18, 56, 42, 56, 40, 70, 30, 66, 20, 70}, cloth);
  // Head with long ears and a nose.
  BlobFill(cr, {20, 22, 30, 10, 44, 12, 50, 24, 44, 36, 28, 36}, skin);
  PolyFill(cr, {22, 20, 4, 8, 22, 28}, skin);
  PolyFill(cr, {44, 16, 60, 6, 46, 24}, skin);
  PolyFill(cr, {48, 22, 58, 28, 48, 30}, dark);
  Eye(cr, 42, 20, 2.2, {255, 220, 60});
  PolyFill(cr, {36, 31, 48, 31, 46, 34, 38, 34}, {240, 236, 220});
  // Front arm reaching forward with claws.
  Limb(cr, 36, 44, 52, 52, 6.5, skin);
  PolyFill(cr, {52, 48, 60, 50, 54, 56}, skin);
}

void Wolf(cairo_t* cr) {
  const Rgb fur = {118, 118, 132}, dark = {82, 82, 98}, belly = {170, 168, 176};
  // Far legs.
  Limb(cr, 30, 44, 24, 70, 6, dark);
  Limb(cr, 74, 44, 82, 70, 6, dark);
  // Tail.
  BlobFill(cr, {22, 30, 2, 18, 4, 30, 10, 40, 24, 42}, fur);
  // Body.
  BlobFill(cr, {20, 34, 40, 24, 66, 24, 86, 28, 90, 44, 72, 52, 44, 52, 24, 48},
           fur);
  Sheen(cr, 54, 30, 22, 4, {200, 200, 214}, 0.35);
  BlobFill(cr, {46, 50, 72, 50, 66, 54, 50, 54}, belly);
  // Near legs with paws.
  Limb(cr, 36, 46, 40, 70, 7, fur);
  Limb(cr, 80, 44, 88, 70, 7, fur);
  PolyFill(cr, {36, 67, 46, 67, 46, 72, 36, 72}, dark);
  PolyFill(cr, {84, 67, 94, 67, 94, 72, 84, 72}, dark);
  PolyFill(cr, {20, 67, 30, 67, 30, 72, 20, 72}, dark);
  PolyFill(cr, {78, 67, 86, 67, 86, 72, 78, 72}, dark);
  // Head, snout and ears.
  BlobFill(cr, {78, 22, 88, 12, 98, 16, 103, 24, 100, 30, 88, 34, 80, 32}, fur);
  PolyFill(cr, {80, 16, 82, 2, 90, 12}, dark);
  PolyFill(cr, {86, 14, 92, 2, 96, 14}, fur);
  PolyFill(cr, {96, 27, 103, 26, 100, 31, 94, 32}, {240, 236, 226});
  Dot(cr, 102, 22, 2, kInk);
  Eye(cr, 92, 19, 1.8, {255, 60, 40});
  // Mane ruff.
  PolyFill(cr, {74, 20, 80, 38, 70, 40, 66, 28}, dark);
}

// ---- Stage 2: night forest ----

void Kappa(cairo_t* cr) {
  const Rgb skin = {70, 150, 120}, dark = {44, 104, 84}, shell = {120, 96, 50};
  Limb(cr, 24, 62, 18, 86, 7, dark);
  Limb(cr, 22, 46, 12, 64, 6, dark);
  // Shell on the back.
  BlobFill(cr, {8, 44, 16, 30, 28, 34, 30, 56, 20, 66, 8, 60}, shell);
  cairo_move_to(cr, 12, 40);
  cairo_line_to(cr, 24, 52);
  cairo_move_to(cr, 10, 54);
  cairo_line_to(cr, 22, 42);
  SetRgb(cr, {80, 60, 30});
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // Body.
  BlobFill(cr, {22, 38, 36, 34, 44, 46, 42, 62, 28, 66, 22, 54}, skin);
  BlobFill(cr, {32, 42, 42, 46, 40, 60, 32, 62}, {196, 200, 120});
  Limb(cr, 36, 62, 42, 86, 7.5, skin);
  PolyFill(cr, {36, 84, 52, 84, 52, 88, 36, 88}, dark);
  PolyFill(cr, {12, 84, 24, 84, 24, 88, 12, 88}, dark);
  // Head with its water dish and a beak.
  BlobFill(cr, {20, 20, 30, 10, 44, 12, 50, 22, 46, 34, 28, 36}, skin);
  Ellipse(cr, 33, 12, 11, 3.5);
  Fill(cr, {190, 220, 230});
  // Hair fringe around the dish.
  PolyFill(cr, {20, 14, 18, 24, 24, 18, 26, 26, 30, 16}, {30, 60, 50});
  PolyFill(cr, {46, 24, 60, 26, 48, 32}, {220, 190, 60});
  Eye(cr, 42, 20, 2.2, {255, 240, 120});
  // Webbed front hand.
  Limb(cr, 38, 46, 52, 54, 6, skin);
  PolyFill(cr, {50, 50, 60, 48, 58, 56, 52, 58}, skin);
}

void Lantern(cairo_t* cr) {
  const Rgb paper = {236, 190, 110}, rib = {150, 90, 40};
  // A wisp of ghost-fire carrying it along the ground.
  BlobFill(cr, {22, 70, 34, 70, 38, 82, 30, 95, 16, 95.5, 10, 92, 20, 86},
           {120, 170, 240});
  Light(cr, 26, 88, 16, {160, 200, 255}, 0.5);
  // Lantern body, caps and ribs.
  BlobFill(cr, {8, 34, 14, 18, 28, 12, 42, 18, 48, 34, 44, 58, 28, 68, 12, 58},
           paper);
  Light(cr, 28, 40, 22, {255, 230, 150}, 0.55);
  SetRgb(cr, rib);
  cairo_set_line_width(cr, 1.4);
  for (int i = 0; i < 5; ++i) {
    double y = 20 + i * 10;
    double half = 18 - std::fabs(i - 2) * 3;
    cairo_move_to(cr, 28 - half, y);
    cairo_curve_to(cr, 28 - half / 2, y + 2, 28 + half / 2, y + 2, 28 + half,
                   y);
  }
  cairo_stroke(cr);
  PolyFill(cr, {16, 10, 40, 10, 38, 16, 18, 16}, {60, 40, 40});
  PolyFill(cr, {16, 62, 40, 62, 38, 70, 18, 70}, {60, 40, 40});
  Limb(cr, 28, 2, 28, 10, 2.5, {60, 40, 40});
  // One great eye and a split mouth with a long tongue.
  Ellipse(cr, 34, 30, 7, 6);
  Fill(cr, {250, 248, 236});
  Dot(cr, 37, 30, 3, kInk);
  PolyFill(cr, {22, 44, 48, 40, 46, 50, 24, 52}, {120, 20, 30});
  BlobFill(cr, {34, 48, 46, 50, 54, 58, 50, 66, 44, 58}, {220, 70, 90});
  PolyFill(cr, {26, 44, 28, 48, 30, 44}, {250, 248, 236});
  PolyFill(cr, {40, 42, 42, 46, 44, 42}, {250, 248, 236});
}

void CrowTengu(cairo_t* cr) {
  const Rgb feather = {34, 36, 56}, featherHi = {60, 64, 96},
            robe = {200, 196, 180}, sash = {200, 60, 40};
  // Wings behind, half spread.
  PolyFill(cr, {30, 30, 2, 10, 6, 30, 0, 44, 8, 52, 4, 66, 20, 62, 30, 52},
           feather);
  PolyFill(cr, {10, 20, 24, 34, 6, 40}, featherHi);
  // Staff held upright in front.
  Limb(cr, 64, 10, 60, 111, 3, {120, 80, 40});
  Circle(cr, 64, 8, 5);
  SetRgb(cr, {210, 180, 70});
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Legs in white leggings, bird feet.
  Limb(cr, 32, 82, 28, 106, 6.5, robe);
  Limb(cr, 42, 82, 48, 106, 6.5, robe);
  PolyFill(cr, {22, 104, 34, 104, 36, 111.5, 20, 111.5}, {200, 160, 60});
  PolyFill(cr, {44, 104, 56, 104, 58, 111.5, 42, 111.5}, {200, 160, 60});
  // Robe and sash.
  PolyFill(cr, {24, 44, 48, 44, 52, 86, 22, 86}, robe);
  PolyFill(cr, {24, 60, 50, 60, 50, 66, 24, 66}, sash);
  Dot(cr, 36, 48, 3, {240, 240, 240});
  Dot(cr, 36, 54, 3, {240, 240, 240});
  // Feathered head, beak and tokin cap.
  BlobFill(cr, {26, 30, 30, 20, 42, 18, 48, 28, 44, 40, 30, 42}, feather);
  PolyFill(cr, {44, 26, 64, 32, 44, 36}, {220, 170, 50});
  PolyFill(cr, {44, 31, 60, 32, 44, 36}, {170, 120, 30});
  PolyFill(cr, {34, 14, 42, 16, 40, 22, 33, 20}, {24, 24, 34});
  Eye(cr, 40, 27, 2, {255, 80, 40});
  // Front arm gripping the staff.
  Limb(cr, 38, 48, 60, 56, 6, feather);
  Dot(cr, 61, 56, 3.5, {200, 160, 60});
}

// ---- Stage 3: ruined castle ----

void Skeleton(cairo_t* cr) {
  const Rgb bone = {224, 218, 196}, dark = {150, 144, 126},
            rust = {150, 90, 60};
  // Back arm and round shield.
  Limb(cr, 26, 40, 14, 58, 4, dark);
  Circle(cr, 12, 60, 14);
  Fill(cr, {110, 70, 50});
  Circle(cr, 12, 60, 5);
  Fill(cr, {160, 150, 120});
  // Legs.
  Limb(cr, 28, 74, 24, 108, 4, dark);
  Limb(cr, 36, 74, 42, 108, 4.5, bone);
  PolyFill(cr, {18, 107, 30, 107, 30, 111.5, 18, 111.5}, dark);
  PolyFill(cr, {38, 107, 50, 107, 50, 111.5, 38, 111.5}, bone);
  // Pelvis, spine, ribs over a dark chest cavity.
  PolyFill(cr, {24, 68, 40, 68, 38, 78, 26, 78}, bone);
  BlobFill(cr, {22, 40, 32, 34, 42, 40, 40, 58, 32, 62, 24, 58}, {60, 50, 60});
  SetRgb(cr, bone);
  cairo_set_line_width(cr, 2.4);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 23, 42 + i * 5);
    cairo_curve_to(cr, 28, 40 + i * 5, 36, 40 + i * 5, 41, 42 + i * 5);
  }
  cairo_stroke(cr);
  Limb(cr, 32, 38, 32, 70, 3, bone);
  // Skull with a rusty helmet.
  BlobFill(cr, {22, 22, 28, 12, 40, 12, 46, 22, 44, 30, 38, 34, 28, 32}, bone);
  PolyFill(cr, {20, 18, 28, 6, 42, 6, 48, 18}, rust);
  Eye(cr, 40, 22, 2.6, {255, 90, 60});
  Dot(cr, 31, 22, 2.5, {40, 20, 30});
  PolyFill(cr, {36, 30, 44, 29, 43, 33, 37, 33}, dark);
  // Sword arm held forward, notched blade.
  Limb(cr, 36, 40, 50, 52, 4, bone);
  PolyFill(cr, {48, 50, 62, 16, 64, 18, 52, 54}, {170, 160, 150});
  PolyFill(cr, {44, 50, 56, 54, 55, 57, 43, 53}, rust);
}

void Ashigaru(cairo_t* cr) {
  const Rgb armour = {150, 44, 40}, lace = {220, 180, 70}, cloth = {60, 60, 76},
            skin = {220, 170, 130};
  // Spear held slanted forward.
  Limb(cr, 4, 110, 68, 14, 3, {120, 84, 44});
  PolyFill(cr, {66, 17, 72, 2, 70, 19}, {210, 214, 226});
  // Back leg.
  Limb(cr, 28, 80, 22, 114, 7, Shade(cloth, 0.7));
  PolyFill(cr, {16, 114, 28, 114, 28, 119.5, 14, 119.5}, {90, 70, 50});
  // Body armour with laced plates.
  PolyFill(cr, {20, 46, 48, 46, 52, 82, 16, 82}, armour);
  SetRgb(cr, lace);
  cairo_set_line_width(cr, 1.5);
  for (int i = 0; i < 5; ++i) {
    cairo_move_to(cr, 19 - i * 0.5, 54 + i * 6);
    cairo_line_to(cr, 50 + i * 0.5, 54 + i * 6);
  }
  cairo_stroke(cr);
  PolyFill(cr, {14, 82, 54, 82, 56, 92, 12, 92}, Shade(armour, 0.8));
  // Front leg.
  Limb(cr, 40, 84, 46, 114, 7.5, cloth);
  PolyFill(cr, {40, 114, 56, 114, 56, 119.5, 40, 119.5}, {90, 70, 50});
  // Head under a wide conical hat.
  Circle(cr, 36, 36, 9);
  Fill(cr, skin);
  PolyFill(cr, {8, 32, 36, 12, 66, 32, 36, 28}, {70, 64, 60});
  Dot(cr, 36, 18, 2.5, lace);
  PolyFill(cr, {36, 38, 45, 37, 44, 41}, {40, 30, 30});
  Dot(cr, 41, 34, 1.5, kInk);
  // Arms on the spear shaft.
  Limb(cr, 24, 52, 36, 66, 6, armour);
  Limb(cr, 44, 52, 52, 52, 6, armour);
  Dot(cr, 38, 66, 3.5, skin);
  Dot(cr, 53, 51, 3.5, skin);
}

void Wraith(cairo_t* cr) {
  const Rgb robe = {70, 64, 100}, robeDark = {46, 40, 70};
  Light(cr, 40, 60, 44, {120, 110, 200}, 0.35);
  // Tattered robe reaching the ground.
  PolyFill(cr,
           {22,    20, 50,  18, 62,    60, 70,  100, 66,    119.5, 58, 108, 50,
            119.5, 42, 106, 34, 119.5, 26, 104, 16,  119.5, 12,    96, 14,  56},
           robe);
  PolyFill(cr, {22, 40, 30, 100, 20, 110, 16, 70}, robeDark);
  // Hood with a void inside and two cold eyes.
  BlobFill(cr, {20, 24, 28, 6, 46, 4, 60, 18, 60, 34, 44, 42, 26, 38}, robe);
  BlobFill(cr, {34, 20, 46, 14, 56, 22, 54, 34, 40, 36}, {20, 16, 34});
  Eye(cr, 44, 24, 2.2, {140, 255, 230});
  Eye(cr, 52, 25, 2, {140, 255, 230});
  // A long reaching arm with claws.
  PolyFill(cr, {40, 48, 66, 52, 70, 60, 42, 62}, robeDark);
  PolyFill(cr, {66, 52, 79, 50, 74, 56, 79.5, 60, 70, 62}, {180, 190, 210});
}

// ---- Stage 4: demon citadel ----

void Oni(cairo_t* cr) {
  const Rgb skin = {200, 60, 50}, dark = {150, 40, 36}, tiger = {230, 180, 50},
            iron = {80, 80, 96};
  // Spiked iron club over the shoulder, behind.
  Limb(cr, 16, 70, 30, 6, 9, iron);
  for (int i = 0; i < 4; ++i) {
    double y = 14 + i * 12, x = 28 - i * 2.8;
    PolyFill(cr, {x - 5, y, x - 12, y - 2, x - 5, y + 4}, {190, 190, 200});
  }
  // Back arm holding the club.
  Limb(cr, 34, 50, 22, 64, 10, dark);
  // Legs.
  Limb(cr, 36, 92, 30, 124, 12, dark);
  Limb(cr, 56, 92, 64, 124, 12, skin);
  PolyFill(cr, {22, 122, 40, 122, 40, 127.5, 20, 127.5}, dark);
  PolyFill(cr, {56, 122, 76, 122, 78, 127.5, 56, 127.5}, skin);
  // Body, belly, tiger-skin loincloth.
  BlobFill(cr, {26, 50, 46, 36, 70, 44, 72, 80, 54, 96, 32, 92}, skin);
  Sheen(cr, 54, 60, 10, 12, {240, 120, 100}, 0.5);
  PolyFill(cr, {28, 84, 72, 80, 70, 100, 50, 96, 30, 102}, tiger);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 2.4);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 34 + i * 10, 84);
    cairo_line_to(cr, 38 + i * 10, 94);
  }
  cairo_stroke(cr);
  // Head: wild hair, two horns, tusks.
  BlobFill(cr, {34, 30, 36, 10, 54, 4, 66, 14, 68, 30, 54, 40, 40, 40},
           {40, 32, 40});
  BlobFill(cr, {46, 22, 58, 14, 72, 20, 74, 32, 64, 42, 50, 40}, skin);
  PolyFill(cr, {50, 14, 48, 0, 56, 12}, {240, 230, 200});
  PolyFill(cr, {62, 14, 68, 1, 68, 16}, {240, 230, 200});
  Eye(cr, 66, 24, 2.8, {255, 230, 60});
  PolyFill(cr, {62, 34, 76, 33, 74, 40, 62, 40}, {100, 20, 24});
  PolyFill(cr, {64, 34, 66, 29, 68, 34}, {250, 246, 230});
  PolyFill(cr, {71, 34, 73, 29, 74, 34}, {250, 246, 230});
  // Front arm, fist forward.
  Limb(cr, 62, 50, 82, 66, 11, skin);
  Dot(cr, 86, 68, 7, skin);
  PolyFill(cr, {58, 46, 72, 46, 70, 54, 60, 54}, {230, 200, 60});
}

void Imp(cairo_t* cr) {
  const Rgb skin = {140, 70, 170}, dark = {100, 46, 124}, wing = {80, 40, 90};
  // Bat wing behind.
  PolyFill(cr, {24, 30, 2, 8, 6, 22, 0, 28, 8, 36, 4, 44, 22, 42}, wing);
  // Tail with an arrow tip.
  cairo_move_to(cr, 18, 50);
  cairo_curve_to(cr, 4, 54, 6, 66, 14, 64);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 4.4);
  cairo_stroke(cr);
  cairo_move_to(cr, 18, 50);
  cairo_curve_to(cr, 4, 54, 6, 66, 14, 64);
  SetRgb(cr, dark);
  cairo_set_line_width(cr, 2.4);
  cairo_stroke(cr);
  PolyFill(cr, {12, 60, 20, 64, 12, 68}, dark);
  // Pitchfork.
  Limb(cr, 46, 70, 52, 12, 2.5, {110, 100, 90});
  PolyFill(cr, {44, 14, 60, 10, 60, 14, 56, 14, 58, 2, 55, 2,
                53, 13, 52, 3,  49, 3,  50, 14, 47, 4, 44, 4},
           {180, 180, 190});
  // Legs.
  Limb(cr, 24, 56, 20, 70, 5, dark);
  Limb(cr, 32, 56, 36, 70, 5.5, skin);
  PolyFill(cr, {16, 68, 26, 68, 26, 71.5, 14, 71.5}, dark);
  PolyFill(cr, {32, 68, 42, 68, 44, 71.5, 32, 71.5}, skin);
  // Body and big head with horns and grin.
  BlobFill(cr, {20, 40, 30, 34, 38, 40, 36, 56, 22, 56}, skin);
  BlobFill(cr, {18, 24, 24, 12, 38, 10, 46, 20, 42, 32, 26, 34}, skin);
  PolyFill(cr, {22, 14, 16, 2, 28, 12}, {230, 220, 190});
  PolyFill(cr, {34, 11, 38, 0, 40, 14}, {230, 220, 190});
  Eye(cr, 38, 20, 2.2, {255, 240, 80});
  PolyFill(cr, {32, 27, 45, 25, 40, 31}, {250, 240, 230});
  Limb(cr, 32, 42, 46, 44, 4.5, skin);
}

void YoungDragon(cairo_t* cr) {
  const Rgb scale = {60, 140, 90}, dark = {40, 96, 64}, belly = {220, 200, 120},
            wing = {150, 50, 50};
  // Tail curling back.
  PolyFill(cr, {30, 60, 10, 66, 2, 56, 6, 70, 24, 76, 40, 70}, dark);
  PolyFill(cr, {2, 56, 0, 48, 8, 54}, wing);
  // Far legs.
  Limb(cr, 38, 70, 34, 100, 8, dark);
  Limb(cr, 74, 70, 80, 100, 8, dark);
  // Wing raised behind.
  PolyFill(cr, {48, 48, 30, 6, 40, 12, 50, 4, 58, 14, 70, 10, 64, 44}, wing);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, 48, 46);
  cairo_line_to(cr, 40, 12);
  cairo_move_to(cr, 54, 44);
  cairo_line_to(cr, 58, 14);
  cairo_stroke(cr);
  // Body.
  BlobFill(cr, {26, 62, 44, 46, 74, 46, 90, 58, 84, 78, 56, 84, 34, 78}, scale);
  BlobFill(cr, {46, 76, 80, 72, 76, 82, 52, 84}, belly);
  // Back spikes.
  for (int i = 0; i < 4; ++i) {
    double x = 40 + i * 10;
    PolyFill(cr, {x, i == 0 ? 52.0 : 50.0, x + 4, 40, x + 8, 48}, belly);
  }
  // Near legs with claws.
  Limb(cr, 46, 76, 44, 100, 9, scale);
  Limb(cr, 82, 72, 90, 100, 9, scale);
  PolyFill(cr, {38, 99, 54, 99, 56, 103.5, 36, 103.5}, dark);
  PolyFill(cr, {84, 99, 100, 99, 102, 103.5, 82, 103.5}, dark);
  PolyFill(cr, {28, 99, 40, 99, 40, 103.5, 28, 103.5}, dark);
  PolyFill(cr, {74, 99, 86, 99, 86, 103.5, 74, 103.5}, dark);
  // Neck and head with horns and a puff of fire.
  PolyFill(cr, {78, 52, 92, 30, 100, 34, 92, 62}, scale);
  BlobFill(cr, {86, 28, 94, 18, 106, 20, 111, 28, 104, 36, 92, 36}, scale);
  PolyFill(cr, {90, 20, 84, 8, 96, 18}, belly);
  PolyFill(cr, {98, 32, 111, 30, 106, 36}, belly);
  Eye(cr, 100, 24, 2.2, {255, 200, 40});
  Light(cr, 108, 40, 6, {255, 160, 40}, 0.9);
}

// ---- Bosses ----

// Stage 1: a giant knight levelling a long lance.
void Giant(cairo_t* cr) {
  const Rgb steel = {140, 146, 164}, steelDark = {96, 100, 120},
            cape = {120, 40, 50}, gold = {214, 170, 70}, skin = {210, 160, 120};
  PolyFill(cr, {40, 50, 10, 200, 60, 206, 90, 70}, cape);
  // Back leg and arm.
  Limb(cr, 62, 140, 50, 210, 20, steelDark);
  PolyFill(cr, {30, 206, 66, 206, 68, 219.5, 26, 219.5}, steelDark);
  Limb(cr, 58, 70, 56, 120, 16, steelDark);
  // Torso armour.
  BlobFill(cr, {44, 64, 78, 44, 114, 54, 118, 110, 104, 148, 56, 148, 46, 108},
           steel);
  Sheen(cr, 90, 76, 18, 12, {210, 216, 230}, 0.5);
  PolyFill(cr, {50, 128, 112, 128, 118, 160, 46, 160}, steelDark);
  Limb(cr, 50, 130, 112, 130, 4, gold);
  // Front leg.
  Limb(cr, 96, 150, 110, 210, 22, steel);
  PolyFill(cr, {96, 204, 136, 204, 140, 219.5, 94, 219.5}, steelDark);
  // Helmeted head with a plume.
  PolyFill(cr, {76, 14, 60, 4, 54, 18, 70, 26}, {200, 50, 50});
  BlobFill(cr, {70, 18, 90, 8, 110, 18, 112, 44, 96, 54, 74, 48}, steel);
  PolyFill(cr, {92, 26, 114, 26, 114, 32, 92, 32}, {30, 24, 40});
  Eye(cr, 104, 29, 2.6, {255, 120, 60});
  PolyFill(cr, {96, 38, 112, 38, 110, 50, 98, 50}, skin);
  // The lance: a long tapering cone levelled forward, with a vamplate.
  PolyFill(cr, {80, 96, 176, 82, 80, 106}, {200, 204, 220});
  PolyFill(cr, {40, 98, 84, 94, 84, 108, 40, 104}, {110, 80, 50});
  Ellipse(cr, 90, 100, 6, 14);
  Fill(cr, gold);
  // Front arm gripping it.
  Limb(cr, 100, 68, 86, 98, 18, steel);
  Dot(cr, 84, 100, 9, steelDark);
  Dot(cr, 100, 64, 14, steel);
  Limb(cr, 90, 60, 112, 60, 3, gold);
}

// Stage 2: the thunder god with his drums and sticks.
void ThunderGod(cairo_t* cr) {
  const Rgb skin = {80, 170, 160}, dark = {50, 120, 120},
            tiger = {230, 180, 50}, drum = {160, 50, 40}, cloud = {70, 70, 110},
            hair = {220, 220, 230};
  // A thundercloud under and behind him fills the ring of drums.
  BlobFill(cr, {10,  150, 20,  110, 50,  60,  100, 40,  150, 56,
                186, 100, 196, 150, 170, 182, 120, 190, 40,  186},
           cloud);
  // The ring of drums.
  for (int i = 0; i < 7; ++i) {
    double a = kPi * (0.95 + i * 0.19);
    double x = 100 + std::cos(a) * 82, y = 110 + std::sin(a) * 78;
    Circle(cr, x, y, 13);
    Fill(cr, drum);
    Circle(cr, x, y, 6);
    Fill(cr, tiger);
  }
  // Legs crouched on the cloud.
  Limb(cr, 80, 150, 60, 196, 16, dark);
  Limb(cr, 110, 150, 130, 196, 17, skin);
  PolyFill(cr, {46, 190, 72, 190, 74, 199.5, 42, 199.5}, dark);
  PolyFill(cr, {122, 190, 150, 190, 154, 199.5, 120, 199.5}, skin);
  // Body and loincloth.
  BlobFill(cr, {70, 96, 96, 80, 126, 92, 128, 134, 110, 156, 80, 154, 68, 130},
           skin);
  Sheen(cr, 104, 110, 12, 14, {140, 220, 210}, 0.5);
  PolyFill(cr, {70, 140, 128, 136, 126, 162, 100, 158, 72, 164}, tiger);
  // Head with wild white hair, horns, a snarl.
  BlobFill(cr, {70, 70, 74, 40, 96, 26, 122, 34, 130, 60, 112, 78, 84, 80},
           hair);
  BlobFill(cr, {94, 50, 110, 40, 128, 48, 130, 68, 116, 80, 98, 76}, skin);
  PolyFill(cr, {100, 42, 96, 20, 108, 38}, {240, 220, 150});
  PolyFill(cr, {116, 40, 124, 18, 124, 44}, {240, 220, 150});
  Eye(cr, 122, 54, 3, {255, 255, 140});
  PolyFill(cr, {114, 66, 132, 64, 128, 74, 116, 74}, {120, 20, 30});
  // Arms raising drumsticks, one crackling.
  Limb(cr, 82, 100, 60, 70, 12, dark);
  Limb(cr, 60, 70, 44, 50, 4, {230, 210, 160});
  Limb(cr, 118, 98, 150, 84, 13, skin);
  Limb(cr, 150, 84, 176, 60, 4.5, {230, 210, 160});
  Dot(cr, 178, 58, 5, {255, 240, 120});
  Light(cr, 178, 58, 14, {200, 230, 255}, 0.8);
}

// Stage 3: a general in full armour with a long spear and a war fan crest.
void SpearGeneral(cairo_t* cr) {
  const Rgb armour = {40, 50, 80}, lace = {200, 60, 60}, gold = {220, 180, 80},
            cloth = {70, 60, 60}, skin = {214, 166, 128};
  // Banner pole on his back.
  Limb(cr, 40, 40, 40, 150, 4, {110, 80, 50});
  PolyFill(cr, {14, 20, 40, 20, 40, 80, 14, 80}, {200, 190, 160});
  Circle(cr, 27, 44, 8);
  Fill(cr, lace);
  // Spear held high diagonally, point forward.
  Limb(cr, 20, 200, 160, 40, 5, {100, 70, 40});
  PolyFill(cr, {156, 46, 170, 22, 164, 50}, {220, 224, 236});
  PolyFill(cr, {150, 50, 162, 44, 160, 56}, gold);
  // Legs in armoured greaves.
  Limb(cr, 68, 150, 56, 220, 16, Shade(cloth, 0.7));
  Limb(cr, 92, 150, 106, 220, 17, cloth);
  PolyFill(cr, {42, 218, 70, 218, 72, 229.5, 38, 229.5}, armour);
  PolyFill(cr, {96, 218, 126, 218, 130, 229.5, 94, 229.5}, armour);
  // Skirt of plates.
  PolyFill(cr, {52, 120, 112, 120, 122, 168, 42, 168}, armour);
  SetRgb(cr, lace);
  cairo_set_line_width(cr, 2);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 52 - i * 2.5, 128 + i * 10);
    cairo_line_to(cr, 112 + i * 2.5, 128 + i * 10);
  }
  cairo_stroke(cr);
  // Chest plate.
  BlobFill(cr, {54, 70, 82, 60, 110, 70, 112, 120, 82, 128, 54, 120}, armour);
  SetRgb(cr, lace);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 56, 80 + i * 10);
    cairo_line_to(cr, 110, 80 + i * 10);
  }
  cairo_stroke(cr);
  // Head: kabuto with a golden crescent crest, face mask.
  Circle(cr, 86, 52, 14);
  Fill(cr, skin);
  PolyFill(cr, {86, 56, 102, 54, 100, 66, 88, 64}, {140, 40, 40});
  BlobFill(cr, {66, 44, 72, 30, 88, 24, 104, 32, 108, 44, 86, 40}, armour);
  PolyFill(cr, {62, 44, 70, 54, 66, 58, 58, 50}, armour);
  cairo_move_to(cr, 70, 28);
  cairo_curve_to(cr, 66, 8, 80, 2, 84, 26);
  cairo_curve_to(cr, 90, 2, 106, 8, 102, 28);
  cairo_curve_to(cr, 98, 16, 90, 14, 86, 28);
  cairo_curve_to(cr, 82, 14, 74, 16, 70, 28);
  cairo_close_path(cr);
  Fill(cr, gold);
  Eye(cr, 96, 48, 2.4, {255, 200, 80});
  // Arms on the spear.
  Limb(cr, 62, 80, 70, 130, 13, armour);
  Limb(cr, 100, 78, 118, 102, 13, armour);
  Dot(cr, 72, 132, 6, skin);
  Dot(cr, 119, 100, 6, skin);
  PolyFill(cr, {50, 68, 72, 62, 72, 84, 46, 86}, lace);
  PolyFill(cr, {96, 64, 116, 68, 118, 86, 98, 84}, lace);
}

// Stage 4: the fire demon king, crowned in flame, with a burning blade.
void DemonKing(cairo_t* cr) {
  const Rgb skin = {120, 30, 40}, dark = {80, 20, 30}, armour = {50, 40, 56},
            gold = {220, 170, 60}, cape = {60, 16, 30}, fire = {255, 140, 40};
  Light(cr, 110, 120, 110, {255, 90, 30}, 0.45);
  // Cape.
  PolyFill(cr, {60, 60, 8, 236, 70, 239.5, 150, 239.5, 150, 70}, cape);
  // Legs.
  Limb(cr, 92, 170, 78, 230, 22, dark);
  Limb(cr, 130, 170, 146, 230, 22, armour);
  PolyFill(cr, {60, 226, 96, 226, 98, 239.5, 56, 239.5}, armour);
  PolyFill(cr, {130, 226, 170, 226, 174, 239.5, 128, 239.5}, armour);
  // Torso in dark armour with a burning core.
  BlobFill(cr, {70, 90, 110, 70, 156, 88, 160, 150, 140, 182, 84, 182, 70, 150},
           armour);
  Light(cr, 118, 130, 22, fire, 0.9);
  Dot(cr, 118, 130, 7, {255, 220, 120});
  Limb(cr, 74, 166, 156, 166, 6, gold);
  // Shoulder pauldrons with spikes.
  BlobFill(cr, {66, 84, 80, 70, 100, 76, 96, 100, 74, 104}, armour);
  PolyFill(cr, {72, 76, 62, 56, 84, 72}, gold);
  BlobFill(cr, {134, 78, 154, 70, 170, 82, 164, 102, 142, 100}, armour);
  PolyFill(cr, {150, 72, 160, 50, 166, 78}, gold);
  // Head: horns, crown of flame.
  BlobFill(
      cr,
      {96, 36, 110, 18, 128, 14, 146, 24, 150, 44, 136, 70, 110, 70, 98, 56},
      {255, 170, 50});
  Light(cr, 124, 30, 30, fire, 0.7);
  BlobFill(cr, {104, 44, 120, 32, 142, 38, 148, 58, 134, 72, 112, 70}, skin);
  PolyFill(cr, {108, 40, 86, 8, 116, 34}, {230, 220, 200});
  PolyFill(cr, {136, 34, 150, 0, 146, 40}, {230, 220, 200});
  PolyFill(cr, {110, 36, 116, 24, 122, 34, 128, 22, 134, 34, 140, 24, 142, 38},
           gold);
  Eye(cr, 138, 50, 3.2, {255, 250, 150});
  PolyFill(cr, {130, 60, 148, 58, 144, 68, 132, 68}, {40, 10, 10});
  PolyFill(cr, {133, 60, 135, 65, 137, 60}, {250, 240, 220});
  PolyFill(cr, {141, 59, 143, 64, 145, 59}, {250, 240, 220});
  // Arm raising a flaming greatsword forward.
  Limb(cr, 150, 96, 178, 120, 18, skin);
  Dot(cr, 182, 122, 10, dark);
  PolyFill(cr, {182, 116, 219, 40, 219.5, 50, 190, 126}, {60, 50, 60});
  PolyFill(cr, {186, 114, 216, 46, 217, 52, 190, 120}, fire);
  Light(cr, 206, 70, 26, fire, 0.8);
  Limb(cr, 172, 124, 194, 112, 4, gold);
  // The other arm clenched at the side.
  Limb(cr, 76, 98, 66, 150, 16, dark);
  Dot(cr, 66, 154, 10, dark);
}

}  // namespace

// A creature's picture is the size the manifest gives its file.
static CreatureSize ManifestSize(const char* pattern, int n) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, n);
  const manifest::MaterialFile* f = manifest::FindMaterial(name);
  return f ? CreatureSize{f->cellWidth, f->cellHeight} : CreatureSize{0, 0};
}

CreatureSize EnemySize(int n) { return ManifestSize("enemy%02d.bmp", n); }

CreatureSize BossSize(int n) { return ManifestSize("boss%02d.bmp", n); }

void PaintEnemy(cairo_t* cr, int n) {
  static void (*const painters[12])(cairo_t*) = {
      Slime,    Goblin,   Wolf,   Kappa, Lantern, CrowTengu,
      Skeleton, Ashigaru, Wraith, Oni,   Imp,     YoungDragon};
  cairo_translate(cr, EnemySize(n).w, 0);
  cairo_scale(cr, -1, 1);
  painters[n](cr);
}

void PaintBoss(cairo_t* cr, int n) {
  static void (*const painters[4])(cairo_t*) = {Giant, ThunderGod, SpearGeneral,
                                                DemonKing};
  cairo_translate(cr, BossSize(n).w, 0);
  cairo_scale(cr, -1, 1);
  painters[n](cr);
}

}  // namespace gg
