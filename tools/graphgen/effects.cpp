// SPDX-License-Identifier: GPL-3.0-or-later
// Effect sheets: 192x192 cells with soft alpha. Every sequence appears,
// peaks and fades over its cells.
#include <cmath>

#include "graphgen.h"

namespace gg {
namespace {

const Rgb kFlameCore = {255, 246, 190};
const Rgb kFlameMid = {255, 170, 40};
const Rgb kFlameEdge = {220, 50, 20};
const Rgb kSmoke = {60, 50, 56};

// Fraction of the way through a sequence, and an envelope that rises over
// the first `in` and falls over the last `out` of it.
double Envelope(double t, double in, double out) {
  if (t < in) return Smooth(t / in);
  if (t > 1 - out) return Smooth((1 - t) / out);
  return 1;
}

// A flame tongue standing on (x, base), height h, half width w, its tip
// bent sideways by lean; coloured core to edge and fading by a.
void Tongue(cairo_t* cr, double x, double base, double h, double w, double lean,
            double a) {
  if (h <= 1 || a <= 0) return;
  for (int layer = 0; layer < 3; ++layer) {
    double k = 1 - layer * 0.3;
    Rgb c = layer == 0 ? kFlameEdge : (layer == 1 ? kFlameMid : kFlameCore);
    double hh = h * k, ww = w * k;
    cairo_move_to(cr, x - ww, base);
    cairo_curve_to(cr, x - ww * 1.1, base - hh * 0.45,
                   x + lean * 0.5 - ww * 0.3, base - hh * 0.75, x + lean,
                   base - hh);
    cairo_curve_to(cr, x + lean * 0.5 + ww * 0.5, base - hh * 0.7, x + ww * 1.1,
                   base - hh * 0.4, x + ww, base);
    cairo_close_path(cr);
    SetRgba(cr, c, a * (layer == 0 ? 0.75 : 0.9));
    cairo_fill(cr);
  }
}

void Ember(cairo_t* cr, double x, double y, double r, double a) {
  Glow(cr, x, y, r * 2.5, kFlameMid, a * 0.6);
  Circle(cr, x, y, r * 0.6);
  SetRgba(cr, kFlameCore, a);
  cairo_fill(cr);
}

void Puff(cairo_t* cr, double x, double y, double r, Rgb c, double a) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y - r * 0.3, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r / 255, c.g / 255, c.b / 255, a);
  cairo_pattern_add_color_stop_rgba(g, 0.7, c.r / 255, c.g / 255, c.b / 255,
                                    a * 0.7);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r / 255, c.g / 255, c.b / 255, 0);
  cairo_set_source(cr, g);
  Circle(cr, x, y, r);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A four-pointed impact star.
void Star(cairo_t* cr, double x, double y, double r, double spin, Rgb c,
          double a) {
  if (r <= 0 || a <= 0) return;
  Glow(cr, x, y, r * 1.2, c, a * 0.7);
  double pts[16];
  for (int i = 0; i < 8; ++i) {
    double ang = spin + i * kPi / 4;
    double rr = (i & 1) ? r * 0.18 : r;
    pts[2 * i] = x + std::cos(ang) * rr;
    pts[2 * i + 1] = y + std::sin(ang) * rr;
  }
  Poly(cr, pts, 8);
  SetRgba(cr, {255, 252, 230}, a);
  cairo_fill(cr);
}

