// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game finds its Material folder: the current folder, beside the
// program, the installed data folder, then $XDG_DATA_DIRS/games/sorvelin.
#pragma once

#include <string>
#include <vector>

// The folders that may hold Material/, in the order they are tried. "." is
// the working folder; exeDir is the program's folder (empty when unknown);
// dataDir the installed data folder; xdgDataDirs the variable's value, or
// nullptr when it is unset (its default then applies).
std::vector<std::string> MaterialPlaces(const std::string& exeDir,
                                        const std::string& dataDir,
                                        const char* xdgDataDirs);

// The places of this program: its own folder, the data folder it was built
// for and this process's $XDG_DATA_DIRS.
std::vector<std::string> MaterialPlacesOfThisProgram();

// The first place holding a Material folder, or "" when none does.
std::string FindMaterialRoot(const std::vector<std::string>& places);

// The one line that names every Material folder looked for.
std::string MaterialNotFoundMessage(const std::vector<std::string>& places);
