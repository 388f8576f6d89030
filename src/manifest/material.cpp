// SPDX-License-Identifier: GPL-3.0-or-later
#include "manifest/material.h"

#include <cstring>

namespace manifest {

// The result points into file.path rather than a copy; a path without a slash is returned whole.
const char* FileName(const MaterialFile& file) {
  const char* slash = std::strrchr(file.path, '/');
  return slash ? slash + 1 : file.path;
}

// The slash test keeps "SE" from matching a folder such as "SEX2/", and path[n] is read only once
// n characters have matched.
bool InFolder(const MaterialFile& file, const char* folder) {
  const size_t n = std::strlen(folder);
  return std::strncmp(file.path, folder, n) == 0 && file.path[n] == '/';
}

// The first record in table order wins if two share a name.
const MaterialFile* FindMaterial(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  for (const MaterialFile& file : kMaterial) {
    if (std::strcmp(FileName(file), name) == 0) return &file;
  }
  return nullptr;
}

}  // namespace manifest
