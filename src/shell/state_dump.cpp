// The state dump of the headless harness: every global the tests compare,
// as one JSON object. Its fields and their order are fixed, so equal states
// give equal bytes; each folder writes the fields of its own state.
#include <cerrno>
#include <cstdio>
#include <string>

#include "battle/battle.h"
#include "core/core_state.h"
#include "ending/ending.h"
#include "shell/shell.h"
#include "title/title.h"

// Written to a temporary file beside the dump and renamed over it, so the
// dump is there whole or not at all.
bool WriteStateDump(const char* path) {
  const std::string temporary = std::string(path) + ".partial";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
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
  const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
  const bool closed = std::fclose(out) == 0;
  if (written && closed && std::rename(temporary.c_str(), path) == 0) {
    return true;
  }
  const int error = errno;
  std::remove(temporary.c_str());
  errno = error;
  return false;
}
