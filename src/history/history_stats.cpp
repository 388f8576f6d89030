// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/letters.h"
#include "history/history.h"
#include "platform/files/file_output.h"

namespace {

// Per stage, what the report shows: the median takes every KPM, kept up to
// kKpmKept (8 MB a stage); a larger history's median is that of its newest
// kKpmKept attempts. The rest are running figures.
constexpr std::size_t kKpmKept = 1u << 20;
constexpr std::size_t kTrendKept = 10;

struct StageSummary {
  std::size_t Attempts = 0;
  std::vector<double> Kpm;  // a ring once full: oldest at KpmNext
  std::size_t KpmNext = 0;
  double BestKpm = 0;
  double LastKpm = 0;
  double LastAccuracy = 0;
  double Recent[kTrendKept] = {};  // the newest, a ring by Attempts
};

// A drill's attempts: their letters are not the stage's draw, so they are
// shown apart and never stand against the others.
struct DrillSummary {
  std::size_t Attempts = 0;
  double BestKpm = 0;
  double LastKpm = 0;
  double LastAccuracy = 0;
};

struct Summary {
  StageSummary Stages[STAGE_COUNT];
  DrillSummary Drills[STAGE_COUNT];
  long long Hits[STAGE_COUNT] = {};
  long long Misses[STAGE_COUNT] = {};
  LetterTotals Totals = {};  // hits, misses and reactions by letter
  std::size_t Slower = 0;    // attempts played below full speed
};

void Collect(const HistoryEntry& entry, void* context) {
  Summary& s = *static_cast<Summary*>(context);
  // Slower attempts are kept apart: counted, not mixed into the figures.
  if (entry.Speed != 100) {
    s.Slower += 1;
    return;
  }
  const TypingCounts& c = entry.Counts;
  if (entry.Drill != 0) {
    DrillSummary& drill = s.Drills[entry.Stage];
    const double kpm = KeysPerMinute(c);
    if (drill.Attempts == 0 || kpm > drill.BestKpm) drill.BestKpm = kpm;
    drill.Attempts += 1;
    drill.LastKpm = kpm;
    drill.LastAccuracy = TypingAccuracy(c);
    return;
  }
  StageSummary& stage = s.Stages[entry.Stage];
  const double kpm = KeysPerMinute(c);
  if (stage.Kpm.size() < kKpmKept) {
    stage.Kpm.push_back(kpm);
  } else {
    stage.Kpm[stage.KpmNext] = kpm;
    stage.KpmNext = (stage.KpmNext + 1) % kKpmKept;
  }
  if (stage.Attempts == 0 || kpm > stage.BestKpm) stage.BestKpm = kpm;
  stage.Recent[stage.Attempts % kTrendKept] = kpm;
  stage.Attempts += 1;
  stage.LastKpm = kpm;
  stage.LastAccuracy = TypingAccuracy(c);
  s.Hits[entry.Stage] += TotalCorrect(c);
  s.Misses[entry.Stage] += TotalConfused(c);
  LetterTotals& totals = s.Totals;
  for (int t = 0; t < LETTER_COUNT; ++t) {
    totals.Correct[t] += c.Correct[t];
    totals.Missed[t] += MissesOf(c, t);
    totals.ReactionFrames[t] += c.ReactionFrames[t];
    for (int k = 0; k < LETTER_COUNT; ++k) {
      totals.Confused[t][k] += c.Confused[t][k];
    }
  }
}

double Median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The i-th of a stage's last n attempts, oldest first (n <= kTrendKept).
double RecentKpmOf(const StageSummary& stage, std::size_t n, std::size_t i) {
  return stage.Recent[(stage.Attempts - n + i) % kTrendKept];
}

// The newer half of the last ten against the older half: positive when the
// player is getting faster.
double Trend(const StageSummary& stage) {
  const std::size_t n = std::min<std::size_t>(stage.Attempts, kTrendKept);
  const std::size_t half = n / 2;
  double older = 0, newer = 0;
  for (std::size_t i = 0; i < half; ++i) older += RecentKpmOf(stage, n, i);
  for (std::size_t i = n - half; i < n; ++i) newer += RecentKpmOf(stage, n, i);
  return half > 0 ? (newer - older) / half : 0.0;
}

void PrintStage(std::FILE* out, Summary& s, int stage) {
  StageSummary& summary = s.Stages[stage];
  std::fprintf(out, "STAGE%02d  attempts %zu", stage + 1, summary.Attempts);
  if (summary.Attempts == 0) {
    std::fputs("\n", out);
    return;
  }
  const double accuracy = AccuracyOf(s.Hits[stage], s.Misses[stage]);
  std::fprintf(out,
               "  KPM best %.1f  median %.1f  last %.1f  accuracy %.1f%% "
               "(last %.1f%%)\n",
               summary.BestKpm, Median(summary.Kpm), summary.LastKpm,
               accuracy * 100.0, summary.LastAccuracy * 100.0);
  const std::size_t n = std::min<std::size_t>(summary.Attempts, kTrendKept);
  std::fprintf(out, "         last %zu KPM:", n);
  for (std::size_t i = 0; i < n; ++i) {
    std::fprintf(out, " %.1f", RecentKpmOf(summary, n, i));
  }
  if (n >= 2) std::fprintf(out, "  (trend %+.1f)", Trend(summary));
  std::fputs("\n", out);
}

// How many letters each list names.
constexpr int kWeakestListed = 5;

void PrintWeakest(std::FILE* out, const Summary& s) {
  const LetterTotals& totals = s.Totals;
  double score[LETTER_COUNT];
  int order[kWeakestListed];
  for (int t = 0; t < LETTER_COUNT; ++t) {
    score[t] = totals.Correct[t] > 0 ? MeanReactionFrames(totals, t) : -1.0;
  }
  int count = RankLetters(score, order, kWeakestListed);
  std::fputs("Slowest letters (mean reaction):", out);
  if (count == 0) std::fputs(" none yet", out);
  for (int i = 0; i < count; ++i) {
    std::fprintf(out, "%s %s %.2f s", i == 0 ? "" : ",", Letters[order[i]].Text,
                 MeanReactionFrames(totals, order[i]) / 60.0);
  }
  std::fputs("\n", out);

  for (int t = 0; t < LETTER_COUNT; ++t) {
    score[t] =
        totals.Missed[t] > 0 ? static_cast<double>(totals.Missed[t]) : -1.0;
  }
  count = RankLetters(score, order, kWeakestListed);
  std::fputs("Most missed letters:", out);
  if (count == 0) std::fputs(" none yet", out);
  for (int i = 0; i < count; ++i) {
    const int t = order[i];
    std::fprintf(out, "%s %s %lld (mostly %s)", i == 0 ? "" : ",",
                 Letters[t].Text, totals.Missed[t],
                 Letters[MostPressedInstead(totals, t)].Text);
  }
  std::fputs("\n", out);
}

template <std::size_t N>
void Plain(const char (&in)[N], char (&out)[N]) {
  std::size_t n = 0;
  for (; n < N - 1 && in[n] != '\0'; ++n) {
    const char c = in[n];
    out[n] = (c == '"' || c == ',' || c == '\\' || c < ' ') ? '_' : c;
  }
  out[n] = '\0';
}

// Rows go straight into the file being written, so memory stays bounded
// whatever the history's size.
struct CsvContext {
  std::FILE* out;
  bool ok;
};

void AddCsvRow(const HistoryEntry& e, void* context) {
  CsvContext& csv = *static_cast<CsvContext*>(context);
  char row[256];
  // Texts come from the file as written: keep them out of the quoting.
  char layout[sizeof e.Layout];
  char time[sizeof e.Time];
  Plain(e.Layout, layout);
  Plain(e.Time, time);
  // An attempt's speeds in the real time it took: at its own pace, whatever
  // this run's is.
  const int runSpeed = SpeedPercent;
  SpeedPercent = e.Speed;
  std::snprintf(row, sizeof row,
                "%s,%d,%s,%s,%d,%d,%d,%d,%d,%.4f,%.2f,%.2f,%d\n", time,
                e.Stage + 1, OutcomeName(e.Outcome), layout, e.Kills, e.Hp,
                e.Counts.LiveFrames, TotalCorrect(e.Counts),
                TotalConfused(e.Counts), TypingAccuracy(e.Counts),
                KeysPerMinute(e.Counts), WordsPerMinute(e.Counts), e.Speed);
  SpeedPercent = runSpeed;
  if (csv.ok && std::fputs(row, csv.out) < 0) csv.ok = false;
}

}  // namespace

