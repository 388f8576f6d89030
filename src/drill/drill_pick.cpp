// SPDX-License-Identifier: GPL-3.0-or-later
// The drill's choice of the next target: a third to the focus key, the rest
// by weakness, contrast runs for the player's confusions, slow key pairs
// favoured, never a letter three times in a row.
#include <cstdio>
#include <cstring>

#include "core/letters.h"
#include "drill/drill.h"
#include "platform/platform.h"

void ForgetDrillLayouts();

namespace {

// Share of targets that go to the focus key.
constexpr double kFocusShare = 1.0 / 3.0;
// The heaviest key's weight against the lightest's, before the focus. A
// key's weight grows with the square of its weakness, so keys near their
// target weigh little more than mastered ones.
constexpr double kWeightCap = 12.0;
// A miss rate this high makes a key as weak as it gets.
constexpr double kMissesForWeakest = 0.25;
// A confusion this frequent (3 in 200 presses), at least this many times,
// earns a contrast run once a wave of this many targets (a stage has 99
// enemies).
constexpr double kConfusionRate = 3.0 / 200.0;
constexpr double kConfusionLeast = 3.0;
constexpr int kWaveTargets = 100;
constexpr int kRunLength = 5;
// No key gets less than 2 % of targets, contrast runs (a twentieth of the
// targets at most) included.
constexpr double kLeastShare =
    0.02 / (1.0 - static_cast<double>(kRunLength) / kWaveTargets);
// A key pair with this many samples is timed; the slowest, this much
// slower than the average pair after the same key, weigh more as next.
constexpr double kPairSamples = 5.0;
constexpr double kSlowPair = 1.2;
constexpr double kSlowPairBoost = 1.5;
// A draw's resolution: shares become whole weights out of this.
constexpr double kDrawScale = 1000000.0;

// The picks of the stage in progress.
int picks;
int lastPick = DRILL_NONE;
int pickBefore = DRILL_NONE;
int run[kRunLength];
int runLength;
int runNext;
int lastWave = -1;
int longestRepeat;
int repeat;

double Clamp01(double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }

bool InGroup(const int* group, int count, int key) {
  for (int i = 0; i < count; ++i) {
    if (group[i] == key) return true;
  }
  return false;
}

// How weak a key is, 0 (mastered) to 1 (never struck, or as weak as it gets).
double Weakness(const DrillModel& model, int key) {
  if (model.Keys[key].HaveReach == 0) return 1.0;
  const DrillKeyView view = DrillViewOf(model, key);
  if (view.Mastered != 0) return 0.0;
  return Clamp01((1.0 - view.Confidence) +
                 (1.0 - view.Accuracy) / kMissesForWeakest);
}

// The worst confusion between two keys of the group that is frequent
// enough, as target and pressed; false when there is none.
bool WorstConfusion(const DrillModel& model, const int* group, int count,
                    int& target, int& pressed) {
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    const DrillKey& key = model.Keys[group[i]];
    for (int j = 0; j < count; ++j) {
      const double n = key.Confused[group[j]];
      if (i == j || n < kConfusionLeast || n <= worst) continue;
      if (model.Presses <= 0.0 || n / model.Presses < kConfusionRate) continue;
      worst = n;
      target = group[i];
      pressed = group[j];
    }
  }
  return worst > 0.0;
}

// The key whose pair after `previous` is the slowest, when it is clearly
// slower than the average pair after that key, weighs more as next.
void FavourSlowPairs(const DrillModel& model, int previous, const int* group,
                     int count, double* weights) {
  if (previous == DRILL_NONE) return;
  double sum = 0.0;
  int timed = 0;
  int slowest = -1;
  double slowestMean = 0.0;
  for (int i = 0; i < count; ++i) {
    const DrillKey& key = model.Keys[group[i]];
    if (key.PairCount[previous] < kPairSamples) continue;
    const double mean = key.PairFrames[previous] / key.PairCount[previous];
    sum += mean;
    ++timed;
    if (slowest < 0 || mean > slowestMean) {
      slowest = i;
      slowestMean = mean;
    }
  }
  if (timed < 2 || slowestMean < kSlowPair * (sum / timed)) return;
  weights[slowest] *= kSlowPairBoost;
}

