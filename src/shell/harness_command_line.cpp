// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line by the table of flags, then the rules between
// flags.
#include "shell/harness_command_line.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/keyboard_layout.h"
#include "shell/harness_flag_values.h"

namespace {

const Flag* FindFlag(const std::string& given) {
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    const Flag& flag = kFlags[i];
    if (given == flag.name || (flag.alias != nullptr && given == flag.alias)) {
      return &flag;
    }
  }
  return nullptr;
}

bool CheckTogether(const CommandLine& line) {
  if (!line.platform.captureDir.empty() && !line.haveCaptureFrames) {
    return Fail("--capture needs --capture-frames", "");
  }
  if (line.platform.captureDir.empty() && line.haveCaptureFrames) {
    return Fail("--capture-frames needs --capture", "");
  }
  if (line.autoplay && !line.replay.keysFile.empty()) {
    return Fail("--autoplay and --keys cannot be used together", "");
  }
  if (line.drill && line.classic) {
    return Fail("--drill and --classic cannot be used together", "");
  }
  if (!line.autoplayKnob.empty() && !line.autoplay) {
    std::fprintf(stderr, "sorvelin: %s does nothing without --autoplay\n",
                 line.autoplayKnob.c_str());
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine& line,
                      HostPathFunction hostPath) {
  for (int i = 1; i < argc; ++i) {
    const std::string given = argv[i];
    const Flag* flag = FindFlag(given);
    if (flag == nullptr) return Fail("unknown option ", argv[i]);
    std::string value;
    if (flag->argument != nullptr) {
      // A flag's value never starts with "--": "--record --autoplay" is a
      // forgotten file name, not a file named --autoplay (./--x names one).
      if (i + 1 >= argc) return Fail("missing value after ", argv[i]);
      if (std::strncmp(argv[i + 1], "--", 2) == 0) {
        return Fail(given + " needs a value, not the option " + argv[i + 1]);
      }
      value = argv[++i];
      // An empty name stays empty, to be refused as such.
      if (flag->namesFile && hostPath != nullptr && !value.empty()) {
        value = hostPath(value);
      }
    }
    FlagCall call{line, given,
                  flag->argument != nullptr ? value.c_str() : nullptr};
    if (!flag->handle(call)) return false;
  }
  return CheckTogether(line);
}

std::string LayoutNames(const char* beforeLast) {
  std::string names;
  const std::size_t count = std::size(kKeyboardLayoutNames);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? beforeLast : ", ";
    names += kKeyboardLayoutNames[i];
  }
  return names;
}
