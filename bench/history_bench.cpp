// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the typing history at start: 10,000 attempts into the records,
// as the game does before its first frame. The lines are those of long
// STAGE04 attempts (every letter typed, 60 kinds of miss); the second case
// has every one of the 650 pairs missed, the longest line there is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/history.h"
#include "shell/shell.h"

namespace {

std::string MakeHistory(int lines, int pairs) {
  char name[] = "/tmp/sorvelin-history-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  close(fd);
  std::FILE* out = std::fopen(name, "w");
  TypingCounts counts{};
  char line[HISTORY_LINE_MAX];
  for (int i = 0; i < lines; ++i) {
    counts = TypingCounts{};
    counts.LiveFrames = 20000 + i % 5000;
    for (int t = 0; t < LETTER_COUNT; ++t) {
      counts.Correct[t] = 30 + (i + t) % 40;
      counts.ReactionFrames[t] = counts.Correct[t] * (20 + (i * t) % 30);
    }
    for (int p = 0; p < pairs; ++p) {
      const int t = p / 25;
      int k = p % 25;
      if (k >= t) ++k;
      counts.Confused[t][k] = 1 + (i + p) % 9;
    }
    const FinishedAttempt attempt{3, ATTEMPT_CLEAR, 100, 750, &counts};
    const int n = FormatHistoryLine(attempt, "us", 1797619200 + i * 600L, line,
                                    sizeof line);
    std::fwrite(line, 1, n, out);
  }
  std::fclose(out);
  return name;
}

void ToRecords(const HistoryEntry& entry, void*) {
  AddAttemptToRecords(entry.Stage, entry.Counts);
}

void BM_ReadHistory(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string path = MakeHistory(lines, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ResetGameState();
    std::string error;
    if (!ReadHistory(path, ToRecords, nullptr, error)) {
      state.SkipWithError(error.c_str());
    }
    benchmark::DoNotOptimize(StageRecords[3].Attempts);
  }
  if (StageRecords[3].Attempts != lines) state.SkipWithError("lines lost");
  std::FILE* f = std::fopen(path.c_str(), "r");
  std::fseek(f, 0, SEEK_END);
  state.counters["file_MB"] = std::ftell(f) / 1e6;
  std::fclose(f);
  state.SetItemsProcessed(state.iterations() * lines);
  unlink(path.c_str());
}

}  // namespace

BENCHMARK(BM_ReadHistory)
    ->Args({10000, 60})
    ->Args({10000, 650})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
