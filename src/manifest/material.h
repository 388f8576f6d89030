// SPDX-License-Identifier: GPL-3.0-or-later
// The Material manifest as constant records, made at build time from
// material.txt: each file's format, grid, key colour and mirroring are
// written there once and read here by the catalogue, the generators, the
// fake platform and the tests.
#pragma once

namespace manifest {

enum class Format { kJpeg, kPng, kPngAlpha, kBmp, kWav, kMp3 };

struct Rgb {
  int r, g, b;
};

struct MaterialFile {
  const char* path;  // under Material/, e.g. "Graph/face.png"
  Format format;
  int cellWidth, cellHeight;  // one cell; a one-cell picture is this size
  int cells, across, down;    // cells cut from an across x down grid
  Rgb key;                    // the key colour in force when it loads
  bool mirrored;              // drawn facing the other way
  int voices;                 // sounds: copies that may play at once
  const char* handle;         // the catalogue's handle array, "" for none

  constexpr bool IsPicture() const {
    return format != Format::kWav && format != Format::kMp3;
  }
  constexpr int Width() const { return across * cellWidth; }
  constexpr int Height() const { return down * cellHeight; }
};

}  // namespace manifest

#include "manifest/material_table.h"

namespace manifest {

inline constexpr int kMaterialCount = sizeof kMaterial / sizeof kMaterial[0];

constexpr bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Every cell the manifest sends to one handle array, over all its files.
constexpr int CellsFor(const char* handle) {
  int cells = 0;
  for (const MaterialFile& f : kMaterial) {
    if (SameText(f.handle, handle)) cells += f.IsPicture() ? f.cells : 1;
  }
  return cells;
}

// The part of path after its folder ("face.png" for "Graph/face.png").
const char* FileName(const MaterialFile& file);
// True for the files under one folder of Material/ ("Graph", "SE", "BGM").
bool InFolder(const MaterialFile& file, const char* folder);
// The file whose name is the last part of path (any folders before it are
// not compared), or nullptr for a file the Material does not have.
const MaterialFile* FindMaterial(const char* path);

}  // namespace manifest