// A jagged bolt between two points, with its glow, and forks.
void Bolt(cairo_t* cr, double x0, double y0, double x1, double y1, double width,
          double a, Rng& rng, int forks) {
  const int kSegs = 9;
  double xs[kSegs + 1], ys[kSegs + 1];
  for (int i = 0; i <= kSegs; ++i) {
    double t = double(i) / kSegs;
    double j = (i == 0 || i == kSegs) ? 0 : rng.Range(-14, 14);
    xs[i] = Lerp(x0, x1, t) + j;
    ys[i] = Lerp(y0, y1, t) + rng.Range(-3, 3) * (i != 0 && i != kSegs);
  }
  for (int pass = 0; pass < 3; ++pass) {
    cairo_move_to(cr, xs[0], ys[0]);
    for (int i = 1; i <= kSegs; ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (pass == 0) {
      SetRgba(cr, {120, 150, 255}, a * 0.35);
      cairo_set_line_width(cr, width * 5);
    } else if (pass == 1) {
      SetRgba(cr, {170, 200, 255}, a * 0.8);
      cairo_set_line_width(cr, width * 2);
    } else {
      SetRgba(cr, {250, 250, 255}, a);
      cairo_set_line_width(cr, width * 0.8);
    }
    cairo_stroke(cr);
  }
  for (int f = 0; f < forks; ++f) {
    int i = 2 + int(rng.Uniform() * (kSegs - 3));
    double dir = rng.Uniform() < 0.5 ? -1 : 1;
    Bolt(cr, xs[i], ys[i], xs[i] + dir * rng.Range(20, 40),
         ys[i] + rng.Range(15, 35), width * 0.5, a * 0.8, rng, 0);
  }
}

}  // namespace

// A rolling wall of flame moving right: tongues leaning forward, tallest at
// the leading (right) edge.
void PaintFireWave(cairo_t* cr, int cell) {
  double t = (cell + 1) / 21.0;
  double env = Envelope(t, 0.22, 0.25);
  Rng rng(100 + cell);
  const double base = 170;
  Glow(cr, 110, 130, 90 * (0.5 + 0.5 * env), {255, 120, 30}, 0.35 * env);
  for (int i = 0; i < 11; ++i) {
    double x = 24 + i * 14 + rng.Range(-4, 4);
    double front = (x - 20) / 150;  // 0 at the back, 1 at the front
    double h = (50 + 90 * front) * env * rng.Range(0.75, 1.1);
    double sway = 10 + 20 * front + 6 * std::sin(cell * 1.7 + i);
    Tongue(cr, x, base, h, 12 + 6 * front, sway, 0.55 + 0.45 * env);
  }
  for (int i = 0; i < 10; ++i)
    Ember(cr, rng.Range(20, 185), rng.Range(20, base - 20), rng.Range(1.5, 3),
          env);
  if (t > 0.6) {
    double s = (t - 0.6) / 0.4;
    for (int i = 0; i < 5; ++i)
      Puff(cr, 30 + i * 30, base - 60 - s * 60 - i * 5, 18 + s * 14, kSmoke,
           0.35 * (1 - s));
  }
}

