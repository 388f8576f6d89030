// SPDX-License-Identifier: GPL-3.0-or-later
// The text of --help: what the program does and where it looks, then one
// entry per row of the table of flags.
#include <algorithm>
#include <cstdio>
#include <string>

#include "shell/harness_command_line.h"

namespace {

// Builds the help from a fixed opening, the rows of kFlags and a fixed closing, so a row added to
// that table appears without a change here. The folder macros are joined to the neighbouring
// literals at compile time and must be string literals themselves.
constexpr const char* kAbout =
    "Usage: sorvelin [options]\n"
    "\n"
    "Without options the game asks whether to run full screen and starts.\n"
    "It reads its pictures and sounds from the Material folder in\n"
    "  " SORVELIN_DATA_DIR
    ",\n"
    "else in games/sorvelin under a folder of $XDG_DATA_DIRS; started from\n"
    "a build tree, from the current folder's or its own folder's first. A\n"
    "Material folder holding none of the game's files is passed over.\n"
    "\n";

constexpr const char* kInPlay =
    "\n"
    "In play: F5/F6 music down/up, F7/F8 effects down/up, F9 sound off/on,\n"
    "Alt+Enter full screen, F12 quit.\n"
    "\n"
    "Settings are kept in $XDG_CONFIG_HOME/sorvelin/settings.ini\n"
    "(~/.config/sorvelin/settings.ini); flags win over them, and a --headless\n"
    "run reads none unless --settings names a file.\n"
    "\n"
    "sorvelin is free software under the GNU GPL, version 3 or later, with no\n"
    "warranty: see " SORVELIN_DOC_DIR "/copyright.\n";

// The help texts start in this column.
constexpr std::size_t kHelpColumn = 25;

}  // namespace

void WriteUsage(std::FILE* out) {
  std::fputs(kAbout, out);
  const std::string layouts = "{layouts}";
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    const Flag& flag = kFlags[i];
    std::string entry = std::string("  ") + flag.name;
    if (flag.argument != nullptr) entry += std::string(" ") + flag.argument;
    // Two spaces at least part the flag from its help: 10 characters are padded to 25, while 24
    // grow to 26 and push the first line past the column.
    entry.resize(std::max(entry.size() + 2, kHelpColumn), ' ');
    std::string help = flag.help;
    // Only the first {layouts} in a help text is replaced.
    const std::size_t at = help.find(layouts);
    if (at != std::string::npos) {
      help.replace(at, layouts.size(), LayoutNames(" or "));
    }
    for (std::size_t start = 0;;) {
      const std::size_t end = help.find('\n', start);
      // On the last line end is npos, and substr cuts the huge count to what is left. "ab\ncd"
      // gives "ab", then 25 spaces and "cd".
      entry += help.substr(start, end - start) + "\n";
      // Leaving before the indent is added lets the next flag start at the left edge.
      if (end == std::string::npos) break;
      entry += std::string(kHelpColumn, ' ');
      start = end + 1;
    }
    std::fputs(entry.c_str(), out);
  }
  std::fputs(kInPlay, out);
}
