// SPDX-License-Identifier: GPL-3.0-or-later
// Full-screen pictures (title, stage backdrops, ending), the ground tile and
// the keyboard pictures.
#include <cmath>
#include <cstring>

#include "core/letters.h"
#include "graphgen.h"

namespace gg {
namespace {

const double kGroundY = 304;

void VerticalGradient(cairo_t* cr, double y0, double y1,
                      std::initializer_list<std::pair<double, Rgb>> stops) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  for (auto& s : stops)
    cairo_pattern_add_color_stop_rgb(g, s.first, s.second.r / 255,
                                     s.second.g / 255, s.second.b / 255);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, y0, 640, y1 - y0);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Stars(cairo_t* cr, Rng& rng, int count, double y0, double y1,
           double brightness) {
  for (int i = 0; i < count; ++i) {
    double x = rng.Range(0, 640), y = rng.Range(y0, y1);
    double r = rng.Uniform() < 0.1 ? 1.4 : 0.8;
    double a =
        brightness * rng.Range(0.3, 1.0) * (1 - (y - y0) / (y1 - y0) * 0.6);
    Circle(cr, x, y, r);
    cairo_set_source_rgba(cr, 0.9, 0.92, 1.0, a);
    cairo_fill(cr);
  }
}

void Moon(cairo_t* cr, double x, double y, double r, Rgb c) {
  Glow(cr, x, y, r * 3.2, Shade(c, 0.8), 0.25);
  Circle(cr, x, y, r);
  SetRgb(cr, c);
  cairo_fill(cr);
  Circle(cr, x - r * 0.3, y - r * 0.2, r * 0.22);
  Circle(cr, x + r * 0.35, y + r * 0.25, r * 0.15);
  Circle(cr, x + r * 0.1, y - r * 0.45, r * 0.1);
  SetRgba(cr, Shade(c, 0.86), 0.8);
  cairo_fill(cr);
}

// A mountain ridge from midpoint displacement, filled down to `bottom`.
void Ridge(cairo_t* cr, Rng& rng, double y, double amplitude, double rough,
           Rgb c, double bottom, double alpha = 1) {
  const int kN = 129;
  double h[kN];
  h[0] = rng.Range(-1, 1), h[kN - 1] = rng.Range(-1, 1);
  for (int step = kN - 1; step > 1; step /= 2) {
    double scale = std::pow(rough, std::log2(double(kN - 1) / step));
    for (int i = step / 2; i < kN; i += step)
      h[i] = (h[i - step / 2] + h[i + step / 2]) / 2 + rng.Range(-1, 1) * scale;
  }
  cairo_move_to(cr, 0, bottom);
  for (int i = 0; i < kN; ++i)
    cairo_line_to(cr, i * 640.0 / (kN - 1), y - h[i] * amplitude);
  cairo_line_to(cr, 640, bottom);
  cairo_close_path(cr);
  SetRgba(cr, c, alpha);
  cairo_fill(cr);
}

// The quiet lower panel where the help texts, keyboard and portrait sit.
void Panel(cairo_t* cr, Rgb tint) {
  VerticalGradient(cr, kGroundY, 480,
                   {{0, Mix({14, 14, 22}, tint, 0.35)}, {1, {8, 8, 14}}});
  // A faint frame for the portrait and a hairline under the keyboard.
  cairo_rectangle(cr, 524.5, 364.5, 103, 103);
  SetRgba(cr, Mix({90, 90, 110}, tint, 0.4), 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 12, 436.5);
  cairo_line_to(cr, 516, 436.5);
  cairo_stroke(cr);
}

// A soft cloud bank: overlapping blurred lobes over a flat base.
void Cloud(cairo_t* cr, double x, double y, double w, Rgb c, double a) {
  cairo_push_group(cr);
  for (int i = 0; i < 7; ++i) {
    double t = i / 6.0;
    double lx = x + (t - 0.5) * w * 0.9;
    double ly = y - std::sin(t * kPi) * w * 0.07;
    double rx = w * 0.2, ry = w * 0.06 + std::sin(t * kPi) * w * 0.05;
    cairo_save(cr);
    cairo_translate(cr, lx, ly);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, -0.2, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r / 255, c.g / 255, c.b / 255, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.6, c.r / 255, c.g / 255, c.b / 255,
                                      0.85);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r / 255, c.g / 255, c.b / 255, 0);
    cairo_set_source(cr, g);
    Circle(cr, 0, 0, 1);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, a);
}

