// SPDX-License-Identifier: GPL-3.0-or-later
// The swordsman: one skeleton posed per frame, with his clothes, head and
// blade hung on its bones. He is built facing right and mirrored into the
// sheets, where he faces left (the game mirrors him back).
#include <cmath>

#include "graphgen.h"

namespace gg {
namespace {

// Palette. Every colour stays far from the pose key (130, 210, 150); the
// sheets are drawn without anti-aliasing so these are the only colours.
const Rgb kLine = {22, 18, 30};
const Rgb kSkin = {232, 184, 140};
const Rgb kSkinBack = {196, 146, 108};
const Rgb kHair = {40, 30, 44};
const Rgb kGi = {58, 70, 128};
const Rgb kGiBack = {40, 48, 92};
const Rgb kCollar = {222, 214, 196};
const Rgb kHakama = {56, 58, 90};
const Rgb kHakamaBack = {32, 32, 50};
const Rgb kObi = {176, 36, 44};
const Rgb kBand = {206, 40, 50};
const Rgb kGauntlet = {78, 74, 90};
const Rgb kFoot = {54, 44, 40};
const Rgb kSteel = {190, 200, 222};
const Rgb kEdge = {240, 244, 252};
const Rgb kGuardGold = {206, 164, 60};
const Rgb kHilt = {92, 28, 36};
const Rgb kSmear = {226, 238, 255};
const Rgb kSpark = {255, 226, 90};

const double kThigh = 25, kShin = 25, kUpperArm = 17, kForearm = 16;
const double kTorso = 32, kBlade = 56;
// The skeleton is measured in these units; the sheets draw it a little
// larger so that he fills his cell.
const double kFigureScale = 1.15;

struct V {
  double x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, double k) { return {a.x * k, a.y * k}; }
V Dir(double a) { return {std::cos(a), std::sin(a)}; }
double Len(V a) { return std::hypot(a.x, a.y); }

// A pose: where the pelvis, both ankles and the sword hand are, how the
// torso leans, where the blade points (0 = straight ahead, -pi/2 = up) and
// what the free hand does.
struct Pose {
  V hip;
  double lean;  // torso tilt from upright, forward positive
  V footF, footB;
  V grip;
  double blade;
  bool twoHands;
  V freeHand;        // the back hand's target when not on the hilt
  double wind;       // phase of the headband tails and hair
  bool smear;        // show the sweep of the blade since the previous frame
  V smearGrip;       // where the hands were then
  double smearFrom;  // and where the blade pointed
  bool spark;        // a struck spark on the blade
  double crouch;
};

Pose Blend(const Pose& a, const Pose& b, double t) {
  Pose p = t < 0.5 ? a : b;
  auto lv = [t](V u, V v) { return V{Lerp(u.x, v.x, t), Lerp(u.y, v.y, t)}; };
  p.hip = lv(a.hip, b.hip);
  p.lean = Lerp(a.lean, b.lean, t);
  p.footF = lv(a.footF, b.footF);
  p.footB = lv(a.footB, b.footB);
  p.grip = lv(a.grip, b.grip);
  p.blade = Lerp(a.blade, b.blade, t);
  p.freeHand = lv(a.freeHand, b.freeHand);
  p.wind = Lerp(a.wind, b.wind, t);
  p.smear = false;
  p.spark = false;
  return p;
}

// Two-bone reach from root towards target; bend picks the side the middle
// joint goes to. Returns the middle joint; the end lands on the target or
// as near as the bones allow.
V Reach(V root, V target, double a, double b, double bend, V* end) {
  V d = target - root;
  double len = Len(d);
  double lo = std::fabs(a - b) + 0.01, hi = a + b - 0.01;
  double l = len < lo ? lo : (len > hi ? hi : len);
  double th = std::atan2(d.y, d.x);
  double c = (a * a + l * l - b * b) / (2 * a * l);
  c = c < -1 ? -1 : (c > 1 ? 1 : c);
  V mid = root + Dir(th + bend * std::acos(c)) * a;
  *end = root + Dir(th) * l;
  return mid;
}

void Quad(cairo_t* cr, V a, V b, V c, V d, Rgb fill) {
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_line_to(cr, c.x, c.y);
  cairo_line_to(cr, d.x, d.y);
  cairo_close_path(cr);
  FillStroke(cr, fill, kLine, 1.6);
}

// One leg of the hakama: wide trousers flaring towards the ankle.
void Leg(cairo_t* cr, V hip, V foot, bool back) {
  V ankle;
  V knee = Reach(hip, foot, kThigh, kShin, -1, &ankle);
  Rgb cloth = back ? kHakamaBack : kHakama;
  auto side = [](V a, V b, double w) {
    V d = b - a;
    double l = Len(d);
    if (l < 1e-6) return V{w, 0};
    return V{-d.y / l * w, d.x / l * w};
  };
  V s1 = side(hip, knee, 6.5), s2 = side(knee, ankle, 7.5);
  // Sandal first so the hem overlaps it.
  double fx[] = {ankle.x - 4,  ankle.y + 1,   ankle.x + 10, ankle.y + 1,
                 ankle.x + 10, ankle.y + 3.5, ankle.x - 4,  ankle.y + 3.5};
  Poly(cr, fx, 4);
  FillStroke(cr, kFoot, kLine, 1.4);
  Quad(cr, hip + s1, knee + s1, knee - s1, hip - s1, cloth);
  V hem = ankle + (ankle - knee) * (-0.12);
  Quad(cr, knee + s1, hem + s2 * 1.15, hem - s2 * 1.15, knee - s1, cloth);
}

void Arm(cairo_t* cr, V shoulder, V hand, bool back) {
  V end;
  V elbow = Reach(shoulder, hand, kUpperArm, kForearm, 1, &end);
  Capsule(cr, elbow.x, elbow.y, end.x, end.y, 5.5, kGauntlet, kLine);
  Capsule(cr, shoulder.x, shoulder.y, elbow.x, elbow.y, 8.5,
          back ? kGiBack : kGi, kLine);
  Circle(cr, end.x, end.y, 3.3);
  FillStroke(cr, back ? kSkinBack : kSkin, kLine, 1.4);
}

// A slightly curved single-edged blade with its guard and wrapped hilt.
void Sword(cairo_t* cr, V grip, double angle) {
  V u = Dir(angle), n = {-u.y, u.x};
  V pommel = grip - u * 11, guard = grip + u * 4.5;
  Capsule(cr, pommel.x, pommel.y, guard.x, guard.y, 3.6, kHilt, kLine);
  const int kSteps = 8;
  double spine[2 * (2 * kSteps + 2)];
  int k = 0;
  for (int i = 0; i <= kSteps; ++i) {
    double t = double(i) / kSteps;
    V p = guard + u * (kBlade * t) + n * (-3.0 * t * t);
    V q = p + n * (3.4 * (1 - 0.45 * t) * (i == kSteps ? 0 : 1));
    spine[2 * k] = q.x, spine[2 * k + 1] = q.y, ++k;
  }
  for (int i = kSteps; i >= 0; --i) {
    double t = double(i) / kSteps;
    V p = guard + u * (kBlade * t) + n * (-3.0 * t * t);
    V q = p - n * (0.8 * (1 - t));
    spine[2 * k] = q.x, spine[2 * k + 1] = q.y, ++k;
  }
  Poly(cr, spine, k);
  FillStroke(cr, kSteel, kLine, 1.4);
  // The bright edge line.
  V e0 = guard + n * 2.6,
    e1 = guard + u * (kBlade * 0.9) + n * (-3.0 * 0.81 + 0.8);
  cairo_move_to(cr, e0.x, e0.y);
  cairo_line_to(cr, e1.x, e1.y);
  SetRgb(cr, kEdge);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  Ellipse(cr, guard.x, guard.y, 3.2, 3.2);
  FillStroke(cr, kGuardGold, kLine, 1.2);
}

// A flowing tail (headband ends, hair) as a tapered ribbon.
void Tail(cairo_t* cr, V root, double length, double wind, double width,
          Rgb fill, double droop) {
  const int kSteps = 6;
  double pts[2 * (2 * kSteps + 2)];
  int k = 0;
  V p[kSteps + 1];
  for (int i = 0; i <= kSteps; ++i) {
    double t = double(i) / kSteps;
    double wave = std::sin(wind + t * 3.2) * 3.0 * t;
    p[i] = root + V{-length * t, droop * t * t + wave};
  }
  for (int i = 0; i <= kSteps; ++i) {
    double w = width * (1 - double(i) / kSteps * 0.8);
    pts[2 * k] = p[i].x, pts[2 * k + 1] = p[i].y - w / 2, ++k;
  }
  for (int i = kSteps; i >= 0; --i) {
    double w = width * (1 - double(i) / kSteps * 0.8);
    pts[2 * k] = p[i].x, pts[2 * k + 1] = p[i].y + w / 2, ++k;
  }
  Poly(cr, pts, k);
  FillStroke(cr, fill, kLine, 1.3);
}

void Head(cairo_t* cr, V neck, double lean, double wind) {
  V up = {std::sin(lean), -std::cos(lean)};
  V c = neck + up * 10.5;
  // Ponytail and headband tails stream behind.
  Tail(cr, c + V{-6, -5}, 17, wind, 5.5, kHair, 7);
  Tail(cr, c + V{-7, -3}, 15, wind + 1.3, 3.2, kBand, 3);
  Tail(cr, c + V{-7, -2}, 12, wind + 2.2, 2.8, kBand, 8);
  Capsule(cr, neck.x, neck.y, c.x, c.y, 6, kSkin, kLine);
  Circle(cr, c.x, c.y, 8.6);
  FillStroke(cr, kSkin, kLine, 1.6);
  // Hair over the back and top of the head.
  cairo_new_sub_path(cr);
  cairo_arc(cr, c.x, c.y, 9.0, kPi * 0.55, kPi * 1.95);
  cairo_line_to(cr, c.x + 3, c.y - 3);
  cairo_line_to(cr, c.x - 2, c.y + 2);
  cairo_close_path(cr);
  FillStroke(cr, kHair, kLine, 1.4);
  // Headband across the brow.
  cairo_move_to(cr, c.x - 8.5, c.y - 3.5);
  cairo_line_to(cr, c.x + 8.8, c.y - 4.5);
  SetRgb(cr, kBand);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
  // Eye and brow looking ahead.
  cairo_rectangle(cr, c.x + 4, c.y - 1, 2, 2);
  SetRgb(cr, kLine);
  cairo_fill(cr);
  cairo_move_to(cr, c.x + 2.5, c.y - 2.5);
  cairo_line_to(cr, c.x + 7, c.y - 2);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void Torso(cairo_t* cr, V hip, V neck) {
  V d = neck - hip;
  double l = Len(d);
  V n = {-d.y / l, d.x / l};
  Quad(cr, hip + n * 9, neck + n * 8.5 + d * (-0.05), neck - n * 8.5,
       hip - n * 9.5, kGi);
  // Crossed collar.
  V c0 = neck + n * 4, c1 = neck - n * 4, c2 = neck + d * (-0.45);
  cairo_move_to(cr, c0.x, c0.y);
  cairo_line_to(cr, c2.x, c2.y);
  cairo_line_to(cr, c1.x, c1.y);
  SetRgb(cr, kCollar);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  // Sash.
  V o0 = hip + d * 0.12, o1 = hip + d * 0.28;
  Quad(cr, o0 + n * 9.6, o1 + n * 9.3, o1 - n * 9.3, o0 - n * 9.6, kObi);
}

// The band the blade's outer half swept between two poses, kept inside the
// cell's limits so that it is never cut off.
struct Limits {
  double forward, back, top;
};

void Smear(cairo_t* cr, V grip0, double a0, V grip1, double a1,
           const Limits& lim) {
  const int kSteps = 12;
  double pts[4 * (kSteps + 1)];
  // Shortens a reach from g along a so that it ends inside the limits.
  auto within = [&](V g, double a, double len) {
    V d = Dir(a);
    if (d.y < -1e-6) len = std::fmin(len, (lim.top - g.y) / d.y);
    if (d.x > 1e-6) len = std::fmin(len, (lim.forward - g.x) / d.x);
    if (d.x < -1e-6) len = std::fmin(len, (lim.back - g.x) / d.x);
    return g + d * std::fmax(len, 0.0);
  };
  // Only the latter part of the sweep trails the blade; the start of a long
  // swing has faded already.
  for (int i = 0; i <= kSteps; ++i) {
    double t = 0.4 + 0.6 * i / kSteps;
    V g = grip0 + (grip1 - grip0) * t;
    double a = Lerp(a0, a1, t);
    V tip = within(g, a, kBlade + 4);
    V mid = within(g, a, kBlade * (0.5 + 0.4 * (t - 0.4) / 0.6));
    pts[2 * i] = tip.x, pts[2 * i + 1] = tip.y;
    pts[4 * (kSteps + 1) - 2 * i - 2] = mid.x;
    pts[4 * (kSteps + 1) - 2 * i - 1] = mid.y;
  }
  Poly(cr, pts, 2 * (kSteps + 1));
  SetRgb(cr, kSmear);
  cairo_fill(cr);
}

void Spark(cairo_t* cr, V at, double r) {
  double pts[16];
  for (int i = 0; i < 8; ++i) {
    double a = i * kPi / 4 + 0.2;
    double rr = (i & 1) ? r * 0.35 : r;
    pts[2 * i] = at.x + std::cos(a) * rr;
    pts[2 * i + 1] = at.y + std::sin(a) * rr;
  }
  Poly(cr, pts, 8);
  FillStroke(cr, kSpark, kLine, 1.2);
}

// Draws a pose with the ground point under the pelvis at (cx, ground) of
// the cell, mirrored to face left.
void DrawFigure(cairo_t* cr, const Pose& pose, double cx, double ground,
                double cellW) {
  // A swing passing low must not bury the point in the ground: lift the
  // hands by what the tip would sink below the soles.
  Pose p = pose;
  double tipY = p.grip.y + std::sin(p.blade) * (kBlade + 5);
  if (tipY > 3) p.grip.y -= tipY - 3;
  cairo_save(cr);
  cairo_translate(cr, cx, ground);
  cairo_scale(cr, -kFigureScale, kFigureScale);
  V up = {std::sin(p.lean), -std::cos(p.lean)};
  V neck = p.hip + up * kTorso;
  V shoulderF = neck + up * (-4) + V{1.5, 0};
  V shoulderB = neck + up * (-4) + V{-2.5, 0};
  V u = Dir(p.blade);
  V backHand = p.twoHands ? p.grip - u * 7 : p.freeHand;
  if (p.smear) {
    Limits lim = {cx / kFigureScale - 3, -(cellW - 1 - cx) / kFigureScale + 3,
                  -ground / kFigureScale + 3};
    Smear(cr, p.smearGrip, p.smearFrom, p.grip, p.blade, lim);
  }
  Arm(cr, shoulderB, backHand, true);
  Leg(cr, p.hip + V{-2, 0}, p.footB, true);
  Torso(cr, p.hip, neck);
  Leg(cr, p.hip + V{2, 0}, p.footF, false);
  // A blade raised beside the head passes behind it, not across the face.
  bool raised = std::sin(p.blade) < -0.4 && std::cos(p.blade) < 0.3;
  if (raised) Sword(cr, p.grip, p.blade);
  Head(cr, neck, p.lean * 0.6, p.wind);
  if (!raised) Sword(cr, p.grip, p.blade);
  Arm(cr, shoulderF, p.grip, false);
  if (p.spark) Spark(cr, p.grip + u * (kBlade * 0.45) + V{7, 0}, 9);
  cairo_restore(cr);
}

const double kGroundRow = 136;

Pose Base() {
  Pose p{};
  p.hip = {0, -46};
  p.lean = 0.05;
  p.footF = {15, -3};
  p.footB = {-16, -3};
  p.grip = {8, -70};
  p.blade = -kPi / 2 - 0.6;
  p.twoHands = true;
  p.freeHand = {-8, -54};
  return p;
}

// Walking stance with the blade trailing low behind him.
Pose WalkPose(double phase) {
  auto foot = [](double ph) {
    const double kStride = 13;
    ph = std::fmod(ph, 2 * kPi);
    if (ph < 0) ph += 2 * kPi;
    if (ph < kPi) return V{kStride - 2 * kStride * (ph / kPi), -3};
    double t = (ph - kPi) / kPi;
    return V{-kStride + 2 * kStride * Smooth(t), -3 - 7 * std::sin(t * kPi)};
  };
  Pose p = Base();
  p.hip = {3, -47.5 - 1.5 * std::cos(2 * phase)};
  p.lean = 0.1;
  p.footF = foot(phase);
  p.footB = foot(phase + kPi);
  p.grip = {14 + 3 * std::sin(phase), -52 - 1.5 * std::cos(2 * phase)};
  p.blade = kPi - 0.55;
  p.twoHands = false;
  double swing = std::sin(phase);
  p.freeHand = {4 + 16 * swing, -50 + 4 * std::fabs(swing)};
  p.wind = phase * 2;
  return p;
}

Pose ReadyPose(double phase) {
  Pose p = Base();
  double b = std::sin(phase);
  p.hip = {0, -45 + 1.2 * b};
  p.footF = {15, -3};
  p.footB = {-17, -3};
  p.grip = {7, -66 + 1.6 * b};
  p.blade = -kPi / 2 - 0.7 + 0.04 * b;
  p.lean = 0.05 + 0.015 * b;
  p.wind = phase;
  return p;
}

}  // namespace

void PaintWalk(cairo_t* cr, int cell) {
  DrawFigure(cr, WalkPose(2 * kPi * cell / 12), 62, kGroundRow, 128);
}

void PaintReady(cairo_t* cr, int cell) {
  DrawFigure(cr, ReadyPose(2 * kPi * cell / 16), 64, kGroundRow, 128);
}

// Wind-up, cut and follow-through, then back to the walking stance.
void PaintSlash(cairo_t* cr, int cell) {
  Pose k[7];
  k[0] = ReadyPose(0);
  k[0].grip = {2, -70};
  k[0].blade = -kPi / 2 - 0.8;
  k[1] = k[0];
  k[1].lean = -0.1;
  k[1].grip = {0, -80};
  k[1].blade = -kPi + 0.6;
  k[1].footF = {22, -8};
  k[2] = k[1];
  k[2].hip = {8, -44};
  k[2].footF = {32, -3};
  k[2].grip = {2, -84};
  k[2].blade = -kPi / 2 - 1.0;
  k[2].lean = 0.02;
  k[3] = k[2];
  k[3].hip = {14, -40};
  k[3].lean = 0.28;
  k[3].grip = {34, -66};
  k[3].blade = -0.2;
  k[3].footF = {38, -3};
  k[4] = k[3];
  k[4].grip = {36, -52};
  k[4].blade = 0.45;
  k[4].lean = 0.36;
  k[5] = k[4];
  k[5].grip = {30, -46};
  k[5].blade = 0.95;
  k[5].lean = 0.3;
  k[6] = WalkPose(0);
  Pose p;
  switch (cell) {
    case 0:
      p = k[0];
      break;
    case 1:
      p = k[1];
      break;
    case 2:
      p = k[2];
      break;
    case 3:
      p = k[3];
      p.smear = true, p.smearGrip = k[2].grip, p.smearFrom = k[2].blade;
      break;
    case 4:
      p = k[4];
      p.smear = true, p.smearGrip = k[3].grip, p.smearFrom = k[3].blade;
      break;
    case 5:
      p = k[5];
      break;
    default:
      p = Blend(k[5], k[6], Smooth((cell - 5) / 4.0));
      break;
  }
  p.wind = cell * 0.9;
  DrawFigure(cr, p, 128, kGroundRow, 192);
}

// Crouch, leap with the blade drawn back overhead, a downward blow that
// lands with a flash, then recovery.
void PaintHighStrike(cairo_t* cr, int cell) {
  Pose base = ReadyPose(0);
  Pose k[12];
  for (Pose& q : k) q = base;
  k[0].hip = {0, -39}, k[0].grip = {10, -56}, k[0].blade = -kPi / 2 - 0.4;
  k[0].footF = {17, -3}, k[0].footB = {-19, -3}, k[0].lean = 0.2;
  k[1] = k[0];
  k[1].hip = {-1, -35}, k[1].grip = {10, -58}, k[1].blade = -kPi / 2 - 0.7;
  k[1].lean = 0.28;
  k[2].hip = {2, -54}, k[2].footF = {10, -16}, k[2].footB = {-12, -11};
  k[2].grip = {4, -86}, k[2].blade = -kPi + 0.45, k[2].lean = 0.0;
  k[3] = k[2];
  k[3].hip = {4, -57}, k[3].footF = {14, -24}, k[3].footB = {-8, -20};
  k[3].grip = {6, -92}, k[3].blade = -kPi + 0.3, k[3].lean = -0.12;
  k[4] = k[3];
  k[4].hip = {8, -56}, k[4].grip = {14, -84}, k[4].blade = -kPi / 2 - 1.15;
  k[4].lean = 0.05;
  k[5] = k[4];
  k[5].hip = {14, -52}, k[5].footF = {24, -14}, k[5].footB = {-6, -12};
  k[5].grip = {30, -76}, k[5].blade = -0.65, k[5].lean = 0.25;
  k[5].smear = true, k[5].smearGrip = k[4].grip, k[5].smearFrom = k[4].blade;
  k[6].hip = {18, -40}, k[6].footF = {34, -3}, k[6].footB = {-14, -3};
  k[6].grip = {42, -56}, k[6].blade = 0.5, k[6].lean = 0.42;
  k[6].smear = true, k[6].smearGrip = k[5].grip, k[6].smearFrom = k[5].blade;
  k[7] = k[6];
  k[7].hip = {18, -35}, k[7].grip = {40, -44}, k[7].blade = 0.9;
  k[7].spark = true;
  k[8] = k[7];
  k[8].hip = {18, -36};
  k[8].smear = false;
  k[9] = k[7];
  k[9].hip = {16, -39}, k[9].grip = {38, -48}, k[9].blade = 0.8;
  k[9].spark = false, k[9].smear = false;
  Pose end = WalkPose(0);
  k[10] = Blend(k[9], end, 0.45);
  k[11] = Blend(k[9], end, 0.8);
  Pose p = k[cell];
  p.wind = cell * 0.8;
  DrawFigure(cr, p, 128, kGroundRow, 192);
}

// Blade held across the body, point up and back, hands low in front; the
// third frame takes the blow and braces hardest.
void PaintGuard(cairo_t* cr, int cell) {
  Pose p = ReadyPose(0);
  switch (cell) {
    case 0:
      p.hip = {0, -45}, p.grip = {10, -64}, p.blade = -kPi / 2 - 0.5;
      break;
    case 1:
      p.hip = {-1, -43}, p.grip = {18, -63}, p.blade = -kPi / 2 - 0.85;
      p.lean = -0.04, p.footF = {17, -3}, p.footB = {-18, -3};
      break;
    case 2:
      p.hip = {-5, -38}, p.grip = {15, -58}, p.blade = -kPi / 2 - 0.8;
      p.lean = -0.2, p.footF = {19, -3}, p.footB = {-24, -3};
      p.spark = true;
      break;
    default:
      p.hip = {-2, -43}, p.grip = {17, -62}, p.blade = -kPi / 2 - 0.85;
      p.lean = -0.08, p.footF = {17, -3}, p.footB = {-19, -3};
      break;
  }
  p.wind = cell * 1.4;
  DrawFigure(cr, p, 64, kGroundRow, 128);
}

// The portrait: the same man close up, on a dark round-cornered card, in
// five expressions.
void PaintFace(cairo_t* cr, int cell) {
  enum { kCalm, kBlink, kGrit, kCry, kHurt };
  const Rgb line = {26, 20, 32};
  // Card.
  double r = 10;
  cairo_new_sub_path(cr);
  cairo_arc(cr, 96 - r - 1, r + 1, r, -kPi / 2, 0);
  cairo_arc(cr, 96 - r - 1, 96 - r - 1, r, 0, kPi / 2);
  cairo_arc(cr, r + 1, 96 - r - 1, r, kPi / 2, kPi);
  cairo_arc(cr, r + 1, r + 1, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 96);
  Rgb top = cell == kHurt ? Rgb{90, 30, 40} : Rgb{40, 52, 96};
  Rgb bottom = cell == kCry ? Rgb{120, 40, 30} : Rgb{16, 18, 36};
  cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255, top.g / 255, top.b / 255);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255, bottom.g / 255,
                                   bottom.b / 255);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetRgb(cr, {200, 170, 90});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 2, 2, 92, 92);
  cairo_clip(cr);
  double shake = cell == kHurt ? 3 : 0;
  cairo_translate(cr, shake, 0);
  // Shoulders and collar.
  double sh[] = {8, 96, 20, 78, 40, 72, 60, 72, 78, 80, 90, 96};
  Poly(cr, sh, 6);
  FillStroke(cr, kGi, line, 2);
  double col[] = {38, 72, 50, 92, 62, 72, 56, 72, 50, 84, 44, 72};
  Poly(cr, col, 6);
  FillStroke(cr, kCollar, line, 1.5);
  // Ponytail behind.
  double pt[] = {64, 22, 86, 30, 92, 48, 80, 40, 70, 34};
  Poly(cr, pt, 5);
  FillStroke(cr, kHair, line, 2);
  // Neck and face.
  cairo_rectangle(cr, 42, 58, 14, 16);
  FillStroke(cr, kSkinBack, line, 1.5);
  cairo_move_to(cr, 28, 30);
  cairo_curve_to(cr, 26, 52, 34, 66, 48, 68);
  cairo_curve_to(cr, 62, 66, 70, 52, 68, 30);
  cairo_curve_to(cr, 66, 14, 30, 14, 28, 30);
  cairo_close_path(cr);
  FillStroke(cr, kSkin, line, 2);
  // Hair on top with a fringe.
  cairo_move_to(cr, 25, 36);
  cairo_curve_to(cr, 20, 8, 72, 2, 72, 34);
  cairo_line_to(cr, 66, 24);
  cairo_line_to(cr, 58, 28);
  cairo_line_to(cr, 50, 22);
  cairo_line_to(cr, 40, 28);
  cairo_line_to(cr, 32, 24);
  cairo_close_path(cr);
  FillStroke(cr, kHair, line, 2);
  // Headband with its knot and tails.
  cairo_move_to(cr, 26, 30);
  cairo_curve_to(cr, 40, 25, 56, 25, 70, 30);
  SetRgb(cr, kBand);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  double tails[] = {70, 30, 86, 22, 90, 28, 74, 34};
  Poly(cr, tails, 4);
  FillStroke(cr, kBand, line, 1.2);
  // Brows: level when calm, knitted in effort, raised with pain.
  double browTilt =
      cell == kGrit || cell == kCry ? 4 : (cell == kHurt ? -3 : 1);
  SetRgb(cr, line);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 33, 36 - browTilt * 0.3);
  cairo_line_to(cr, 44, 37 + browTilt * 0.5);
  cairo_move_to(cr, 63, 36 - browTilt * 0.3);
  cairo_line_to(cr, 52, 37 + browTilt * 0.5);
  cairo_stroke(cr);
  // Eyes.
  const Rgb white = {244, 240, 232};
  const Rgb iris = {60, 40, 36};
  for (int side = 0; side < 2; ++side) {
    double ex = side ? 57 : 39, ey = 43;
    if (cell == kBlink || cell == kHurt) {
      cairo_move_to(cr, ex - 6, ey + (cell == kHurt ? -1 : 1));
      cairo_line_to(cr, ex, ey + (cell == kHurt ? 2 : 2));
      cairo_line_to(cr, ex + 6, ey + (cell == kHurt ? -1 : 1));
      SetRgb(cr, line);
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
      continue;
    }
    double open = cell == kGrit ? 2.6 : (cell == kCry ? 4.6 : 3.6);
    Ellipse(cr, ex, ey, 5.5, open);
    FillStroke(cr, white, line, 1.5);
    Circle(cr, ex + (side ? -1 : 1), ey, open > 3 ? 2.6 : 2.0);
    SetRgb(cr, iris);
    cairo_fill(cr);
  }
  // Nose.
  cairo_move_to(cr, 48, 45);
  cairo_line_to(cr, 46, 53);
  cairo_line_to(cr, 49, 54);
  SetRgb(cr, kSkinBack);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // Mouth.
  SetRgb(cr, line);
  switch (cell) {
    case kCalm:
    case kBlink:
      cairo_move_to(cr, 43, 60);
      cairo_line_to(cr, 54, 60);
      cairo_set_line_width(cr, 1.8);
      cairo_stroke(cr);
      break;
    case kGrit:
      cairo_rectangle(cr, 40, 57, 17, 6);
      FillStroke(cr, white, line, 1.6);
      cairo_move_to(cr, 40, 60);
      cairo_line_to(cr, 57, 60);
      for (int t = 0; t < 3; ++t) {
        cairo_move_to(cr, 44.5 + t * 4, 57);
        cairo_line_to(cr, 44.5 + t * 4, 63);
      }
      SetRgb(cr, line);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    case kCry:
      Ellipse(cr, 48.5, 61, 7, 6);
      FillStroke(cr, {120, 30, 40}, line, 1.8);
      cairo_rectangle(cr, 43, 55.5, 11, 2.5);
      SetRgb(cr, white);
      cairo_fill(cr);
      break;
    case kHurt:
      cairo_move_to(cr, 41, 62);
      cairo_line_to(cr, 45, 59);
      cairo_line_to(cr, 49, 62);
      cairo_line_to(cr, 53, 59);
      cairo_line_to(cr, 57, 62);
      cairo_set_line_width(cr, 1.8);
      cairo_stroke(cr);
      break;
  }
  if (cell == kHurt) {
    // A cut on the cheek and a bead of sweat.
    cairo_move_to(cr, 58, 50);
    cairo_line_to(cr, 65, 55);
    SetRgb(cr, {200, 30, 40});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Ellipse(cr, 27, 44, 2.2, 3.5);
    SetRgb(cr, {150, 200, 240});
    cairo_fill(cr);
  }
  if (cell == kCry) {
    // Shout lines.
    SetRgb(cr, {255, 220, 90});
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 3; ++i) {
      double a = -0.5 + i * 0.5;
      cairo_move_to(cr, 14 + std::cos(kPi - a) * 4, 60 + std::sin(a) * 14);
      cairo_line_to(cr, 4 + std::cos(kPi - a) * 4, 60 + std::sin(a) * 22);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace gg
