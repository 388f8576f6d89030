// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_output.h"
#include "platform/platform.h"
#include "replay/keys_script.h"

namespace {

// Stands between the game and the keyboard: each read can be replaced by a key source or a keys
// file, and every change the game sees can be recorded. StartReplay resets the shared state below
// and opens the record, ReadGameKeyboard does the work of each read, and FinishReplay gives the
// record its final name while AbandonReplay drops it. readIndex numbers both the scripted and the
// recorded frames, which lets a record be played back as a keys file.
ReplayOptions options;
KeyScript script;
std::size_t scriptNext = 0;
unsigned char scriptState[256];
unsigned char lastReported[256];
std::uint32_t readIndex = 0;

// The record goes to a temporary file beside its own and takes its name
// only once written whole.
AtomicFile& RecordFile() {
  static AtomicFile file;
  return file;
}
// Null whenever no recording is open; the writing functions test it before they print.
std::FILE* record = nullptr;
bool recordHeaderWritten = false;

void CloseRecord() {
  RecordFile().Abandon();
  record = nullptr;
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
    // Only changes are written. lastReported starts all zero, so a key already held at the first
    // read is recorded as down at frame 0.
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
  // A key source wins over a keys file, which is then not even loaded.
  if (options.keySource == nullptr && !options.keysFile.empty() &&
      !LoadKeyScript(options.keysFile, script, error)) {
    return false;
  }
  if (!options.recordFile.empty()) {
    std::string reason;
    if (!RecordFile().Begin(options.recordFile, reason)) {
      error =
          "cannot write the record to " + options.recordFile + ": " + reason;
      return false;
    }
    record = RecordFile().Stream();
  }
  return true;
}

void ApplyReplaySeed(PlatformOptions& platform) {
  // A seed already set in platform wins over the script's.
  if (platform.haveSeed || !script.haveSeed) return;
  platform.haveSeed = true;
  platform.seed = script.seed;
}

int ReadGameKeyboard(unsigned char* keys) {
  if (keys == nullptr) return -1;
  const int result = ReadKeyboard(keys);
  // A failed read does not advance readIndex, so the frames count successful reads only.
  if (result != 0) return result;
  if (options.keySource != nullptr) {
    // The source starts from an empty keyboard at every read, while the script's keys stay held in
    // scriptState between reads.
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
  // Keeps the header first even when a note comes before the first read. The # makes the note a
  // comment when the record is read as a keys file.
  WriteRecordHeader();
  std::fprintf(record, "# %s\n", line);
}

bool FinishReplay(std::string& error) {
  if (record == nullptr) return true;
  WriteRecordHeader();
  // Cleared before Commit, so later reads and notes write nothing, whether it succeeds or not.
  record = nullptr;
  std::string reason;
  if (!RecordFile().Commit(reason)) {
    error = "cannot write the record to " + options.recordFile + ": " + reason;
    return false;
  }
  return true;
}

void AbandonReplay() { CloseRecord(); }

void ResetReplayState() {
  std::string ignored;
  // Empty options load no keys file and open no record, so this cannot fail and the error can be
  // dropped.
  StartReplay(ReplayOptions{}, ignored);
}
