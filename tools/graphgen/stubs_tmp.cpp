/*
 * Draws every picture from a few plain shapes: one solid colour for full scenes and the ground, a
 * translucent wash for the keyboards, an orange glow for the effects and an outlined ellipse for
 * each creature. Only the effects and creatures vary with their number. Creature painters ask the
 * size functions for their dimensions, so a change in those tables also changes what is drawn.
 */
#include "graphgen.h"
namespace gg {
static void Fill(cairo_t* cr, double r, double g, double b) {
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
}
void PaintTitle(cairo_t* cr, int) { Fill(cr, 0.05, 0.06, 0.15); }
void PaintBackdrop0(cairo_t* cr, int) { Fill(cr, 0.4, 0.2, 0.2); }
void PaintBackdrop1(cairo_t* cr, int) { Fill(cr, 0.1, 0.2, 0.2); }
void PaintBackdrop2(cairo_t* cr, int) { Fill(cr, 0.2, 0.2, 0.25); }
void PaintBackdrop3(cairo_t* cr, int) { Fill(cr, 0.3, 0.05, 0.05); }
void PaintEnding(cairo_t* cr, int) { Fill(cr, 0.8, 0.5, 0.3); }
void PaintGroundTile(cairo_t* cr, int) { Fill(cr, 0.3, 0.25, 0.2); }
static void Kb(cairo_t* cr) {
  cairo_set_source_rgba(cr, 0.3, 0.3, 0.4, 0.8);
  cairo_paint(cr);
}
void PaintKeyboard0(cairo_t* cr, int) { Kb(cr); }
void PaintKeyboard1(cairo_t* cr, int) { Kb(cr); }
void PaintKeyboard2(cairo_t* cr, int) { Kb(cr); }
void PaintKeyboard3(cairo_t* cr, int) { Kb(cr); }
// The radius grows by 3 a cell, from 20 at cell 0 to 35 at cell 5, around a fixed centre.
static void Fx(cairo_t* cr, int cell) {
  Glow(cr, 96, 96, 20 + cell * 3, {255, 160, 40}, 0.9);
}
void PaintFireWave(cairo_t* cr, int c) { Fx(cr, c); }
void PaintBurst(cairo_t* cr, int c) { Fx(cr, c); }
void PaintEnemyBlast(cairo_t* cr, int c) { Fx(cr, c); }
void PaintRapier(cairo_t* cr, int c) { Fx(cr, c); }
void PaintLance(cairo_t* cr, int c) { Fx(cr, c); }
void PaintThunder(cairo_t* cr, int c) { Fx(cr, c); }
void PaintSpear(cairo_t* cr, int c) { Fx(cr, c); }
void PaintFlame(cairo_t* cr, int c) { Fx(cr, c); }
// The index is used unchecked, so n must be 0 to 11.
CreatureSize EnemySize(int n) {
  static const CreatureSize s[12] = {
      {64, 48},  {64, 88},  {104, 72}, {64, 88},  {56, 96}, {80, 112},
      {64, 112}, {72, 120}, {80, 120}, {96, 128}, {56, 72}, {112, 104}};
  return s[n];
}
// Here n must be 0 to 3.
CreatureSize BossSize(int n) {
  static const CreatureSize s[4] = {
      {176, 220}, {200, 200}, {170, 230}, {220, 240}};
  return s[n];
}
void PaintEnemy(cairo_t* cr, int n) {
  CreatureSize s = EnemySize(n);
  // For n = 0, 64x48 gives a centre of (32, 24) and radii of 30 and 24. The 2 taken off sideways
  // leaves room for the outline.
  Ellipse(cr, s.w / 2.0, s.h / 2.0, s.w / 2.0 - 2, s.h / 2.0);
  FillStroke(cr, {120, 60 + n * 10.0, 60}, {20, 16, 24}, 2);
}
void PaintBoss(cairo_t* cr, int n) {
  CreatureSize s = BossSize(n);
  Ellipse(cr, s.w / 2.0, s.h / 2.0, s.w / 2.0 - 2, s.h / 2.0);
  FillStroke(cr, {150, 60 + n * 30.0, 60}, {20, 16, 24}, 2);
}
}  // namespace gg