// The special's explosion: flash, expanding fireball with a shock ring,
// then smoke and embers that drift and fade.
void PaintBurst(cairo_t* cr, int cell) {
  double t = cell / 24.0;
  Rng rng(200 + cell);
  double cx = 96, cy = 96;
  double grow = Smooth(Clamp01(t / 0.45));
  // Never quite nothing: the last cell is the last wisp, not a blank.
  double fade = 0.06 + 0.94 * (1 - Smooth(Clamp01((t - 0.4) / 0.6)));
  if (cell <= 2) {
    Glow(cr, cx, cy, 40 + cell * 25, {255, 236, 170}, 0.95);
    Star(cr, cx, cy, 60 + cell * 20, cell * 0.3, {255, 220, 140}, 0.9);
    return;
  }
  // Shock ring.
  double ring = 30 + 70 * Smooth(Clamp01((t - 0.08) / 0.5));
  double ringA = 0.7 * (1 - Smooth(Clamp01((t - 0.1) / 0.45)));
  if (ringA > 0) {
    Circle(cr, cx, cy, ring);
    SetRgba(cr, {255, 210, 140}, ringA);
    cairo_set_line_width(cr, 6 * (1 - t));
    cairo_stroke(cr);
  }
  // Smoke rising behind the fire, darkening as the fire dies.
  for (int i = 0; i < 9; ++i) {
    double a = i * 2 * kPi / 9 + rng.Range(-0.3, 0.3);
    double d = 14 + 40 * grow + 10 * t;
    Puff(cr, cx + std::cos(a) * d, cy + std::sin(a) * d - 22 * t,
         24 + 20 * grow, Mix({150, 60, 30}, kSmoke, Clamp01(t * 1.8)),
         0.75 * fade);
  }
  Puff(cr, cx, cy - 20 * t, 30 + 30 * grow, Mix({150, 60, 30}, kSmoke, 0.8),
       0.6 * fade * Clamp01(t * 3));
  // Fireball: red-edged lobes around an orange body and a yellow heart.
  double fire = 1 - Smooth(Clamp01((t - 0.3) / 0.45));
  for (int i = 0; i < 8; ++i) {
    double a = i * 2 * kPi / 8 + cell * 0.15;
    double d = 16 + 30 * grow;
    double r = (24 + 20 * grow) * (0.8 + 0.25 * rng.Uniform());
    Puff(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, r, kFlameEdge,
         0.9 * fire);
    Puff(cr, cx + std::cos(a) * d * 0.8, cy + std::sin(a) * d * 0.8, r * 0.7,
         kFlameMid, 0.9 * fire);
  }
  Puff(cr, cx, cy, 34 + 18 * grow, kFlameMid, 0.95 * fire);
  Puff(cr, cx, cy, 24 + 10 * grow, kFlameCore, 0.9 * fire * fire);
  // Embers thrown outward.
  for (int i = 0; i < 18; ++i) {
    double a = rng.Range(0, 2 * kPi);
    double d = 30 + 60 * grow + rng.Range(0, 20);
    Ember(cr, cx + std::cos(a) * d, cy + std::sin(a) * d + 10 * t * t,
          rng.Range(1.5, 3.2), fade);
  }
}

// A small fast blast over a slain enemy: pop, ring of flame, embers.
void PaintEnemyBlast(cairo_t* cr, int cell) {
  double t = cell / 24.0;
  Rng rng(300 + cell);
  double cx = 96, cy = 96;
  double grow = Smooth(Clamp01(t / 0.35));
  double fade = 0.06 + 0.94 * (1 - Smooth(Clamp01((t - 0.3) / 0.7)));
  if (cell < 3) {
    Glow(cr, cx, cy, 24 + cell * 14, {255, 240, 200}, 0.9);
    Star(cr, cx, cy, 30 + cell * 12, 0.4, {255, 220, 140}, 0.9);
    return;
  }
  // Smoke first, so the fire burns in front of it as it thins.
  if (t > 0.3)
    Puff(cr, cx, cy - 26 * t, 26 + 24 * t, kSmoke,
         0.35 * fade * Clamp01((t - 0.3) * 4));
  // Ragged flames thrown outward, uneven in length and bending as they go.
  for (int i = 0; i < 12; ++i) {
    double a = i * 2 * kPi / 12 + rng.Range(-0.2, 0.2);
    double d = 10 + 34 * grow;
    double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a + kPi / 2);
    Tongue(cr, 0, 10, (40 - 22 * t) * rng.Range(0.55, 1.15), 8,
           rng.Range(-7, 7), 0.85 * fade);
    cairo_restore(cr);
  }
  // The fireball at the heart, shrinking as it burns out.
  double core = 1 - Smooth(Clamp01((t - 0.1) / 0.5));
  Puff(cr, cx, cy, 20 + 22 * grow, kFlameEdge, 0.8 * core);
  Puff(cr, cx, cy, 14 + 18 * grow, kFlameMid, 0.9 * core);
  Puff(cr, cx, cy, 8 + 10 * grow, kFlameCore, 0.95 * core * core);
  for (int i = 0; i < 12; ++i) {
    double a = rng.Range(0, 2 * kPi);
    double d = 20 + 70 * grow;
    Ember(cr, cx + std::cos(a) * d, cy + std::sin(a) * d + 20 * t * t,
          rng.Range(1.2, 2.6), fade);
  }
}

