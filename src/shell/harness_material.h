// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game finds its Material folder. An installed program reads the
// installed data folder, then $XDG_DATA_DIRS/games/sorvelin; one started from
// a build tree (anywhere but the install's program folder) first tries the
// current folder and its own folder. A Material folder holding none of the
// game's files gives way to one that holds them.
#pragma once

#include <string>
#include <vector>

// The folders that may hold Material/, in the order they are tried. "." is
// the working folder; exeDir is the program's folder (empty when unknown);
// dataDir the installed data folder; xdgDataDirs the variable's value, or
// nullptr when it is unset (its default then applies). An installed program
// leaves out "." and its own folder, so a stray ~/Material never replaces
// the installed one.
std::vector<std::string> MaterialPlaces(const std::string& exeDir,
                                        const std::string& dataDir,
                                        const char* xdgDataDirs,
                                        bool installed);

// Whether exeDir is the install's program folder binDir (both as the system
// resolves them).
bool IsInstalledProgram(const std::string& exeDir, const std::string& binDir);

// The places of this program: its own folder, the data folder it was built
// for and this process's $XDG_DATA_DIRS.
std::vector<std::string> MaterialPlacesOfThisProgram();

// Whether path is a folder (a Material folder named on the command line).
bool IsMaterialFolder(const std::string& path);

// How many of the game's files a Material folder holds.
int MaterialFilesIn(const std::string& materialDir);

struct MaterialChoice {
  std::string root;        // the chosen place ("" when none has Material/)
  int found = 0;           // the game's files its Material/ holds
  std::string passedOver;  // the first Material/ looked in, when not chosen
};

// The first place whose Material/ holds any file of the game; failing that,
// the first with a Material/ at all.
MaterialChoice ChooseMaterial(const std::vector<std::string>& places);

// The chosen place alone.
std::string FindMaterialRoot(const std::vector<std::string>& places);

// The one line saying which Material folder is played with and why, when a
// Material folder looked in before it was passed over; "" otherwise.
std::string MaterialChoiceLine(const MaterialChoice& choice);

// The one line that names every Material folder looked for.
std::string MaterialNotFoundMessage(const std::vector<std::string>& places);
