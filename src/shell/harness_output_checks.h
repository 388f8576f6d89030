// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs a command line names, checked before anything is written:
// one that cannot be written is found before the first frame rather than
// after a long run, and none may be written over a typing history.
#pragma once

#include <string>

#include "shell/harness_command_line.h"

// False, having said which output and why, when an output would be written
// over a typing history: the one in force (history), the default one, or
// any file that holds one (two arguments swapped are enough to lose every
// attempt).
bool RefuseHistoryAsOutput(const std::string& history, const CommandLine& line);

// False, having said which and why, when the state dump, the record or the
// captures' folder cannot be written.
bool CheckOutputs(const CommandLine& line);
