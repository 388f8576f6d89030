// SPDX-License-Identifier: GPL-3.0-or-later
// Does the drill teach? Scripted learners play stage after stage, once with
// the drill's letters and once with the even draw of the original game, on
// the same seeds. A learner's time and miss rate on a key fall as a power
// law of the presses it has made on that key; three keys of each learner
// start much weaker. Reported per group, median over the learners:
//   presses until every key of the group is mastered (by the drill's own
//   judgement, and by the learner's true state against the same target),
//   the share of targets the three weakest keys got until then, against
//   their even share, and the smallest share any key got.
//
//   drill_learner [--learners N] [--check]
// --check exits 1 when a goal is missed: 30 % fewer presses, the weakest
// three at 3 times their even share where that can be (groups of more than
// nine keys: in nine, three times a third is every target), the median
// learner's least shown key at 2 % or more.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/letters.h"
#include "drill/drill.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "results/results.h"

namespace {

// A stage's targets: 99 enemies and a boss's worth of strikes.
constexpr int kTargetsPerStage = 120;
// A learner not done by then counts as this many presses.
constexpr int kMostPresses = 60000;

// The learner: time in frames and miss rate after n presses of a key.
constexpr double kFastestFrames = 14.0;
constexpr double kTimeExponent = 0.35;
constexpr double kMissExponent = 0.5;

struct Learner {
  int count;
  int keys[LETTER_COUNT];
  double firstFrames[LETTER_COUNT];
  double firstMisses[LETTER_COUNT];
  int presses[LETTER_COUNT];
  int weak[3];
  std::mt19937 chance;

  double Frames(int i) const {
    return kFastestFrames + (firstFrames[i] - kFastestFrames) *
                                std::pow(1.0 + presses[i], -kTimeExponent);
  }
  double MissRate(int i) const {
    return firstMisses[i] * std::pow(1.0 + presses[i], -kMissExponent);
  }
};

Learner MakeLearner(unsigned seed, int first, int last) {
  Learner l{};
  l.chance.seed(seed);
  l.count = last - first + 1;
  std::normal_distribution<double> frames(40.0, 5.0);
  std::uniform_real_distribution<double> misses(0.04, 0.10);
  for (int i = 0; i < l.count; ++i) {
    l.keys[i] = first + i;
    l.firstFrames[i] = frames(l.chance);
    l.firstMisses[i] = misses(l.chance);
  }
  // Three keys much weaker: twice as slow or more, four times the misses.
  std::vector<int> order(l.count);
  for (int i = 0; i < l.count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), l.chance);
  std::uniform_real_distribution<double> slower(2.0, 2.6);
  for (int w = 0; w < 3; ++w) {
    const int i = order[w];
    l.weak[w] = i;
    l.firstFrames[i] *= slower(l.chance);
    l.firstMisses[i] *= 4.0;
  }
  return l;
}

int IndexOf(const Learner& l, int key) {
  for (int i = 0; i < l.count; ++i) {
    if (l.keys[i] == key) return i;
  }
  return 0;
}

// One strike of the target: misses first (a neighbour pressed), then the
// hit, its time drawn around the learner's present time.
void Strike(Learner& l, int key) {
  const int i = IndexOf(l, key);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::lognormal_distribution<double> spread(0.0, 0.2);
  while (unit(l.chance) < l.MissRate(i)) {
    const int instead = l.keys[(i + 1) % l.count];
    Typing.Confused[key][instead] += 1;
    l.presses[i] += 1;
  }
  Typing.Correct[key] += 1;
  // The learner's enemy is always in reach: both times are the same.
  const int frames =
      static_cast<int>(std::lround(l.Frames(i) * spread(l.chance)));
  Typing.ReactionFrames[key] += frames;
  Typing.ReachFrames[key] += frames;
  l.presses[i] += 1;
}

struct Outcome {
  int presses;      // until the drill judged every key mastered
  int truePresses;  // until the learner's true state met the target
  double weakShare;
  double leastShare;
};

bool AllMastered(const Learner& l) {
  const DrillModel& model = DrillModelNow();
  for (int i = 0; i < l.count; ++i) {
    if (DrillViewOf(model, l.keys[i]).Mastered == 0) return false;
  }
  return true;
}

bool AllTrulyMastered(const Learner& l) {
  const DrillModel& model = DrillModelNow();
  if (model.BaselineFrames <= 0.0) return false;
  const double target = DrillTargetFrames(model);
  for (int i = 0; i < l.count; ++i) {
    if (l.Frames(i) > target || l.MissRate(i) > 0.02) return false;
  }
  return true;
}