// Four sequences of five: horizontal cut, rising diagonal, falling
// diagonal, thrust. Bright blade arcs that appear, flash and thin away.
void PaintRapier(cairo_t* cr, int cell) {
  int seq = cell / 5, f = cell % 5;
  const double kGrow[5] = {0.35, 1, 1, 1, 1};
  const double kAlpha[5] = {0.85, 1, 0.95, 0.6, 0.25};
  const double kWidth[5] = {6, 14, 12, 7, 3};
  cairo_save(cr);
  cairo_translate(cr, 96, 96);
  if (seq == 3) {
    // The thrust: a long spike of light with rings, pointing left into the
    // target from the player's side.
    double len = 150 * kGrow[f];
    double w = kWidth[f] * 0.8;
    for (int pass = 0; pass < 2; ++pass) {
      Rgb c = pass ? Rgb{250, 252, 255} : Rgb{130, 200, 255};
      double ww = pass ? w * 0.4 : w;
      cairo_move_to(cr, -75, -ww);
      cairo_line_to(cr, -75 + len, 0);
      cairo_line_to(cr, -75, ww);
      cairo_close_path(cr);
      SetRgba(cr, c, kAlpha[f] * (pass ? 1 : 0.7));
      cairo_fill(cr);
    }
    if (f >= 1) {
      for (int r = 0; r < 3; ++r) {
        double x = 20 - r * 28 + f * 6;
        Ellipse(cr, x, 0, 4 + f * 1.5, 14 + f * 5 - r * 2);
        SetRgba(cr, {200, 230, 255}, kAlpha[f] * 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      Star(cr, 0, 0, 26 + 10 * (f == 2), 0.78, {180, 220, 255},
           kAlpha[f] * 0.9);
    }
    cairo_restore(cr);
    return;
  }
  const double kTilt[3] = {0, -0.62, 0.62};
  cairo_rotate(cr, kTilt[seq]);
  // A broad crescent through the target; the first frame shows only its
  // leading part, later ones the whole cut thinning away.
  const double kEnd[5] = {0.4, 1, 1, 1, 1};
  const int kSteps = 32;
  auto point = [](double s, double off) {
    double x = -88 + 176 * s, y = 30 * (2 * s - 1) * (2 * s - 1) - 2;
    // Normal of the curve, for the width.
    double dx = 176, dy = 120 * (2 * s - 1);
    double l = std::hypot(dx, dy);
    return std::make_pair(x - dy / l * off, y + dx / l * off);
  };
  for (int pass = 0; pass < 3; ++pass) {
    Rgb c = pass == 0 ? Rgb{80, 150, 255}
                      : (pass == 1 ? Rgb{170, 220, 255} : Rgb{250, 252, 255});
    double wk = pass == 0 ? 2.2 : (pass == 1 ? 1.0 : 0.4);
    cairo_new_path(cr);
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i <= kSteps; ++i) {
        int k = side ? kSteps - i : i;
        double s = kEnd[f] * k / kSteps;
        double w = kWidth[f] * 1.4 * wk *
                   std::pow(std::sin(kPi * Clamp01(s / kEnd[f])), 0.8);
        auto p = point(s, side ? -w / 2 : w / 2);
        if (i == 0 && side == 0)
          cairo_move_to(cr, p.first, p.second);
        else
          cairo_line_to(cr, p.first, p.second);
      }
    }
    cairo_close_path(cr);
    SetRgba(cr, c, kAlpha[f] * (pass == 0 ? 0.4 : 0.92));
    cairo_fill(cr);
  }
  if (f == 1 || f == 2)
    Star(cr, 0, 2, 26 + 10 * (f - 1), 0.3 + seq, {200, 230, 255}, 0.85);
  if (f >= 3) {
    Rng rng(400 + cell);
    for (int i = 0; i < 7; ++i)
      Star(cr, rng.Range(-70, 70), rng.Range(-20, 20), 5, 0.5, {200, 230, 255},
           kAlpha[f]);
  }
  cairo_restore(cr);
}

