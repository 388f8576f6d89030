// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line as one table of flags: each row gives a flag's
// name, the name of its value, its --help lines, whether the value names a
// file or folder, and what it does to the CommandLine. The parser, --help
// and the mapping of file names onto the host under node all read the
// table, so a flag is added, renamed or documented in one row.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/harness.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/harness_settings.h"

// What the command line asked for.
struct CommandLine {
  PlatformOptions platform;
  ReplayOptions replay;
  std::string dumpFile;
  std::string materialDir;  // empty: searched for
  bool autoplay = false;
  AutoplaySettings autoplaySettings;
  std::string autoplayKnob;  // the last autoplay-only flag given
  std::string layout;        // empty: the system's, or US when headless
  bool layoutTable = false;
  SettingsFlags settings;
  bool help = false;
  bool version = false;
  bool classic = false;
  bool drill = false;
  bool haveHistory = false;
  std::string historyFile;
  bool stats = false;
  std::string exportFile;
  std::string importFile;
  std::string statsCsvFile;
  bool haveCaptureFrames = false;
};

// One flag met on the command line, for its row's handler.
struct FlagCall {
  CommandLine& line;
  const std::string& flag;  // as given (a row's name or its alias)
  const char* value;        // null for a flag that takes none
};

struct Flag {
  const char* name;
  // The value's name in --help (FILE, DIR, N...), or null for a flag that
  // takes no value.
  const char* argument;
  // Its text in --help, lines apart by '\n'; "{layouts}" stands for the
  // names of the built-in keyboard layouts.
  const char* help;
  // The value is a file or folder name: under node it names the host's.
  bool namesFile;
  // False, having said why, when the value is wrong.
  bool (*handle)(FlagCall& call);
  const char* alias = nullptr;  // another name the flag answers to
};

extern const Flag kFlags[];
extern const std::size_t kFlagCount;

// The host's name for a file flag's value (under node, where the game sees
// the host's files under a folder of its own); null takes values as given.
using HostPathFunction = std::string (*)(const std::string& value);

// Fills line from argv by the table, then checks the flags against each
// other. False, having said why on stderr, for a command line to refuse.
bool ParseCommandLine(int argc, char** argv, CommandLine& line,
                      HostPathFunction hostPath = nullptr);

// The text of --help.
void WriteUsage(std::FILE* out);

// The built-in keyboard layouts' names, comma apart, with beforeLast
// between the last two: "us, fr, ..., colemak or uk" for " or ".
std::string LayoutNames(const char* beforeLast);