namespace {

void PrintDrills(std::FILE* out, const Summary& s) {
  bool any = false;
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    const DrillSummary& drill = s.Drills[stage];
    if (drill.Attempts == 0) continue;
    if (!any) std::fputs("Drill attempts (not in the figures above):\n", out);
    any = true;
    std::fprintf(out,
                 "STAGE%02d  drills %zu  KPM best %.1f  last %.1f  accuracy "
                 "last %.1f%%\n",
                 stage + 1, drill.Attempts, drill.BestKpm, drill.LastKpm,
                 drill.LastAccuracy * 100.0);
  }
}

}  // namespace

bool PrintHistoryStats(const std::string& path, std::FILE* out) {
  // Some megabytes of running figures: kept off the stack.
  auto summary = std::make_unique<Summary>();
  std::string error;
  if (!ReadHistory(path, Collect, summary.get(), error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return false;
  }
  std::size_t total = 0;
  for (const auto& stage : summary->Stages) total += stage.Attempts;
  std::size_t drills = 0;
  for (const auto& drill : summary->Drills) drills += drill.Attempts;
  std::fprintf(out, "Typing history: %s (%zu attempts)\n", path.c_str(), total);
  if (total == 0 && drills == 0) {
    std::fputs("No attempts yet: play a stage to STAGE CLEAR or GAME OVER.\n",
               out);
  }
  if (summary->Slower > 0) {
    std::fprintf(out,
                 "%zu attempts played below full speed (--speed) are not in "
                 "these figures.\n",
                 summary->Slower);
  }
  if (total == 0) return true;
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    PrintStage(out, *summary, stage);
  }
  PrintWeakest(out, *summary);
  PrintDrills(out, *summary);
  return true;
}

bool WriteHistoryCsv(const std::string& path, const std::string& csvPath) {
  std::string error;
  // The whole file or none of it, as every file the game writes.
  AtomicFile file;
  bool ok = file.Begin(csvPath, error);
  if (ok) {
    CsvContext csv{file.Stream(), true};
    csv.ok = std::fputs(
                 "time,stage,outcome,layout,kills,hp,live_frames,"
                 "correct,missed,accuracy,kpm,wpm,speed\n",
                 csv.out) >= 0;
    if (!ReadHistory(path, AddCsvRow, &csv, error)) {
      std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
      return false;
    }
    if (!csv.ok) error = std::strerror(errno);
    ok = csv.ok && file.Commit(error);
  }
  if (!ok) {
    if (error.empty()) error = std::strerror(errno);
    std::fprintf(stderr, "sorvelin: cannot write %s: %s\n", csvPath.c_str(),
                 error.c_str());
    return false;
  }
  return true;
}