void Tree(cairo_t* cr, double x, double ground, double h, Rgb c) {
  cairo_rectangle(cr, x - 2, ground - h * 0.4, 4, h * 0.4);
  SetRgb(cr, c);
  cairo_fill(cr);
  Ellipse(cr, x, ground - h * 0.6, h * 0.28, h * 0.3);
  Ellipse(cr, x - h * 0.18, ground - h * 0.45, h * 0.2, h * 0.18);
  Ellipse(cr, x + h * 0.2, ground - h * 0.5, h * 0.2, h * 0.2);
  cairo_fill(cr);
}

}  // namespace

// ---- Title: a night sky, the moon, distant peaks; dark and calm in the
// middle where the title, the ring of enemies and the menu are drawn.
void PaintTitle(cairo_t* cr, int) {
  Rng rng(1);
  VerticalGradient(cr, 0, 480,
                   {{0, {4, 6, 20}}, {0.55, {12, 16, 44}}, {1, {30, 34, 70}}});
  Stars(cr, rng, 260, 0, 360, 0.9);
  Moon(cr, 560, 78, 30, {236, 230, 200});
  Cloud(cr, 520, 110, 180, {60, 64, 100}, 0.5);
  Cloud(cr, 110, 60, 200, {40, 44, 80}, 0.45);
  Ridge(cr, rng, 392, 70, 0.62, {34, 36, 72}, 480);
  Ridge(cr, rng, 420, 44, 0.6, {22, 22, 50}, 480);
  Ridge(cr, rng, 452, 22, 0.6, {12, 12, 28}, 480);
  // Mist over the valley.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 380, 0, 480);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.5, 0.55, 0.8, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.6, 0.5, 0.55, 0.8, 0.12);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.5, 0.55, 0.8, 0);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, 380, 640, 100);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// ---- Stage 1: plains at dusk.
void PaintBackdrop0(cairo_t* cr, int) {
  Rng rng(10);
  VerticalGradient(cr, 0, kGroundY,
                   {{0, {48, 34, 86}},
                    {0.45, {150, 70, 100}},
                    {0.78, {236, 130, 70}},
                    {1, {250, 180, 90}}});
  Stars(cr, rng, 40, 0, 90, 0.5);
  Glow(cr, 470, 238, 120, {255, 200, 120}, 0.5);
  Circle(cr, 470, 238, 26);
  SetRgb(cr, {255, 220, 150});
  cairo_fill(cr);
  Cloud(cr, 180, 120, 260, {200, 110, 130}, 0.45);
  Cloud(cr, 440, 170, 220, {250, 160, 120}, 0.4);
  Cloud(cr, 560, 90, 160, {140, 80, 120}, 0.4);
  Ridge(cr, rng, 236, 18, 0.55, {130, 76, 104}, kGroundY);
  Ridge(cr, rng, 256, 14, 0.5, {90, 56, 82}, kGroundY);
  VerticalGradient(cr, 268, kGroundY, {{0, {78, 74, 52}}, {1, {44, 46, 32}}});
  for (int i = 0; i < 6; ++i)
    Tree(cr, 40 + i * 110 + rng.Range(-20, 20), 270, rng.Range(24, 40),
         {60, 40, 56});
  // Grass tufts along the field.
  SetRgba(cr, {110, 100, 60}, 0.7);
  cairo_set_line_width(cr, 1.2);
  for (int i = 0; i < 160; ++i) {
    double x = rng.Range(0, 640), y = rng.Range(276, 302);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rng.Range(-3, 3), y - rng.Range(3, 7));
  }
  cairo_stroke(cr);
  Panel(cr, {90, 50, 60});
}

