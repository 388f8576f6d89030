// SPDX-License-Identifier: GPL-3.0-or-later
// The drill's knowledge of the player: what one attempt teaches it, and how
// it judges a key from that.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/keyboard_layout.h"
#include "drill/drill.h"
#include "drill/drill_counters.h"

namespace {

// Exponential smoothing of a key's reach time over attempts.
constexpr double kReachSmoothing = 0.1;
// Old presses weigh half as much every this many presses since.
constexpr double kHalfLifePresses = 500.0;
// The target is this share of the player's own median of the first
// attempts, held within these bounds (60 frames a second).
constexpr double kTargetShare = 0.8;
constexpr double kTargetLeastFrames = 0.34 * 60.0;
constexpr double kTargetMostFrames = 1.0 * 60.0;
// The baseline is set once the attempts have this many hits.
constexpr double kBaselineHits = 30.0;
// Mastered: fast enough, sure enough, often enough.
constexpr double kMasteredConfidence = 1.0;
constexpr double kMasteredAccuracy = 0.98;
constexpr double kMasteredSamples = 20.0;

DrillModel modelNow;

// The median of the smoothed reach of every key that has one.
double MedianReach(const DrillModel& model) {
  double values[LETTER_COUNT];
  int n = 0;
  for (const DrillKey& key : model.Keys) {
    if (key.HaveReach != 0) values[n++] = key.ReachFrames;
  }
  if (n == 0) return 0.0;
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && values[j - 1] > values[j]; --j) {
      const double t = values[j];
      values[j] = values[j - 1];
      values[j - 1] = t;
    }
  }
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

namespace {

struct LayoutKnowledge {
  char Name[16];
  DrillModel Model;
};
LayoutKnowledge known[DRILL_LAYOUTS];

}  // namespace

DrillModel& DrillKnownOn(const char* layout) {
  if (layout == nullptr) layout = "";
  int free = DRILL_LAYOUTS - 1;
  for (int i = DRILL_LAYOUTS - 1; i >= 0; --i) {
    if (std::strncmp(known[i].Name, layout, sizeof known[i].Name - 1) == 0 &&
        known[i].Name[0] != '\0') {
      return known[i].Model;
    }
    if (known[i].Name[0] == '\0') free = i;
  }
  LayoutKnowledge& room = known[free];
  std::memset(&room, 0, sizeof room);
  std::snprintf(room.Name, sizeof room.Name, "%s", layout[0] ? layout : "us");
  return room.Model;
}

DrillModel& DrillKnownHere() { return DrillKnownOn(LayoutNameInForce); }

void ForgetDrillLayouts() { std::memset(known, 0, sizeof known); }
int DrillAttemptPending;

void DrillLearnAttempt(DrillModel& model, const TypingCounts& counts) {
  const int hits = TotalCorrect(counts);
  const int misses = TotalConfused(counts);
  if (hits + misses == 0) return;
  const double keep = std::pow(0.5, (hits + misses) / kHalfLifePresses);
  model.Presses = model.Presses * keep + hits + misses;
  double hitsSoFar = 0.0;
  for (int k = 0; k < LETTER_COUNT; ++k) {
    DrillKey& key = model.Keys[k];
    const int correct = counts.Correct[k];
    key.Hits = key.Hits * keep + correct;
    key.Misses = key.Misses * keep + MissesOf(counts, k);
    hitsSoFar += key.Hits;
    for (int other = 0; other < LETTER_COUNT; ++other) {
      key.Confused[other] =
          key.Confused[other] * keep + counts.Confused[k][other];
      key.PairCount[other] =
          key.PairCount[other] * keep +
          static_cast<double>(DrillPairCount(counts, other, k));
      key.PairFrames[other] =
          key.PairFrames[other] * keep +
          static_cast<double>(DrillPairFrames(counts, other, k));
    }
    if (correct > 0) {
      const double reach =
          static_cast<double>(DrillReachFrames(counts, k)) / correct;
      key.ReachFrames =
          key.HaveReach != 0
              ? key.ReachFrames + kReachSmoothing * (reach - key.ReachFrames)
              : reach;
      key.HaveReach = 1;
    }
  }
  model.Attempts += 1;
  if (model.BaselineFrames == 0.0 && hitsSoFar >= kBaselineHits) {
    model.BaselineFrames = MedianReach(model);
  }
}

double DrillTargetFrames(const DrillModel& model) {
  if (model.BaselineFrames <= 0.0) return kTargetMostFrames;
  const double target = kTargetShare * model.BaselineFrames;
  if (target < kTargetLeastFrames) return kTargetLeastFrames;
  if (target > kTargetMostFrames) return kTargetMostFrames;
  return target;
}

DrillKeyView DrillViewOf(const DrillModel& model, int key) {
  DrillKeyView view{0.0, 1.0, 0.0, 0};
  if (key < 0 || key >= LETTER_COUNT) return view;
  const DrillKey& k = model.Keys[key];
  // Hits that all came in the frame the letter could be struck read as
  // no time at all: as fast as a frame.
  if (k.HaveReach != 0) {
    view.Confidence =
        DrillTargetFrames(model) / (k.ReachFrames < 1.0 ? 1.0 : k.ReachFrames);
  }
  const double presses = k.Hits + k.Misses;
  if (presses > 0.0) view.Accuracy = k.Hits / presses;
  view.Samples = k.Hits;
  view.Mastered = view.Confidence >= kMasteredConfidence &&
                          view.Accuracy >= kMasteredAccuracy &&
                          view.Samples >= kMasteredSamples
                      ? 1
                      : 0;
  return view;
}

int DrillFocusOf(const DrillModel& model, const int* group, int count) {
  int focus = DRILL_NONE;
  DrillKeyView best{};
  for (int i = 0; i < count; ++i) {
    const DrillKeyView view = DrillViewOf(model, group[i]);
    // Until the player's own pace is known, and for a key never struck,
    // there is nothing to single out: those keys are drilled evenly.
    if (view.Mastered != 0 || model.BaselineFrames <= 0.0 ||
        model.Keys[group[i]].HaveReach == 0) {
      continue;
    }
    const bool weaker =
        focus == DRILL_NONE || view.Confidence < best.Confidence ||
        (view.Confidence == best.Confidence && view.Accuracy < best.Accuracy) ||
        (view.Confidence == best.Confidence && view.Accuracy == best.Accuracy &&
         group[i] < focus);
    if (weaker) {
      focus = group[i];
      best = view;
    }
  }
  return focus;
}

const DrillModel& DrillModelNow() {
  std::memcpy(&modelNow, &DrillKnownHere(), sizeof modelNow);
  if (DrillAttemptPending != 0) DrillLearnAttempt(modelNow, Typing);
  return modelNow;
}
