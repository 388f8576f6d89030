// SPDX-License-Identifier: GPL-3.0-or-later
// The typing history: one JSON line per finished attempt, appended to a file
// that is never rewritten, and read back for the records and --stats.
//
// A line (one object, keys in this order, no spaces):
//   {"v":1,"time":"2026-12-18T18:40:00Z","stage":1,"outcome":"clear",
//    "layout":"us","kills":100,"hp":700,"live_frames":5821,
//    "correct":[26 counts],"reaction_frames":[26 counts],
//    "confused":[[target,pressed,count],...]}
// stage is 1-4 as on the title menu; outcome is "clear" or "game over";
// entries are the letter table's order (Q W E A S D Z X C U I O P J K L M R T
// Y F G H V B N); confused lists only the pairs that happened. Readers take
// any version for the keys they know and ignore the rest.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "results/results.h"

constexpr int HISTORY_VERSION = 1;
// Room for the longest line: every count at its largest and all 650 pairs.
constexpr int HISTORY_LINE_MAX = 16384;

struct HistoryEntry {
  int Version;
  char Time[32];
  int Stage;  // 0-3
  int Outcome;
  char Layout[16];
  int Kills;
  int Hp;
  TypingCounts Counts;
};

// The history's place: $XDG_DATA_HOME/sorvelin/history.jsonl, or
// ~/.local/share/sorvelin/history.jsonl when that is unset, empty or not an
// absolute path.
std::string DefaultHistoryPath();

// The line for an attempt ended at `when`, newline included; its length, or
// -1 if it does not fit.
int FormatHistoryLine(const FinishedAttempt& attempt, const char* layout,
                      std::time_t when, char* out, int size);
// One line without its newline; false (entry unspecified) if it is torn or
// damaged.
bool ParseHistoryLine(const char* begin, const char* end, HistoryEntry& entry);

// Appends one whole line under an exclusive lock and syncs it to the disk,
// creating the file and its folder if need be. On failure nothing of the
// line stays in the file and error says why.
bool AppendHistoryLine(const std::string& path, const char* line, int length,
                       std::string& error);

// Calls onEntry for every good line in file order. Damaged lines are skipped
// (and left in the file) with one warning each on stderr naming the file and
// line. A missing file is an empty history. False, with error, if the file
// exists but cannot be read.
using HistoryVisitor = void (*)(const HistoryEntry& entry, void* context);
bool ReadHistory(const std::string& path, HistoryVisitor onEntry, void* context,
                 std::string& error);

// Start-up: the history into the records, and this run's finished attempts
// appended to it. An empty path keeps no history.
void UseHistoryFile(const std::string& path, const char* layout);

// The command line's reports; false (with a message on stderr) on failure.
bool PrintHistoryStats(const std::string& path, std::FILE* out);
bool WriteHistoryCsv(const std::string& path, const std::string& csvPath);
