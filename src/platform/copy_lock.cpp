// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/copy_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Checks run from what the path is to who may use it; the first that fails sets why, and success
// leaves why untouched.
bool PrivateFolder(const std::string& path, std::string& why) {
  struct stat info;
  // lstat: a link planted in /tmp must not lead the lock elsewhere.
  if (lstat(path.c_str(), &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    why = "it is not a folder";
    return false;
  }
  if (info.st_uid != geteuid()) {
    why = "it belongs to another user";
    return false;
  }
  // 022 is the write bit of group and others: 0755 passes, while 0775 leaves 020 and is refused.
  if ((info.st_mode & 022) != 0) {
    why = "other users may write into it";
    return false;
  }
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An empty result sends TakeCopyLock to its temporary folder, so an unset, relative or
  // unsuitable value is not an error.
  if (runtime == nullptr || runtime[0] != '/') return std::string();
  std::string why;
  return PrivateFolder(runtime, why) ? std::string(runtime) : std::string();
}

}  // namespace

// On kTaken the caller owns fd and must keep it open for as long as the lock is wanted; on the
// other results fd stays -1.
CopyLock TakeCopyLock(const std::string& name, int& fd, std::string& message,
                      long* holder) {
  fd = -1;
  if (holder != nullptr) *holder = 0;
  const char* const kPlaying =
      "; playing without it (a second copy will not be stopped)";
  std::string folder = RuntimeFolder();
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/sorvelin-" + std::to_string(geteuid());
    // EEXIST is normal after the first run. mkdir leaves an existing folder's owner and mode as
    // they were, hence the PrivateFolder check that follows.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      message = "cannot make the folder " + folder +
                " for the one-copy lock: " + std::strerror(errno) + kPlaying;
      return CopyLock::kNotAvailable;
    }
    std::string why;
    if (!PrivateFolder(folder, why)) {
      message = "will not use " + folder + " for the one-copy lock: " + why +
                kPlaying;
      return CopyLock::kNotAvailable;
    }
  }
  const std::string path = folder + "/" + name;
  // Opened without O_TRUNC, so a refused copy does not wipe the number the holder wrote. O_CLOEXEC
  // keeps a program started by exec from inheriting the descriptor and with it the lock.
  const int file =
      open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) {
    message = "cannot open the lock file " + path + ": " +
              std::strerror(errno) + kPlaying;
    return CopyLock::kNotAvailable;
  }
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since pread and close below may change errno.
    const int error = errno;
    if (error == EWOULDBLOCK && holder != nullptr) {
      char text[32] = {};
      // One byte of the zeroed buffer is held back so strtol finds a terminator; an empty file
      // leaves holder at 0.
      if (pread(file, text, sizeof text - 1, 0) > 0) {
        *holder = std::strtol(text, nullptr, 10);
      }
    }
    close(file);
    if (error == EWOULDBLOCK) {
      message =
          "another copy of the game is already running (lock " + path + ")";
      return CopyLock::kAnotherCopy;
    }
    message = "cannot lock " + path + ": " + std::strerror(error) + kPlaying;
    return CopyLock::kNotAvailable;
  }
  fd = file;
  return CopyLock::kTaken;
}