// The giant's lance striking from the right into the player's body.
void PaintLance(cairo_t* cr, int cell) {
  const double kTip[5] = {150, 104, 86, 110, 150};
  const double kA[5] = {0.9, 1, 1, 0.7, 0.35};
  double tip = kTip[cell], a = kA[cell];
  // Speed lines behind it.
  for (int i = 0; i < 6; ++i) {
    double y = 76 + i * 8;
    cairo_move_to(cr, tip + 20 + (i % 3) * 10, y);
    cairo_line_to(cr, 192, y);
    SetRgba(cr, {255, 240, 200}, 0.35 * a);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  if (cell < 4) {
    // The cone of the lance.
    cairo_move_to(cr, tip, 96);
    cairo_line_to(cr, tip + 120, 80);
    cairo_line_to(cr, tip + 120, 112);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(tip, 0, tip + 120, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.95, 0.96, 1.0, a);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.5, 0.52, 0.62, a * 0.6);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  if (cell >= 1 && cell <= 3) {
    double s = cell == 2 ? 1 : 0.7;
    Star(cr, 96, 96, 50 * s, 0.2 * cell, {255, 230, 150}, a);
    Rng rng(500 + cell);
    for (int i = 0; i < 8; ++i) {
      double ang = rng.Range(kPi * 0.5, kPi * 1.5);
      double d = rng.Range(20, 60) * s;
      Ember(cr, 96 + std::cos(ang) * d, 96 + std::sin(ang) * d, 2, a);
    }
  }
  if (cell == 4) Glow(cr, 96, 96, 30, {255, 220, 150}, 0.3);
}

// The thunder god's strike: the bolt gathers, strikes the player from
// above, flickers, and leaves crackling sparks.
void PaintThunder(cairo_t* cr, int cell) {
  Rng rng(600 + cell);
  double tx = 96, ty = 104;
  if (cell < 3) {
    Glow(cr, tx, 10, 30 + cell * 12, {160, 190, 255}, 0.4 + cell * 0.15);
    for (int i = 0; i <= cell; ++i)
      Bolt(cr, tx + rng.Range(-30, 30), 0, tx + rng.Range(-40, 40),
           20 + cell * 14, 1.5, 0.6, rng, 0);
    return;
  }
  if (cell < 13) {
    double a = (cell % 2 == 0) ? 1.0 : 0.75;
    if (cell <= 4) Glow(cr, tx, ty, 90, {200, 220, 255}, 0.55);
    Glow(cr, tx, ty, 44, {180, 210, 255}, 0.6 * a);
    Bolt(cr, tx + rng.Range(-20, 20), -4, tx, ty, cell <= 4 ? 4 : 3, a, rng, 2);
    if (cell % 3 == 0)
      Bolt(cr, tx + rng.Range(-60, -30), -4, tx - 10, ty, 2, 0.7 * a, rng, 1);
    Star(cr, tx, ty, cell <= 4 ? 46 : 30, cell * 0.4, {200, 220, 255}, a);
    for (int i = 0; i < 4; ++i) {
      double ang = rng.Range(0, 2 * kPi);
      Bolt(cr, tx, ty, tx + std::cos(ang) * 40, ty + std::sin(ang) * 30, 1,
           0.6 * a, rng, 0);
    }
    return;
  }
  double fade = 1 - (cell - 13) / 7.0;
  Glow(cr, tx, ty, 40, {150, 180, 255}, 0.35 * fade);
  for (int i = 0; i < 3; ++i) {
    double ang = rng.Range(0, 2 * kPi);
    double d = rng.Range(10, 40);
    Bolt(cr, tx + std::cos(ang) * d, ty + std::sin(ang) * d,
         tx + std::cos(ang) * (d + 20), ty + std::sin(ang) * (d + 16), 0.8,
         0.7 * fade, rng, 0);
  }
}

// The general's flurry: four thrusts at different heights, each out, in
// and back, then the sparks settle.
void PaintSpear(cairo_t* cr, int cell) {
  const double kY[4] = {90, 70, 112, 96};
  if (cell < 16) {
    int thrust = cell / 4, f = cell % 4;
    const double kTip[4] = {150, 100, 90, 130};
    double y = kY[thrust], tip = kTip[f];
    double a = f == 3 ? 0.6 : 1;
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(cr, tip + 30 + i * 6, y - 9 + i * 6);
      cairo_line_to(cr, 192, y - 9 + i * 6);
      SetRgba(cr, {255, 240, 220}, 0.3 * a);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
    // Shaft and a broad leaf-shaped head with a red tassel.
    cairo_rectangle(cr, tip + 34, y - 3.5, 192 - tip, 7);
    SetRgba(cr, {150, 110, 70}, a);
    cairo_fill(cr);
    cairo_move_to(cr, tip, y);
    cairo_curve_to(cr, tip + 10, y - 11, tip + 26, y - 10, tip + 36, y);
    cairo_curve_to(cr, tip + 26, y + 10, tip + 10, y + 11, tip, y);
    SetRgba(cr, {230, 234, 245}, a);
    cairo_fill(cr);
    cairo_move_to(cr, tip + 2, y);
    cairo_line_to(cr, tip + 34, y);
    SetRgba(cr, {150, 160, 190}, a);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int k = 0; k < 3; ++k) {
      cairo_move_to(cr, tip + 38, y - 2 + k * 2);
      cairo_curve_to(cr, tip + 46, y + 6 + k * 2, tip + 52, y + 12 + k * 3,
                     tip + 60 + k * 4, y + 16 + k * 2);
    }
    SetRgba(cr, {210, 50, 50}, a);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    if (f == 1 || f == 2) {
      Star(cr, 96, y, f == 1 ? 44 : 30, thrust * 0.5, {255, 230, 170}, 0.95);
      Rng rng(700 + cell);
      for (int i = 0; i < 5; ++i)
        Ember(cr, 96 + rng.Range(-30, 10), y + rng.Range(-24, 24), 1.8, 0.9);
    }
    return;
  }
  double fade = 1 - (cell - 16) / 9.0;
  Rng rng(700 + cell);
  for (int i = 0; i < 6; ++i)
    Ember(cr, 96 + rng.Range(-40, 20),
          96 + rng.Range(-40, 30) + (cell - 16) * 3, 1.6, fade * 0.8);
  Glow(cr, 96, 96, 34, {255, 220, 160}, 0.25 * fade);
}

