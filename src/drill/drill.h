// SPDX-License-Identifier: GPL-3.0-or-later
// The drill: an optional mode in which the stage's letters go where the
// player is weak. It knows, per key position of the layout in force, how
// fast and how surely the player strikes it (from the history and the
// attempt in progress), and picks the next target from that. Only the letter
// changes: the draw is still one RandomUpTo, so a seed and the history's
// content give the same game every time. With the drill off nothing here is
// read.
#pragma once

#include "core/state_json.h"
#include "results/results.h"

constexpr int DRILL_NONE = -1;

// What the drill knows of one key position, as target. Counts are weighed
// down as presses go by (half of their weight every DRILL_HALF_LIFE
// presses); the reach time is smoothed over attempts.
struct DrillKey {
  double ReachFrames;  // smoothed frames from the letter shown to its hit
  int HaveReach;
  double Hits;
  double Misses;
  double Confused[LETTER_COUNT];  // pressed instead of this key
  // Frames and count of hits of this key right after each other key.
  double PairFrames[LETTER_COUNT];
  double PairCount[LETTER_COUNT];
};

struct DrillModel {
  DrillKey Keys[LETTER_COUNT];
  double Presses;         // every press, weighed as the counts are
  double BaselineFrames;  // median reach of the first attempts; 0 unknown
  int Attempts;
};

// How the model judges one key.
struct DrillKeyView {
  double Confidence;  // target time / smoothed reach time; 0 with no sample
  double Accuracy;    // 1 with no press
  double Samples;
  int Mastered;
};

// 1 while the drill is on (--drill, drill = yes, D on the title).
extern int DrillOn;
// 1 when the history read at start teaches the drill (it can be turned on
// later, at the title); 0 with the original screens.
extern int DrillLearnsHistory;
// --drill-keys: the letters drilled instead of the stage's group, upper
// case, as labelled on the layout in force (looked up there at each pick,
// so they follow a change of layout); empty drills the stage's own.
extern char DrillKeysText[LETTER_COUNT + 1];

// The knowledge before the attempt in progress, the history read at start
// and this run's earlier attempts, of the keyboard layout named (as the
// history names it) or of the layout in force. A layout is a hand's
// positions of its own: what was learnt on one says nothing of another.
// Room for DRILL_LAYOUTS layouts; a further one is learnt from this run
// only, in the last room, cleared for it.
constexpr int DRILL_LAYOUTS = 8;
DrillModel& DrillKnownOn(const char* layout);
DrillModel& DrillKnownHere();
// 1 from a stage's start: the results' counters hold an attempt
// DrillKnownHere() has not learnt yet (the one in progress, or the last one
// left).
extern int DrillAttemptPending;

// ---- The model.
// Folds one attempt's counts into a model.
void DrillLearnAttempt(DrillModel& model, const TypingCounts& counts);
// Frames a key should take to count as mastered.
double DrillTargetFrames(const DrillModel& model);
DrillKeyView DrillViewOf(const DrillModel& model, int key);
// The weakest unmastered key of the group (lowest confidence, then lowest
// accuracy, then lowest index) among those struck before, or DRILL_NONE:
// all mastered, or the player's pace not known yet.
int DrillFocusOf(const DrillModel& model, const int* group, int count);
// The model as it stands now: DrillKnownHere() with the attempt in progress.
const DrillModel& DrillModelNow();

// ---- Play.
// The group drilled in a stage whose letters are first..last: the
// --drill-keys list or the range; returns the count.
int DrillGroup(int first, int last, int out[LETTER_COUNT]);
// A stage starts: the attempt before it (if any) joins DrillKnownHere() and the
// picks start over.
void DrillBeginStage(int stage);
// The next target of a stage whose letters are first..last.
int DrillPickLetter(int first, int last);

// --drill-keys: the letters as labelled on the layout in force, any case,
// each once. False (with the letter at fault in bad) for an empty list, a
// letter the layout does not have or one named twice.
bool DrillUseKeys(const char* letters, char* bad);

// What the stage in progress started from: its focus and the keys then
// mastered, for the panel after it.
extern int DrillFocusAtStart;
extern int DrillMasteredAtStart[LETTER_COUNT];

// The labels of the keys a drill's attempt of `stage` drills, for its
// history line; null when the attempt in progress (or the last one) was not
// a drill's.
const char* DrillKeysOfAttempt(int stage);

// ---- Shown.
// Under the results panel after a drill stage (nothing with the drill off
// or the original screens): the focus, the keys newly mastered, how many
// of the group are left.
void DrawDrillPanel(int stage);
// On the records screen, with the drill on or drill attempts on record: how
// many drill attempts there are (kept apart from the stages' figures) and
// the keys mastered so far.
void DrawDrillRecords();

void ResetDrillState();
// With the drill on, the dump's "drill" object under extras.
void WriteDrillExtras(JsonWriter& json);
