// SPDX-License-Identifier: GPL-3.0-or-later
// The typing history: one JSON line per finished attempt, appended to a file
// that is never rewritten, and read back for the records and --stats.
//
// A line (one object, keys in this order, no spaces):
//   {"v":1,"time":"2026-12-18T18:40:00Z","stage":1,"outcome":"clear",
//    "layout":"us","kills":100,"hp":700,"live_frames":5821,
//    "correct":[26 counts],"reaction_frames":[26 counts],
//    "confused":[[target,pressed,count],...],
//    "reach_frames":[26 counts],"pairs":[[first,second,frames,count],...],
//    "gaps":[count,frames,squares],"finger_correct":[8 counts],
//    "finger_missed":[8 counts],"finger_reach":[[finger,frames,hits],...]}
// and, after a drill stage only, ,"mode":"drill","keys":"WSX" (the labels
// of the keys drilled) before the closing brace.
// stage is 1-4 as on the title menu; outcome is "clear" or "game over";
// entries are the letter table's order (core/letters.h); confused, pairs
// and finger_reach list only what happened (the counters of results.h:
// ReachFrames, PairFrames/PairCount, the gaps, the fingers 0-7 from the
// left little finger, times in reach of 120 frames or more under 120). Lines
// without the keys after confused (written before they were kept) still read:
// their fingers are worked out from their letters. Readers take any version for
// the keys they know and ignore the rest.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "results/results.h"

constexpr int HISTORY_VERSION = 1;
// Room for the longest line: every count at its largest, all 650 confusions,
// all 676 key pairs and every finger's every time in reach.
constexpr int HISTORY_LINE_MAX = 65536;

struct HistoryEntry {
  int Version;
  char Time[32];
  int Stage;  // 0-3
  int Outcome;
  char Layout[16];
  int Kills;
  int Hp;
  TypingCounts Counts;
  // The line as it stands in the file, without its newline: set by
  // ReadHistory for the visit only.
  const char* Line;
  int LineLength;
  // The pace it was played at, in percent (--speed); 100 when the line
  // names none, as every full-speed line does.
  int Speed;
  int Drill;  // 1 for a drill's attempt, kept apart from the others
  char DrillKeys[LETTER_COUNT + 1];
};

// The history's place: $XDG_DATA_HOME/sorvelin/history.jsonl, or
// ~/.local/share/sorvelin/history.jsonl when that is unset, empty or not an
// absolute path.
std::string DefaultHistoryPath();

// The line for an attempt ended at `when`, newline included; its length, or
// -1 if it does not fit. drillKeys names the keys of a drill's attempt
// (letters only are kept); null for any other.
int FormatHistoryLine(const FinishedAttempt& attempt, const char* layout,
                      std::time_t when, char* out, int size,
                      const char* drillKeys = nullptr);
// An outcome as lines and --stats-csv name it: "clear", "game over", or
// "other" for one a line names otherwise (a newer game's).
const char* OutcomeName(int outcome);
// One line without its newline; false (entry unspecified) if it is torn or
// damaged.
bool ParseHistoryLine(const char* begin, const char* end, HistoryEntry& entry);

// Appends one whole line under an exclusive lock and syncs it to the disk,
// creating the file and its folder if need be. The lock is never waited
// for: BUSY, with nothing written, while another program holds it. On
// failure nothing of the line stays in the file and error says why; a pipe,
// a device or a folder at the path is a failure, never written into.
enum HistoryAppend {
  HISTORY_APPEND_WRITTEN,
  HISTORY_APPEND_BUSY,
  HISTORY_APPEND_FAILED
};
HistoryAppend TryAppendHistoryLine(const std::string& path, const char* line,
                                   int length, std::string& error);

// How much of the history the game reads at start: the records of a larger
// file take its newest lines, so a huge file costs the start a bounded time.
constexpr long long HISTORY_START_READ_MAX = 16LL << 20;

// Calls onEntry for every good line in file order, reading the file a piece
// at a time (memory stays bounded whatever its size; the holes of a sparse
// file are passed over). Damaged lines are skipped (and left in the file)
// with one warning each on stderr naming the file and line, up to ten, then
// one line for the rest; a byte-order mark before the first line is passed
// over. newestBytes > 0 reads only the lines that start in the file's last
// newestBytes, saying so in one line. A missing file is an empty history.
// False, with error, if the file exists but cannot be read or is not a
// regular file (a pipe or device is never opened for good nor waited on).
using HistoryVisitor = void (*)(const HistoryEntry& entry, void* context);
bool ReadHistory(const std::string& path, HistoryVisitor onEntry, void* context,
                 std::string& error, long long newestBytes = 0);

// Does path hold a typing history (a regular file whose first line is a
// history line)? An output about to be written over it is refused.
bool HoldsHistory(const std::string& path);

// Start-up: the history into the records, and this run's finished attempts
// appended to it, each with the keyboard layout in force when it ended. An
// empty path keeps no history; so does a path that is not a regular file
// (one line on stderr says so).
void UseHistoryFile(const std::string& path);
// Appends what waits for the lock another program holds, without waiting;
// the frame loop calls it through WaitingAttemptsSink.
void KeepWaitingHistory();
// At the end of the run: a few seconds more for what still waits (a stop
// signal ends them), then one line for what could not be kept.
void FinishHistory();

// The command line's reports; false (with a message on stderr) on failure.
bool PrintHistoryStats(const std::string& path, std::FILE* out);
bool WriteHistoryCsv(const std::string& path, const std::string& csvPath);