// Shares under the least are raised to it, the others giving up the
// difference in proportion to what they hold above it.
void RaiseToLeast(double* shares, int count) {
  const double least = kLeastShare * count < 1.0 ? kLeastShare : 1.0 / count;
  double raised = 0.0;
  double above = 0.0;
  for (int i = 0; i < count; ++i) {
    if (shares[i] < least) {
      raised += least - shares[i];
    } else {
      above += shares[i] - least;
    }
  }
  if (raised <= 0.0 || above <= 0.0) return;
  const double keep = 1.0 - raised / above;
  for (int i = 0; i < count; ++i) {
    shares[i] = shares[i] < least ? least : least + (shares[i] - least) * keep;
  }
}

int Note(int letter) {
  repeat = letter == lastPick ? repeat + 1 : 1;
  if (repeat > longestRepeat) longestRepeat = repeat;
  pickBefore = lastPick;
  lastPick = letter;
  ++picks;
  return letter;
}

bool WouldBeThird(int letter) {
  return letter == lastPick && letter == pickBefore;
}

// The next letter of a contrast run, or DRILL_NONE when none is running or
// due. A run starts at most once a wave.
int NextOfRun(const DrillModel& model, const int* group, int count) {
  if (runNext >= runLength) {
    const int wave = picks / kWaveTargets;
    int target = 0;
    int pressed = 0;
    if (wave == lastWave ||
        !WorstConfusion(model, group, count, target, pressed)) {
      return DRILL_NONE;
    }
    // T R T T R: the key, the one taken for it, and the key twice so the
    // hand learns the difference rather than an alternation.
    const int letters[kRunLength] = {target, pressed, target, target, pressed};
    std::memcpy(run, letters, sizeof run);
    runLength = kRunLength;
    runNext = 0;
    lastWave = wave;
  }
  const int letter = run[runNext];
  if (WouldBeThird(letter)) {
    runNext = runLength;
    return DRILL_NONE;
  }
  ++runNext;
  return letter;
}

void StartPicks() {
  picks = 0;
  lastPick = pickBefore = DRILL_NONE;
  runLength = runNext = 0;
  lastWave = -1;
  longestRepeat = repeat = 0;
}

}  // namespace

int DrillOn;
int DrillLearnsHistory;
char DrillKeysText[LETTER_COUNT + 1];
int DrillFocusAtStart = DRILL_NONE;
int DrillMasteredAtStart[LETTER_COUNT];

int DrillGroup(int first, int last, int out[LETTER_COUNT]) {
  int count = 0;
  if (DrillKeysText[0] != '\0') {
    for (const char* c = DrillKeysText; *c != '\0'; ++c) {
      for (int k = 0; k < LETTER_COUNT; ++k) {
        if (Letters[k].Text[0] == *c && !InGroup(out, count, k)) {
          out[count++] = k;
        }
      }
    }
    if (count > 0) return count;
  }
  if (first < 0) first = 0;
  if (last >= LETTER_COUNT) last = LETTER_COUNT - 1;
  for (int k = first; k <= last; ++k) out[count++] = k;
  return count;
}

void DrillBeginStage(int stage) {
  // The attempt of the stage before is still in the counters until the new
  // one begins.
  if (DrillAttemptPending != 0) DrillLearnAttempt(DrillKnownHere(), Typing);
  DrillAttemptPending = 1;
  AttemptKeptApart = DrillOn != 0 ? 1 : 0;
  StartPicks();
  const LetterRange& range = StageLetters[stage < 0 || stage > 3 ? 0 : stage];
  int group[LETTER_COUNT];
  const int count = DrillGroup(range.First, range.Last, group);
  const DrillModel& known = DrillKnownHere();
  DrillFocusAtStart = DrillFocusOf(known, group, count);
  for (int k = 0; k < LETTER_COUNT; ++k) {
    DrillMasteredAtStart[k] = DrillViewOf(known, k).Mastered;
  }
}