// ---- Stage 2: bamboo forest under the moon.
void PaintBackdrop1(cairo_t* cr, int) {
  Rng rng(20);
  VerticalGradient(cr, 0, kGroundY,
                   {{0, {8, 12, 34}}, {0.7, {26, 46, 70}}, {1, {36, 60, 70}}});
  Stars(cr, rng, 80, 0, 200, 0.7);
  Moon(cr, 470, 86, 44, {240, 236, 210});
  // Three depths of bamboo, further ones paler and thinner.
  const Rgb depth[3] = {{40, 70, 80}, {28, 62, 56}, {16, 44, 36}};
  for (int layer = 0; layer < 3; ++layer) {
    int count = 34 - layer * 10;
    for (int i = 0; i < count; ++i) {
      double x = rng.Range(-10, 650);
      if (layer == 2 && x > 40 && x < 230) x += 200;  // keep the player clear
      // Leave the moon mostly clear of the nearer stalks.
      if (layer > 0 && x > 418 && x < 512) x += layer == 1 ? 100 : -110;
      double w = 4 + layer * 4 + rng.Range(0, 2);
      double lean = rng.Range(-8, 8);
      cairo_move_to(cr, x, kGroundY);
      cairo_line_to(cr, x + lean, -4);
      cairo_line_to(cr, x + lean + w, -4);
      cairo_line_to(cr, x + w, kGroundY);
      cairo_close_path(cr);
      SetRgba(cr, depth[layer], layer == 0 ? 0.7 : 1);
      cairo_fill(cr);
      // Nodes.
      SetRgba(cr, Shade(depth[layer], 0.6), 1);
      cairo_set_line_width(cr, 1.5);
      for (double y = rng.Range(20, 50); y < kGroundY; y += 40 + layer * 8) {
        double t = 1 - y / kGroundY;
        cairo_move_to(cr, x + lean * t, y);
        cairo_line_to(cr, x + lean * t + w, y);
      }
      cairo_stroke(cr);
      // Leaves.
      for (int k = 0; k < 2 + layer; ++k) {
        double y = rng.Range(10, 200), t = 1 - y / kGroundY;
        double lx = x + lean * t + w / 2, dir = rng.Uniform() < 0.5 ? -1 : 1;
        cairo_move_to(cr, lx, y);
        cairo_curve_to(cr, lx + dir * 10, y - 6, lx + dir * 20, y - 2,
                       lx + dir * 26, y + 4);
        cairo_curve_to(cr, lx + dir * 16, y + 2, lx + dir * 8, y + 3, lx, y);
        SetRgba(cr, Mix(depth[layer], {60, 110, 70}, 0.3), 1);
        cairo_fill(cr);
      }
    }
    // Moonlit mist between the layers.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 200, 0, kGroundY);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.5, 0.6, 0.7, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.5, 0.6, 0.7, 0.12);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 200, 640, kGroundY - 200);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  VerticalGradient(cr, 288, kGroundY, {{0, {26, 40, 34}}, {1, {18, 28, 24}}});
  Panel(cr, {30, 60, 60});
}

// ---- Stage 3: a ruined castle in a storm.
void PaintBackdrop2(cairo_t* cr, int) {
  Rng rng(30);
  VerticalGradient(cr, 0, kGroundY,
                   {{0, {22, 24, 34}}, {0.6, {52, 58, 72}}, {1, {70, 74, 84}}});
  for (int i = 0; i < 9; ++i)
    Cloud(cr, rng.Range(0, 640), rng.Range(20, 140), rng.Range(200, 320),
          {30, 32, 44}, 0.6);
  // Distant lightning.
  Glow(cr, 150, 60, 90, {170, 180, 230}, 0.35);
  cairo_move_to(cr, 160, 30);
  double lx = 160, ly = 30;
  for (int i = 0; i < 8; ++i) {
    lx += rng.Range(-14, 10), ly += rng.Range(14, 24);
    cairo_line_to(cr, lx, ly);
  }
  SetRgba(cr, {230, 236, 255}, 0.9);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Ridge(cr, rng, 250, 16, 0.5, {44, 46, 58}, kGroundY);
  // The castle on its stone base, roofs broken.
  const Rgb stone = {36, 36, 46}, roof = {28, 30, 40};
  double bx = 400;
  double base[] = {bx - 110, 260, bx + 110, 260, bx + 90, 200, bx - 90, 200};
  Poly(cr, base, 4);
  SetRgb(cr, stone);
  cairo_fill(cr);
  for (int tier = 0; tier < 4; ++tier) {
    double w = 80 - tier * 16, y = 200 - tier * 32;
    if (tier == 3) {
      // The keep's top has fallen: a jagged stump and a leaning beam.
      double stump[] = {bx - w * 0.8, y,      bx - w * 0.8, y - 18,
                        bx - w * 0.4, y - 26, bx - w * 0.1, y - 14,
                        bx + w * 0.2, y - 22, bx + w * 0.5, y - 8,
                        bx + w * 0.8, y - 12, bx + w * 0.8, y};
      Poly(cr, stump, 8);
      SetRgb(cr, stone);
      cairo_fill(cr);
      cairo_move_to(cr, bx - w * 0.3, y - 20);
      cairo_line_to(cr, bx + w * 0.9, y - 44);
      SetRgb(cr, roof);
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      continue;
    }
    cairo_rectangle(cr, bx - w * 0.8, y - 24, w * 1.6, 24);
    SetRgb(cr, stone);
    cairo_fill(cr);
    double broken = tier == 2 ? 22 : 0;
    double r[] = {bx - w - 14,
                  y - 20,
                  bx - w * 0.5,
                  y - 36,
                  bx + w * 0.5 - broken,
                  y - 36,
                  bx + w + 14 - broken * 2,
                  y - 20 + broken * 0.5};
    Poly(cr, r, 4);
    SetRgb(cr, roof);
    cairo_fill(cr);
    for (int k = 0; k < 3; ++k) {
      cairo_rectangle(cr, bx - w * 0.5 + k * w * 0.45, y - 16, 5, 8);
      SetRgba(cr, {200, 140, 70}, tier == 1 && k == 1 ? 0.8 : 0.15);
      cairo_fill(cr);
    }
  }
  // Broken wall pieces in front.
  VerticalGradient(cr, 262, kGroundY, {{0, {50, 50, 58}}, {1, {34, 34, 40}}});
  for (int i = 0; i < 7; ++i) {
    double x = rng.Range(0, 640), h = rng.Range(8, 30), w = rng.Range(20, 50);
    if (x > 30 && x < 220) continue;
    cairo_move_to(cr, x, 290);
    cairo_line_to(cr, x + 4, 290 - h);
    cairo_line_to(cr, x + w * 0.6, 290 - h + 6);
    cairo_line_to(cr, x + w, 290 - h * 0.5);
    cairo_line_to(cr, x + w, 290);
    cairo_close_path(cr);
    SetRgb(cr, {42, 42, 50});
    cairo_fill(cr);
  }
  // Rain.
  SetRgba(cr, {170, 180, 210}, 0.25);
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 260; ++i) {
    double x = rng.Range(-40, 660), y = rng.Range(-10, kGroundY);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - 5, y + 14);
  }
  cairo_stroke(cr);
  Panel(cr, {50, 56, 80});
}

