// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_output_checks.h"

#include <cstdio>

#include "history/history.h"
#include "platform/files/file_output.h"

// Both checks walk a table of the output paths a command line names, skip the empty ones and stop
// at the first that fails, with one line on stderr. The tables hold references into the command
// line, so nothing is copied.
bool RefuseHistoryAsOutput(const std::string& history,
                           const CommandLine& line) {
  const struct {
    const std::string& path;
    const char* what;
  } outputs[] = {
      {line.dumpFile, "the state dump"},
      {line.replay.recordFile, "the record"},
      {line.statsCsvFile, "the CSV"},
      {line.exportFile, "the exported history"},
      {line.settings.file, "the settings"},
  };
  // Compared as well as the history in force, because a scripted run may pass an empty name and
  // the player's own file must still be refused.
  const std::string standard = DefaultHistoryPath();
  for (const auto& o : outputs) {
    if (o.path.empty()) continue;
    const bool same = SameFile(o.path, history) || SameFile(o.path, standard);
    // The file's content counts only when neither name matches; a history kept under some third
    // name is refused too, with its own wording.
    if (!same && !HoldsHistory(o.path)) continue;
    std::fprintf(stderr, "sorvelin: cannot write %s to %s: it %s\n", o.what,
                 o.path.c_str(),
                 same ? "is the typing history" : "holds a typing history");
    return false;
  }
  return true;
}

bool CheckOutputs(const CommandLine& line) {
  struct Output {
    const std::string& path;
    const char* what;
    // Picks the folder or file check, and "into" or "to" in the message.
    bool folder;
  } outputs[] = {
      {line.dumpFile, "the state dump", false},
      {line.replay.recordFile, "the record", false},
      {line.platform.captureDir, "captures", true},
  };
  for (const Output& o : outputs) {
    if (o.path.empty()) continue;
    std::string error;
    const bool ok = o.folder ? CheckOutputFolder(o.path, error)
                             : CheckOutputPath(o.path, error);
    if (!ok) {
      std::fprintf(stderr, "sorvelin: cannot write %s %s %s: %s\n", o.what,
                   o.folder ? "into" : "to", o.path.c_str(), error.c_str());
      return false;
    }
  }
  return true;
}
