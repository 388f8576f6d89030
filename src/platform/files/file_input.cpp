// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Loads one file into a string in two stages: the open descriptor is judged by type and size, then
// read in chunks until end of file. The checks use the descriptor, not the path, so the file
// checked is the file read. Failures leave text empty.
const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

std::string TooBig(unsigned long long size, std::size_t limit) {
  return "it has " + std::to_string(size) + " bytes, more than the " +
         std::to_string(limit) + " it may have";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t limit,
                   std::string& text, std::string& error) {
  text.clear();
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer forever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    // The reason is taken before close, which may change errno.
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotAFile(info.st_mode);
    close(fd);
    return false;
  }
  // A file of exactly limit bytes passes. This also bounds the reserve below.
  if (static_cast<unsigned long long>(info.st_size) > limit) {
    error = TooBig(static_cast<unsigned long long>(info.st_size), limit);
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  text.reserve(static_cast<std::size_t>(info.st_size));
  // Files whose size says nothing (those of /proc) are read up to the limit
  // and no further.
  char chunk[65536];
  while (true) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // A signal arrived before any byte was read, so the read is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read it: ") + std::strerror(errno);
      close(fd);
      text.clear();
      return false;
    }
    if (n == 0) break;
    // Checked before appending, so text never exceeds limit: with a limit of 100000, a chunk of
    // 65536 fits, but a second full one would make 131072 and is refused. The size reported is the
    // count so far, not the file's total.
    if (text.size() + static_cast<std::size_t>(n) > limit) {
      error = TooBig(text.size() + static_cast<std::size_t>(n), limit) +
              " (and it grows as it is read)";
      close(fd);
      text.clear();
      return false;
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}
