// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <new>

#include "shell/harness_options.h"

int main(int argc, char** argv) {
  // Memory that cannot be had (an address-space limit) ends the run in a
  // line, never in an abort. Pictures and sounds refuse themselves first;
  // this is for what start-up cannot do without.
  try {
    return RunFromCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("sorvelin: not enough memory to go on\n", stderr);
    return 1;
  }
}
