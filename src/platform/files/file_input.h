// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole small file (keys script, settings, history) without
// trusting it: a folder, a pipe or a device is refused at once instead of
// read or waited on, a file past the limit is refused before any of it is
// read, and a read error is an error rather than an early end.
#pragma once

#include <cstddef>
#include <string>

// Reads path into text. False with the reason in words in error ("it is a
// folder, not a file", "it has 70000000 bytes, more than the 67108864 ...").
bool ReadWholeFile(const std::string& path, std::size_t limit,
                   std::string& text, std::string& error);
