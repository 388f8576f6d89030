#include "replay/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "replay/keys_script.h"

namespace {

ReplayOptions options;
KeyScript script;
std::size_t scriptNext = 0;
unsigned char scriptState[256];
unsigned char lastReported[256];
std::uint32_t readIndex = 0;

// The record goes to a temporary file beside its own and takes its name
// only once written whole.
std::FILE* record = nullptr;
std::string recordTemporary;
bool recordHeaderWritten = false;

void CloseRecord() {
  if (record != nullptr) std::fclose(record);
  record = nullptr;
  if (!recordTemporary.empty()) std::remove(recordTemporary.c_str());
  recordTemporary.clear();
}

// The seed is the one the platform drew with, known once it has started:
// the header waits for the first read.
void WriteRecordHeader() {
  if (record == nullptr || recordHeaderWritten) return;
  std::fprintf(record, "# keyboard recorded by sorvelin\nseed %u\n",
               ChanceSeedUsed());
  recordHeaderWritten = true;
}

void RecordChanges(const unsigned char* keys) {
  for (int i = 0; i < 256; ++i) {
    if (keys[i] == lastReported[i]) continue;
    if (record != nullptr) {
      char name[8];
      KeyScriptName(static_cast<unsigned char>(i), name);
      std::fprintf(record, "%u %s %s\n", readIndex, keys[i] ? "down" : "up",
                   name);
    }
    lastReported[i] = keys[i];
  }
}

}  // namespace

bool StartReplay(const ReplayOptions& newOptions, std::string& error) {
  CloseRecord();
  options = newOptions;
  script = KeyScript();
  scriptNext = 0;
  std::memset(scriptState, 0, sizeof scriptState);
  std::memset(lastReported, 0, sizeof lastReported);
  readIndex = 0;
  recordHeaderWritten = false;
  if (options.keySource == nullptr && !options.keysFile.empty() &&
      !LoadKeyScript(options.keysFile, script, error)) {
    return false;
  }
  if (!options.recordFile.empty()) {
    recordTemporary = options.recordFile + ".partial";
    record = std::fopen(recordTemporary.c_str(), "w");
    if (record == nullptr) {
      error = "cannot write the record file " + options.recordFile + ": " +
              std::strerror(errno);
      recordTemporary.clear();
      return false;
    }
  }
  return true;
}

void ApplyReplaySeed(PlatformOptions& platform) {
  if (platform.haveSeed || !script.haveSeed) return;
  platform.haveSeed = true;
  platform.seed = script.seed;
}

int ReadGameKeyboard(unsigned char* keys) {
  if (keys == nullptr) return -1;
  const int result = ReadKeyboard(keys);
  if (result != 0) return result;
  if (options.keySource != nullptr) {
    std::memset(keys, 0, 256);
    options.keySource(keys, readIndex);
  } else if (!options.keysFile.empty()) {
    ApplyKeyScript(script, readIndex, scriptNext, scriptState);
    std::memcpy(keys, scriptState, 256);
  }
  WriteRecordHeader();
  RecordChanges(keys);
  ++readIndex;
  return 0;
}

void NoteInRecord(const char* line) {
  if (record == nullptr || line == nullptr) return;
  WriteRecordHeader();
  std::fprintf(record, "# %s\n", line);
}

bool FinishReplay(std::string& error) {
  if (record == nullptr) return true;
  WriteRecordHeader();
  const bool written = std::fflush(record) == 0 && std::ferror(record) == 0;
  const bool closed = std::fclose(record) == 0;
  record = nullptr;
  if (!written || !closed ||
      std::rename(recordTemporary.c_str(), options.recordFile.c_str()) != 0) {
    error = "cannot write the record file " + options.recordFile + ": " +
            std::strerror(errno);
    std::remove(recordTemporary.c_str());
    recordTemporary.clear();
    return false;
  }
  recordTemporary.clear();
  return true;
}

void AbandonReplay() { CloseRecord(); }

void ResetReplayState() {
  std::string ignored;
  StartReplay(ReplayOptions{}, ignored);
}