// ---- Stage 4: the demon citadel over a sea of lava.
void PaintBackdrop3(cairo_t* cr, int) {
  Rng rng(40);
  VerticalGradient(cr, 0, kGroundY,
                   {{0, {20, 4, 10}},
                    {0.55, {80, 16, 20}},
                    {0.85, {170, 50, 24}},
                    {1, {220, 90, 30}}});
  for (int i = 0; i < 6; ++i)
    Cloud(cr, rng.Range(0, 640), rng.Range(30, 150), rng.Range(220, 340),
          {40, 10, 16}, 0.55);
  // The citadel: spires with burning windows.
  const Rgb dark = {26, 8, 14};
  double cx = 420;
  double hill[] = {cx - 170, 262, cx - 100, 220, cx + 110, 220, cx + 180, 262};
  Poly(cr, hill, 4);
  SetRgb(cr, dark);
  cairo_fill(cr);
  const double spires[][3] = {
      {-90, 120, 18}, {-50, 70, 22}, {0, 30, 30}, {50, 80, 22}, {90, 130, 16}};
  for (auto& s : spires) {
    double x = cx + s[0], top = s[1], w = s[2];
    double p[] = {x - w, 222,   x - w,    top + 30, x,
                  top,   x + w, top + 30, x + w,    222};
    Poly(cr, p, 5);
    SetRgb(cr, dark);
    cairo_fill(cr);
    for (double y = top + 40; y < 210; y += 26) {
      cairo_rectangle(cr, x - 3, y, 6, 10);
      SetRgb(cr, {255, 150, 50});
      cairo_fill(cr);
    }
  }
  Glow(cr, cx, 40, 40, {255, 80, 40}, 0.5);
  // Lava sea and the glowing rim of the near rocks.
  VerticalGradient(cr, 256, 284, {{0, {255, 140, 40}}, {1, {200, 60, 20}}});
  for (int i = 0; i < 30; ++i) {
    Ellipse(cr, rng.Range(0, 640), rng.Range(258, 282), rng.Range(10, 30), 2);
    SetRgba(cr, {255, 230, 140}, 0.6);
    cairo_fill(cr);
  }
  Ridge(cr, rng, 288, 6, 0.6, {50, 20, 22}, kGroundY);
  VerticalGradient(cr, 292, kGroundY, {{0, {46, 18, 20}}, {1, {32, 12, 14}}});
  for (int i = 0; i < 50; ++i) {
    double x = rng.Range(0, 640), y = rng.Range(0, 250);
    Glow(cr, x, y, 3, {255, 160, 60}, 0.7);
  }
  Panel(cr, {90, 30, 20});
}