Outcome Play(unsigned seed, int first, int last, bool drill) {
  Learner l = MakeLearner(seed, first, last);
  ResetDrillState();
  std::memset(&Typing, 0, sizeof Typing);
  DrillOn = drill ? 1 : 0;
  PlatformOptions options;
  options.headless = true;
  options.haveSeed = true;
  options.seed = seed;
  ConfigurePlatform(options);
  InitGameLibrary();

  long long targets[LETTER_COUNT] = {};
  int shown = 0;
  int total = 0;
  Outcome out{kMostPresses, kMostPresses, 0.0, 0.0};
  bool done = false;
  bool trulyDone = false;
  while (total < kMostPresses && !(done && trulyDone)) {
    DrillBeginStage(0);
    BeginTypingAttempt(0);
    for (int t = 0; t < kTargetsPerStage && total < kMostPresses; ++t) {
      const int key = drill ? DrillPickLetter(first, last)
                            : RandomUpTo(last - first) + first;
      const int before = TotalCorrect(Typing) + TotalConfused(Typing);
      Strike(l, key);
      total += TotalCorrect(Typing) + TotalConfused(Typing) - before;
      if (!done) {
        targets[key] += 1;
        shown += 1;
      }
    }
    EndTypingAttempt(ATTEMPT_CLEAR, 0, 1000);
    if (!done && AllMastered(l)) {
      done = true;
      out.presses = total;
    }
    if (!trulyDone && AllTrulyMastered(l)) {
      trulyDone = true;
      out.truePresses = total;
    }
  }
  EndGameLibrary();
  double weak = 0.0;
  double least = 1.0;
  for (int i = 0; i < l.count; ++i) {
    const double share = static_cast<double>(targets[l.keys[i]]) / shown;
    least = std::min(least, share);
    for (int w : l.weak) {
      if (w == i) weak += share;
    }
  }
  out.weakShare = weak;
  out.leastShare = least;
  return out;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
  double presses, truePresses, weakShare, leastShare, smallestShare;
};

Row Summarise(const std::vector<Outcome>& outcomes) {
  std::vector<double> presses, truePresses, weak, least;
  for (const Outcome& o : outcomes) {
    presses.push_back(o.presses);
    truePresses.push_back(o.truePresses);
    weak.push_back(o.weakShare);
    least.push_back(o.leastShare);
  }
  return {Median(presses), Median(truePresses), Median(weak), Median(least),
          *std::min_element(least.begin(), least.end())};
}

}  // namespace

int main(int argc, char** argv) {
  int learners = 200;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--learners") == 0 && i + 1 < argc) {
      learners = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else {
      std::fprintf(stderr, "usage: drill_learner [--learners N] [--check]\n");
      return 2;
    }
  }
  if (learners < 1) learners = 1;
  struct Group {
    const char* name;
    int first, last;
  } groups[] = {{"STAGE01 (9 keys)", 0, 8}, {"STAGE04 (26 keys)", 0, 25}};
  bool met = true;
  std::printf(
      "%d learners per group; medians, and in brackets the smallest "
      "least share of any learner\n\n",
      learners);
  std::printf(
      "| group | letters | presses to master | true state | "
      "weakest 3 share | x even | least key share |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Group& g : groups) {
    std::vector<Outcome> drilled, even;
    for (int s = 0; s < learners; ++s) {
      const unsigned seed = 1000u + static_cast<unsigned>(s);
      drilled.push_back(Play(seed, g.first, g.last, true));
      even.push_back(Play(seed, g.first, g.last, false));
    }
    const Row d = Summarise(drilled);
    const Row u = Summarise(even);
    const double evenShare = 3.0 / (g.last - g.first + 1);
    std::printf("| %s | uniform | %.0f | %.0f | %.3f | %.2f | %.3f (%.3f) |\n",
                g.name, u.presses, u.truePresses, u.weakShare,
                u.weakShare / evenShare, u.leastShare, u.smallestShare);
    std::printf(
        "| %s | drill | %.0f (%+.0f %%) | %.0f (%+.0f %%) | %.3f | "
        "%.2f | %.3f (%.3f) |\n",
        g.name, d.presses, 100.0 * (d.presses / u.presses - 1.0), d.truePresses,
        100.0 * (d.truePresses / u.truePresses - 1.0), d.weakShare,
        d.weakShare / evenShare, d.leastShare, d.smallestShare);
    // Every draw gives each key 2 % or more; what a learner is then shown
    // until done scatters around that.
    if (d.presses > 0.7 * u.presses || d.leastShare < 0.02) met = false;
    if (g.last - g.first + 1 > 9 && d.weakShare < 3.0 * evenShare) met = false;
  }
  std::printf("\ngoals %s\n", met ? "met" : "missed");
  return check && !met ? 1 : 0;
}
