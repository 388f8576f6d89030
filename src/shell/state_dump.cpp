// SPDX-License-Identifier: GPL-3.0-or-later
// The state dump of the headless harness: every global the tests compare,
// as one JSON object. Its fields and their order are fixed, so equal states
// give equal bytes; each folder writes the fields of its own state.
#include <cstdio>
#include <string>

#include "battle/battle.h"
#include "core/core_state.h"
#include "drill/drill.h"
#include "ending/ending.h"
#include "platform/files/file_output.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

// Written to a temporary file beside the dump and renamed over it, so the
// dump is there whole or not at all.
bool WriteStateDump(const char* path, std::string* reason) {
  AtomicFile file;
  std::string error;
  if (!file.Begin(path, error)) {
    if (reason != nullptr) *reason = error;
    return false;
  }
  std::FILE* out = file.Stream();
  JsonWriter json{out};
  json.Open(nullptr, '{');
  WriteFrameAndScene(json);
  WriteBattleCounters(json);
  WriteEndingState(json);
  WriteTitleState(json);
  WriteTitleMusicFlag(json);
  WriteBattleRecords(json);
  // Additions go under "extras", after everything older readers know.
  json.Open("extras", '{');
  WriteTypingExtras(json);
  WriteDrillExtras(json);
  json.Close('}');
  json.Close('}');
  std::fputc('\n', out);
  if (!file.Commit(error)) {
    if (reason != nullptr) *reason = error;
    return false;
  }
  return true;
}
