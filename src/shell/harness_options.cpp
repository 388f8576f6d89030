#include "shell/harness_options.h"

#include "shell/shell.h"

int RunFromCommandLine(int, char**) { return GameMain() == -1 ? 255 : 0; }
