// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_material.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "manifest/material.h"

// The installed data folder comes from the build's install prefix.
#ifndef SORVELIN_DATA_DIR
#error "SORVELIN_DATA_DIR names the installed data folder"
#endif
#ifndef SORVELIN_BIN_DIR
#error "SORVELIN_BIN_DIR names the installed program's folder"
#endif

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Add(std::vector<std::string>& places, std::string place) {
  while (place.size() > 1 && place.back() == '/') place.pop_back();
  if (place.empty()) return;
  if (std::find(places.begin(), places.end(), place) == places.end()) {
    places.push_back(place);
  }
}

std::string ProgramFolder() {
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return "";
  exe[length] = '\0';
  std::string dir = exe;
  dir.erase(dir.find_last_of('/') + 1);
  return dir;
}

}  // namespace

std::vector<std::string> MaterialPlaces(const std::string& exeDir,
                                        const std::string& dataDir,
                                        const char* xdgDataDirs,
                                        bool installed) {
  // From a build tree ./Material comes first, so a developer can point the
  // game at another set; then the set built beside the program, so a build
  // folder plays its own.
  std::vector<std::string> places;
  if (!installed) {
    places.push_back(".");
    Add(places, exeDir);
  }
  Add(places, dataDir);
  // An unset or empty variable means its default; relative entries are not
  // data folders and are skipped, as the base directory rules ask.
  std::string dirs = xdgDataDirs != nullptr && *xdgDataDirs != '\0'
                         ? xdgDataDirs
                         : "/usr/local/share/:/usr/share/";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    if (!dir.empty() && dir[0] == '/') {
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      Add(places, dir + "/games/sorvelin");
    }
    start = colon + 1;
  }
  return places;
}

bool IsInstalledProgram(const std::string& exeDir, const std::string& binDir) {
  if (exeDir.empty() || binDir.empty()) return false;
  char a[PATH_MAX], b[PATH_MAX];
  if (realpath(exeDir.c_str(), a) == nullptr) return false;
  if (realpath(binDir.c_str(), b) == nullptr) return false;
  return std::string(a) == b;
}

std::vector<std::string> MaterialPlacesOfThisProgram() {
  const std::string exeDir = ProgramFolder();
  return MaterialPlaces(exeDir, SORVELIN_DATA_DIR, std::getenv("XDG_DATA_DIRS"),
                        IsInstalledProgram(exeDir, SORVELIN_BIN_DIR));
}

bool IsMaterialFolder(const std::string& path) { return IsDirectory(path); }

int MaterialFilesIn(const std::string& materialDir) {
  int found = 0;
  for (const manifest::MaterialFile& file : manifest::kMaterial) {
    struct stat info;
    const std::string path = materialDir + "/" + file.path;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ++found;
  }
  return found;
}

MaterialChoice ChooseMaterial(const std::vector<std::string>& places) {
  // A set with files missing or damaged is still the one asked for (its
  // faults are reported file by file); only a folder with none of the
  // game's files, such as a stray empty ~/Material, gives way.
  MaterialChoice choice;
  std::string first;
  for (const std::string& place : places) {
    if (!IsDirectory(place + "/Material")) continue;
    const int found = MaterialFilesIn(place + "/Material");
    if (first.empty()) first = place;
    if (found > 0) {
      choice.root = place;
      choice.found = found;
      break;
    }
  }
  if (choice.root.empty()) choice.root = first;
  if (choice.root != first) choice.passedOver = first;
  return choice;
}

std::string FindMaterialRoot(const std::vector<std::string>& places) {
  return ChooseMaterial(places).root;
}

std::string MaterialChoiceLine(const MaterialChoice& choice) {
  if (choice.passedOver.empty()) return "";
  return "playing with " + choice.root + "/Material: " + choice.passedOver +
         "/Material holds none of the game's files";
}

std::string MaterialNotFoundMessage(const std::vector<std::string>& places) {
  std::string line = "no Material folder in ";
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) line += i + 1 == places.size() ? " or " : ", ";
    line += places[i] + "/Material";
  }
  return line;
}