// The demon king's fire: a pillar of flame rises around the player, roars
// and dies down to embers.
void PaintFlame(cairo_t* cr, int cell) {
  Rng rng(800 + cell);
  double t = cell / 14.0;  // the shown part is cells 0..14
  double env = cell <= 14 ? Envelope(t, 0.25, 0.35) : 0;
  double base = 168;
  Glow(cr, 96, 110, 90 * (0.4 + 0.6 * env), {255, 100, 30},
       0.4 * (cell <= 14 ? std::fmax(env, 0.2) : 0.1));
  for (int i = 0; i < 9; ++i) {
    double x = 40 + i * 14 + rng.Range(-4, 4);
    double mid = 1 - std::fabs(x - 96) / 70;
    double h = (40 + 110 * mid) * env * rng.Range(0.8, 1.1);
    Tongue(cr, x, base, h, 14, 8 * std::sin(cell * 1.3 + i), 0.95);
  }
  int embers = cell <= 14 ? 12 : 6;
  double ea = cell <= 14 ? std::fmax(env, 0.4) : 0.3 * (1 - (cell - 15) / 5.0);
  for (int i = 0; i < embers; ++i)
    Ember(cr, rng.Range(30, 162), rng.Range(20, base), rng.Range(1.2, 2.8), ea);
  if (t > 0.6) {
    double s = Clamp01((t - 0.6) / 0.8);
    for (int i = 0; i < 4; ++i)
      Puff(cr, 60 + i * 24, base - 80 - s * 40, 20 + 10 * s, kSmoke,
           0.3 * (1 - s));
  }
}

}  // namespace gg