// ---- Ending: dawn over the mountains, a calm band of sky in the middle.
void PaintEnding(cairo_t* cr, int) {
  Rng rng(50);
  VerticalGradient(cr, 0, 480,
                   {{0, {34, 44, 100}},
                    {0.3, {110, 100, 150}},
                    {0.58, {240, 150, 120}},
                    {0.78, {255, 206, 140}},
                    {1, {255, 226, 170}}});
  Stars(cr, rng, 30, 0, 80, 0.4);
  Cloud(cr, 140, 100, 240, {150, 120, 170}, 0.4);
  Cloud(cr, 500, 130, 200, {170, 130, 170}, 0.35);
  // The sun rising between the peaks, with soft rays.
  Glow(cr, 320, 372, 220, {255, 220, 160}, 0.6);
  // Short rays that die out below the caption band.
  cairo_pattern_t* rays =
      cairo_pattern_create_radial(320, 372, 40, 320, 372, 130);
  cairo_pattern_add_color_stop_rgba(rays, 0, 1, 0.92, 0.75, 0.12);
  cairo_pattern_add_color_stop_rgba(rays, 1, 1, 0.92, 0.75, 0);
  for (int i = 0; i < 12; ++i) {
    double a = kPi + (i + 0.5) * kPi / 12;
    cairo_move_to(cr, 320, 372);
    cairo_line_to(cr, 320 + std::cos(a - 0.05) * 130,
                  372 + std::sin(a - 0.05) * 130);
    cairo_line_to(cr, 320 + std::cos(a + 0.05) * 130,
                  372 + std::sin(a + 0.05) * 130);
    cairo_close_path(cr);
  }
  cairo_set_source(cr, rays);
  cairo_fill(cr);
  cairo_pattern_destroy(rays);
  Circle(cr, 320, 372, 40);
  SetRgb(cr, {255, 240, 200});
  cairo_fill(cr);
  Ridge(cr, rng, 350, 34, 0.55, {150, 110, 140}, 480);
  Ridge(cr, rng, 392, 30, 0.55, {96, 72, 110}, 480);
  Ridge(cr, rng, 436, 20, 0.6, {56, 44, 76}, 480);
}

// ---- Ground: a 32-pixel strip that tiles left to right; its top edge is
// the walking surface.
void PaintGroundTile(cairo_t* cr, int) {
  VerticalGradient(cr, 0, 16,
                   {{0, {92, 80, 62}}, {0.3, {62, 52, 44}}, {1, {30, 26, 28}}});
  cairo_rectangle(cr, 0, 0, 32, 2);
  SetRgb(cr, {130, 116, 84});
  cairo_fill(cr);
  // Stones that wrap around the tile edges so the strip has no seam.
  Rng rng(60);
  for (int i = 0; i < 5; ++i) {
    double x = rng.Range(0, 32), y = rng.Range(5, 13), r = rng.Range(1.5, 3);
    for (int k = -1; k <= 1; ++k) {
      Ellipse(cr, x + 32 * k, y, r * 1.4, r);
      SetRgb(cr, {80, 70, 60});
      cairo_fill(cr);
      Ellipse(cr, x + 32 * k - 0.5, y - 0.5, r * 0.7, r * 0.4);
      SetRgb(cr, {108, 96, 80});
      cairo_fill(cr);
    }
  }
}

