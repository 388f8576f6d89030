// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/letters.h"
#include "history/history.h"
#include "platform/file_output.h"

namespace {

struct Attempt {
  double Kpm;
  double Accuracy;
};

struct Summary {
  std::vector<Attempt> Stages[STAGE_COUNT];
  long long Hits[STAGE_COUNT] = {};
  long long Presses[STAGE_COUNT] = {};
  long long Correct[LETTER_COUNT] = {};
  long long Reaction[LETTER_COUNT] = {};
  long long Confused[LETTER_COUNT][LETTER_COUNT] = {};
};

void Collect(const HistoryEntry& entry, void* context) {
  Summary& s = *static_cast<Summary*>(context);
  const TypingCounts& c = entry.Counts;
  s.Stages[entry.Stage].push_back({KeysPerMinute(c), TypingAccuracy(c)});
  s.Hits[entry.Stage] += TotalCorrect(c);
  s.Presses[entry.Stage] += TotalCorrect(c) + TotalConfused(c);
  for (int t = 0; t < LETTER_COUNT; ++t) {
    s.Correct[t] += c.Correct[t];
    s.Reaction[t] += c.ReactionFrames[t];
    for (int k = 0; k < LETTER_COUNT; ++k) s.Confused[t][k] += c.Confused[t][k];
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The newer half of the last ten against the older half: positive when the
// player is getting faster.
double Trend(const std::vector<Attempt>& attempts) {
  const std::size_t n = std::min<std::size_t>(attempts.size(), 10);
  const std::size_t from = attempts.size() - n;
  const std::size_t half = n / 2;
  double older = 0, newer = 0;
  for (std::size_t i = 0; i < half; ++i) older += attempts[from + i].Kpm;
  for (std::size_t i = n - half; i < n; ++i) newer += attempts[from + i].Kpm;
  return half > 0 ? (newer - older) / half : 0.0;
}

long long MissesOf(const Summary& s, int t) {
  long long sum = 0;
  for (long long n : s.Confused[t]) sum += n;
  return sum;
}

void PrintStage(std::FILE* out, const Summary& s, int stage) {
  const std::vector<Attempt>& attempts = s.Stages[stage];
  std::fprintf(out, "STAGE%02d  attempts %zu", stage + 1, attempts.size());
  if (attempts.empty()) {
    std::fputs("\n", out);
    return;
  }
  std::vector<double> kpm;
  for (const Attempt& a : attempts) kpm.push_back(a.Kpm);
  const double accuracy =
      s.Presses[stage] > 0
          ? static_cast<double>(s.Hits[stage]) / s.Presses[stage]
          : 1.0;
  std::fprintf(out,
               "  KPM best %.1f  median %.1f  last %.1f  accuracy %.1f%% "
               "(last %.1f%%)\n",
               *std::max_element(kpm.begin(), kpm.end()), Median(kpm),
               kpm.back(), accuracy * 100.0, attempts.back().Accuracy * 100.0);
  const std::size_t from = attempts.size() > 10 ? attempts.size() - 10 : 0;
  std::fprintf(out, "         last %zu KPM:", attempts.size() - from);
  for (std::size_t i = from; i < attempts.size(); ++i) {
    std::fprintf(out, " %.1f", attempts[i].Kpm);
  }
  if (attempts.size() - from >= 2) {
    std::fprintf(out, "  (trend %+.1f)", Trend(attempts));
  }
  std::fputs("\n", out);
}

void PrintWeakest(std::FILE* out, const Summary& s) {
  int order[LETTER_COUNT];
  int count = 0;
  for (int t = 0; t < LETTER_COUNT; ++t) {
    if (s.Correct[t] > 0) order[count++] = t;
  }
  auto mean = [&](int t) {
    return static_cast<double>(s.Reaction[t]) / s.Correct[t];
  };
  std::stable_sort(order, order + count,
                   [&](int a, int b) { return mean(a) > mean(b); });
  std::fputs("Slowest letters (mean reaction):", out);
  if (count == 0) std::fputs(" none yet", out);
  for (int i = 0; i < count && i < 5; ++i) {
    std::fprintf(out, "%s %s %.2f s", i == 0 ? "" : ",", Letters[order[i]].Text,
                 mean(order[i]) / 60.0);
  }
  std::fputs("\n", out);

  count = 0;
  for (int t = 0; t < LETTER_COUNT; ++t) {
    if (MissesOf(s, t) > 0) order[count++] = t;
  }
  std::stable_sort(order, order + count, [&](int a, int b) {
    return MissesOf(s, a) > MissesOf(s, b);
  });
  std::fputs("Most missed letters:", out);
  if (count == 0) std::fputs(" none yet", out);
  for (int i = 0; i < count && i < 5; ++i) {
    const int t = order[i];
    int instead = 0;
    for (int k = 1; k < LETTER_COUNT; ++k) {
      if (s.Confused[t][k] > s.Confused[t][instead]) instead = k;
    }
    std::fprintf(out, "%s %s %lld (mostly %s)", i == 0 ? "" : ",",
                 Letters[t].Text, MissesOf(s, t), Letters[instead].Text);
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

struct CsvContext {
  std::string text;
};

void AddCsvRow(const HistoryEntry& e, void* context) {
  std::string& text = static_cast<CsvContext*>(context)->text;
  char row[256];
  // Texts come from the file as written: keep them out of the quoting.
  char layout[sizeof e.Layout];
  char time[sizeof e.Time];
  Plain(e.Layout, layout);
  Plain(e.Time, time);
  std::snprintf(row, sizeof row, "%s,%d,%s,%s,%d,%d,%d,%d,%d,%.4f,%.2f,%.2f\n",
                time, e.Stage + 1,
                e.Outcome == ATTEMPT_CLEAR       ? "clear"
                : e.Outcome == ATTEMPT_GAME_OVER ? "game over"
                                                 : "other",
                layout, e.Kills, e.Hp, e.Counts.LiveFrames,
                TotalCorrect(e.Counts), TotalConfused(e.Counts),
                TypingAccuracy(e.Counts), KeysPerMinute(e.Counts),
                WordsPerMinute(e.Counts));
  text += row;
}

}  // namespace

bool PrintHistoryStats(const std::string& path, std::FILE* out) {
  Summary summary;
  std::string error;
  if (!ReadHistory(path, Collect, &summary, error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return false;
  }
  std::size_t total = 0;
  for (const auto& stage : summary.Stages) total += stage.size();
  std::fprintf(out, "Typing history: %s (%zu attempts)\n", path.c_str(), total);
  if (total == 0) {
    std::fputs("No attempts yet: play a stage to STAGE CLEAR or GAME OVER.\n",
               out);
    return true;
  }
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    PrintStage(out, summary, stage);
  }
  PrintWeakest(out, summary);
  return true;
}

bool WriteHistoryCsv(const std::string& path, const std::string& csvPath) {
  CsvContext csv;
  csv.text =
      "time,stage,outcome,layout,kills,hp,live_frames,correct,missed,"
      "accuracy,kpm,wpm\n";
  std::string error;
  if (!ReadHistory(path, AddCsvRow, &csv, error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return false;
  }
  // The whole file or none of it, as every file the game writes.
  AtomicFile file;
  if (!file.Begin(csvPath, error) ||
      std::fwrite(csv.text.data(), 1, csv.text.size(), file.Stream()) !=
          csv.text.size() ||
      !file.Commit(error)) {
    if (error.empty()) error = std::strerror(errno);
    std::fprintf(stderr, "sorvelin: cannot write %s: %s\n", csvPath.c_str(),
                 error.c_str());
    return false;
  }
  return true;
}
