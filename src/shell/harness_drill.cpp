// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_drill.h"

#include <cstdio>

#include "drill/drill.h"
#include "history/history.h"

namespace {

// Each attempt teaches the drill of the layout it was typed on.
void LearnEntry(const HistoryEntry& entry, void*) {
  DrillLearnAttempt(DrillKnownOn(entry.Layout), entry.Counts);
}

}  // namespace

void StartDrill(bool on, const std::string& historyPath) {
  DrillOn = on ? 1 : 0;
  if (historyPath.empty()) return;
  std::string error;
  if (!ReadHistory(historyPath, LearnEntry, const_cast<char*>(layout), error)) {
    std::fprintf(stderr,
                 "sorvelin: the drill starts without the typing history (%s)\n",
                 error.c_str());
  }
}