// ---- Keyboards: the three letter rows; the stage's letters lit in the
// colour of the finger that types them, the rest dim.
namespace {

const char* const kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};

int Finger(char c) {
  static const char* const kFingers[8] = {"QAZ",    "WSX", "EDC", "RTFGVB",
                                          "YUHJNM", "IK",  "OL",  "P"};
  for (int f = 0; f < 8; ++f)
    if (std::strchr(kFingers[f], c)) return f;
  return 0;
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

const Rgb kFingerColour[8] = {{236, 96, 96},   {244, 160, 64}, {232, 212, 76},
                              {116, 206, 96},  {84, 196, 226}, {110, 140, 244},
                              {176, 118, 236}, {236, 118, 196}};
const Rgb kDimKey = {50, 52, 66};
constexpr double kKeyW = 26, kKeyH = 28;

void Plate(cairo_t* cr) {
  RoundRect(cr, 1, 1, 298, 110, 8);
  SetRgba(cr, {14, 16, 28}, 0.62);
  cairo_fill_preserve(cr);
  SetRgba(cr, {110, 110, 140}, 0.5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A key without its letter, its top at y.
void Cap(cairo_t* cr, double x, double y, Rgb fill, bool on) {
  // Key body with a darker base for depth.
  RoundRect(cr, x, y + 2, kKeyW, kKeyH, 4);
  SetRgba(cr, Shade(fill, 0.55), on ? 1 : 0.85);
  cairo_fill(cr);
  RoundRect(cr, x, y, kKeyW, kKeyH - 2, 4);
  SetRgba(cr, fill, on ? 1 : 0.85);
  cairo_fill(cr);
  if (on) {
    RoundRect(cr, x + 2, y + 2, kKeyW - 4, 7, 3);
    SetRgba(cr, {255, 255, 240}, 0.3);
    cairo_fill(cr);
  }
}

void Keyboard(cairo_t* cr, const char* lit) {
  const double kPitchX = 29, kPitchY = 33;
  const double kOffset[3] = {0, 8, 22};
  Plate(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 15);
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kRows[row][i]; ++i) {
      char c = kRows[row][i];
      bool on = std::strchr(lit, c) != nullptr;
      double x = 6 + kOffset[row] + i * kPitchX, y = 7 + row * kPitchY;
      Rgb fill = on ? kFingerColour[Finger(c)] : kDimKey;
      Cap(cr, x, y, fill, on);
      char text[2] = {c, 0};
      cairo_text_extents_t e;
      cairo_text_extents(cr, text, &e);
      cairo_move_to(cr, x + (kKeyW - e.width) / 2 - e.x_bearing,
                    y + (kKeyH - 2 - e.height) / 2 - e.y_bearing);
      SetRgb(cr, on ? Rgb{26, 22, 34} : Rgb{120, 122, 140});
      cairo_show_text(cr, text);
    }
  }
}

// The stage's run of the game's letter table lit, as a US keyboard labels
// it (the game draws other layouts from the plate and the caps below).
void StageKeyboard(cairo_t* cr, int stage) {
  char lit[27] = {};
  const LetterRange& range = StageLetters[stage];
  for (int i = range.First; i <= range.Last; ++i) {
    lit[i - range.First] = UsLetters[i].Text[0];
  }
  Keyboard(cr, lit);
}

}  // namespace

void PaintKeyboard0(cairo_t* cr, int) { StageKeyboard(cr, 0); }
void PaintKeyboard1(cairo_t* cr, int) { StageKeyboard(cr, 1); }
void PaintKeyboard2(cairo_t* cr, int) { StageKeyboard(cr, 2); }
void PaintKeyboard3(cairo_t* cr, int) { StageKeyboard(cr, 3); }

// The parts the game puts together on a keyboard layout other than US,
// labelling every key as that layout types it: the plate alone, and caps
// without letters (cell 0 unlit, cells 1-8 lit in the colour of fingers 0-7,
// little finger of the left hand first).
void PaintKeyboardPlate(cairo_t* cr, int) { Plate(cr); }
void PaintKeyCap(cairo_t* cr, int cell) {
  const bool on = cell > 0;
  Cap(cr, 0, 0, on ? kFingerColour[cell - 1] : kDimKey, on);
}

}  // namespace gg