int DrillPickLetter(int first, int last) {
  int group[LETTER_COUNT];
  const int count = DrillGroup(first, last, group);
  if (count <= 0) return first;
  const DrillModel& model = DrillModelNow();

  // Every pick takes one draw, as the even pick does: the stage's line,
  // the slashes' jitter and everything else drawn after it come out as they
  // would without the drill. A contrast run's letter leaves its draw unused.
  const int ofRun = NextOfRun(model, group, count);
  if (ofRun != DRILL_NONE) {
    RandomUpTo(count - 1);
    return Note(ofRun);
  }

  double weights[LETTER_COUNT];
  for (int i = 0; i < count; ++i) {
    const double weakness = Weakness(model, group[i]);
    weights[i] = 1.0 + (kWeightCap - 1.0) * weakness * weakness;
  }
  FavourSlowPairs(model, lastPick, group, count, weights);
  double lightest = weights[0];
  for (int i = 1; i < count; ++i) {
    if (weights[i] < lightest) lightest = weights[i];
  }
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    if (weights[i] > kWeightCap * lightest) weights[i] = kWeightCap * lightest;
    sum += weights[i];
  }

  const int focus = DrillFocusOf(model, group, count);
  double shares[LETTER_COUNT];
  for (int i = 0; i < count; ++i) {
    shares[i] = weights[i] / sum;
    if (focus != DRILL_NONE) {
      shares[i] = (1.0 - kFocusShare) * shares[i] +
                  (group[i] == focus ? kFocusShare : 0.0);
    }
  }
  RaiseToLeast(shares, count);
  long long whole[LETTER_COUNT];
  long long total = 0;
  for (int i = 0; i < count; ++i) {
    whole[i] = static_cast<long long>(shares[i] * kDrawScale + 0.5);
    if (whole[i] < 1) whole[i] = 1;
    // A single drilled letter has to repeat.
    if (count > 1 && WouldBeThird(group[i])) whole[i] = 0;
    total += whole[i];
  }
  long long r = RandomUpTo(static_cast<int>(total - 1));
  for (int i = 0; i < count; ++i) {
    if (r < whole[i]) return Note(group[i]);
    r -= whole[i];
  }
  return Note(group[count - 1]);
}

const char* DrillKeysOfAttempt(int stage) {
  static char keys[LETTER_COUNT + 1];
  if (AttemptKeptApart == 0) return nullptr;
  const LetterRange& range = StageLetters[stage < 0 || stage > 3 ? 0 : stage];
  int group[LETTER_COUNT];
  const int count = DrillGroup(range.First, range.Last, group);
  for (int i = 0; i < count; ++i) keys[i] = Letters[group[i]].Text[0];
  keys[count] = '\0';
  return keys;
}

bool DrillUseKeys(const char* letters, char* bad) {
  char kept[LETTER_COUNT + 1] = {};
  int n = 0;
  for (const char* c = letters; c != nullptr && *c != '\0'; ++c) {
    char upper = *c;
    if (upper >= 'a' && upper <= 'z') upper = static_cast<char>(upper - 32);
    if (upper < 'A' || upper > 'Z' || std::strchr(kept, upper) != nullptr) {
      if (bad != nullptr) *bad = *c;
      return false;
    }
    kept[n++] = upper;
  }
  if (n == 0) {
    if (bad != nullptr) *bad = '\0';
    return false;
  }
  std::memcpy(DrillKeysText, kept, sizeof DrillKeysText);
  return true;
}

void ResetDrillState() {
  DrillOn = 0;
  DrillLearnsHistory = 0;
  std::memset(DrillKeysText, 0, sizeof DrillKeysText);
  ForgetDrillLayouts();
  DrillAttemptPending = 0;
  DrillFocusAtStart = DRILL_NONE;
  std::memset(DrillMasteredAtStart, 0, sizeof DrillMasteredAtStart);
  StartPicks();
}

void WriteDrillExtras(JsonWriter& json) {
  if (DrillOn == 0) return;
  json.Open("drill", '{');
  json.Int("picks", picks);
  json.Int("longest_repeat", longestRepeat);
  const int stage = AttemptStage;
  const LetterRange& range = StageLetters[stage < 0 || stage > 3 ? 0 : stage];
  int group[LETTER_COUNT];
  const int count = DrillGroup(range.First, range.Last, group);
  const DrillModel& model = DrillModelNow();
  json.Int("focus", DrillFocusOf(model, group, count));
  json.Open("mastered", '[');
  for (int k = 0; k < LETTER_COUNT; ++k) {
    json.Separator();
    std::fprintf(json.out, "%d", DrillViewOf(model, k).Mastered);
  }
  json.Close(']');
  json.Close('}');
}
