// The state dump of the headless harness: every global the tests compare,
// as one JSON object. Its fields and their order are fixed, so equal states
// give equal bytes; each folder writes the fields of its own state.
#include <cstdio>

#include "battle/battle.h"
#include "core/core_state.h"
#include "ending/ending.h"
#include "shell/shell.h"
#include "title/title.h"

bool WriteStateDump(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return false;
  JsonWriter json{out};
  json.Open(nullptr, '{');
  WriteFrameAndScene(json);
  WriteBattleCounters(json);
  WriteEndingState(json);
  WriteTitleState(json);
  WriteTitleMusicFlag(json);
  WriteBattleRecords(json);
  json.Close('}');
  std::fputc('\n', out);
  const bool ok = std::ferror(out) == 0;
  return std::fclose(out) == 0 && ok;
}
