// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_options.h"

int main(int argc, char** argv) { return RunFromCommandLine(argc, argv); }
