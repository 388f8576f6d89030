// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/game_paths.h"

#include <cstring>

std::string ResolveGamePath(const char* path, const std::string& assetRoot,
                            const std::string& materialDir) {
  // Tested before the plain "./" rule, which would also match. With materialDir "/m",
  // "./Material/Graph/face.png" becomes "/m/Graph/face.png".
  if (!materialDir.empty() && std::strncmp(path, "./Material/", 11) == 0) {
    return materialDir + "/" + (path + 11);
  }
  if (assetRoot.empty() || std::strncmp(path, "./", 2) != 0) return path;
  std::string full = assetRoot;
  // back() is valid here because an empty root has already returned.
  if (full.back() != '/') full += '/';
  full += path + 2;
  return full;
}
