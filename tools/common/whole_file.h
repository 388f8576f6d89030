// SPDX-License-Identifier: GPL-3.0-or-later
// The generators write each file whole or not at all, by the game's own
// writer (platform/files/file_output.h): an interrupted or failed run never
// leaves a half-written picture or sound under its name for a later build to
// take as done.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/file_output.h"

// write(stream) fills the file through the stream (an encoder that does
// not say when a write fails is still caught: the stream keeps the error)
// and returns false if it failed. False, nothing put in place and the
// reason in error, if the file is not written whole.
template <typename Write>
bool WriteWhole(const std::string& path, Write&& write, std::string& error) {
  AtomicFile file;
  if (!file.Begin(path, error)) return false;
  errno = 0;
  if (!write(file.Stream())) {
    error = errno != 0 ? std::strerror(errno) : "the data could not be made";
    file.Abandon();
    return false;
  }
  return file.Commit(error);
}

// The bytes, whole or not at all.
template <typename Bytes>
bool WriteWholeBytes(const std::string& path, const Bytes& bytes,
                     std::string& error) {
  return WriteWhole(
      path,
      [&](std::FILE* stream) {
        return std::fwrite(bytes.data(), 1, bytes.size(), stream) ==
               bytes.size();
      },
      error);
}
