// SPDX-License-Identifier: GPL-3.0-or-later
// A history that moves between machines: every attempt written out as one
// JSON document, and such a document (or another history file, or a CSV of
// --stats-csv) merged back into a history.
//
// The document (one attempt a line, each exactly as its history line):
//   {"format":"sorvelin-history","version":"1.0.0","layout":"fr",
//    "attempts":[
//   {...history line...},
//   ...
//   ]}
// version is the game's that wrote it; layout the keyboard layout in force
// (the --layout named, else the newest attempt's, else "us").
#pragma once

#include <cstdio>
#include <string>

// Writes the document for the history at path to file, whole or not at all;
// false with a message on stderr if the history cannot be read or the file
// cannot be written. Damaged history lines are skipped, as ReadHistory does.
bool ExportHistory(const std::string& path, const std::string& file,
                   const char* layout, const char* version);

// Merges file into the history at path: a document as above, a history file
// (one line an attempt) or a CSV with the header --stats-csv writes. An
// attempt already there (the same time, stage, live frames, hits and
// misses) is not added again, nor one that comes twice in file; a bad entry
// is named on stderr (file, line and why) and skipped. The new attempts are
// appended in file order; nothing already in the history is rewritten.
// Prints what it did on out; false if the file or the history cannot be
// read or the history cannot be written.
bool ImportHistory(const std::string& path, const std::string& file,
                   std::FILE* out);
