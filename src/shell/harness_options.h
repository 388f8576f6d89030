// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: the harness flags, --help and --version.
#pragma once

// Parses the command line, configures the platform, runs GameMain and writes
// what the flags ask for; returns the process exit code.
int RunFromCommandLine(int argc, char** argv);
