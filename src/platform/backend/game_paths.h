// SPDX-License-Identifier: GPL-3.0-or-later
// Where a file the game names is read from: "./Material/..." in the
// Material folder a run names, else "./..." under the asset root a run
// names; any other path as it stands.
#pragma once

#include <string>

std::string ResolveGamePath(const char* path, const std::string& assetRoot,
                            const std::string& materialDir);
