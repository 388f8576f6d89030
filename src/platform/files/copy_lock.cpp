// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/copy_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Both candidate folders pass through here. The path itself must be a real folder, so a symbolic
// link to a good one is refused as well.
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
  // Group or other write permission is enough to refuse: mode 0720 & 022 gives 020, while 0700
  // gives 0.
  if ((info.st_mode & 022) != 0) {
    why = "other users may write into it";
    return false;
  }
  // Making the lock file needs write permission on the folder, and reaching it needs search
  // permission.
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The reason for a refusal is dropped here because the caller still has the temporary folder to
  // try.
  if (runtime == nullptr || runtime[0] != '/') return std::string();
  std::string why;
  return PrivateFolder(runtime, why) ? std::string(runtime) : std::string();
}

// The program a process runs, as its /proc entry names it ("" if unknown);
// a program replaced since it started reads "PATH (deleted)".
std::string ProgramOf(const std::string& pid) {
  char path[4096];
  // readlink adds no terminator, so the name is built from the returned length n.
  const ssize_t n =
      readlink(("/proc/" + pid + "/exe").c_str(), path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string name(path, static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";
  // Dropping the suffix lets a running copy whose file was replaced still match a newly started
  // one: "/opt/game (deleted)" compares as "/opt/game".
  if (name.size() > deleted.size() &&
      name.compare(name.size() - deleted.size(), deleted.size(), deleted) ==
          0) {
    name.resize(name.size() - deleted.size());
  }
  return name;
}

// Does process pid have the file open (the lock is on one of its
// descriptors)?
bool HasOpen(long pid, const struct stat& file) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  // A process that has ended, or whose descriptors may not be listed, counts as not having the
  // file open.
  if (fds == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info;
    // stat follows the descriptor's link to the open file itself; device and inode together
    // identify it, whatever path it was opened by.
    if (stat((folder + "/" + entry->d_name).c_str(), &info) == 0 &&
        info.st_dev == file.st_dev && info.st_ino == file.st_ino) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

}  // namespace

bool HolderIsThisGame(long pid, int lockFile) {
  // The number comes from a file's text, so it may be 0 or negative, which kill would take as a
  // group of processes rather than one.
  if (pid <= 1 || pid == long(getpid())) return false;
  struct stat lock;
  if (fstat(lockFile, &lock) != 0) return false;
  const std::string program = ProgramOf(std::to_string(pid));
  // The empty test matters because two unreadable names would otherwise compare equal. HasOpen
  // comes last, so descriptors are walked only for a matching program.
  return !program.empty() && program == ProgramOf("self") && HasOpen(pid, lock);
}

CopyLock TakeCopyLock(const std::string& name, int& fd, std::string& message,
                      long* holder) {
  // Both outputs are reset first, so an early return leaves no stale descriptor or process id with
  // the caller.
  fd = -1;
  if (holder != nullptr) *holder = 0;
  const char* const kPlaying =
      "; playing without it (a second copy will not be stopped)";
  std::string folder = RuntimeFolder();
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    // "/tmp/" becomes "/tmp" before the name is added; a lone "/" is kept.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/sorvelin-" + std::to_string(geteuid());
    // A folder left by an earlier run is expected, so EEXIST goes on to PrivateFolder, which
    // judges its present owner and mode.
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
  // O_NOFOLLOW makes open fail if the lock name itself is a symbolic link. Without O_TRUNC, the
  // process id already in the file survives for a refused copy to read.
  const int file =
      open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) {
    message = "cannot open the lock file " + path + ": " +
              std::strerror(errno) + kPlaying;
    return CopyLock::kNotAvailable;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other copy
  // to end.
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    // Kept because the calls before the second test of it may overwrite errno.
    const int error = errno;
    if (error == EWOULDBLOCK && holder != nullptr) {
      char text[32] = {};
      // Reads at most 31 bytes, leaving a final zero for strtol; text that is not a number gives
      // 0, which HolderIsThisGame rejects.
      if (pread(file, text, sizeof text - 1, 0) > 0) {
        *holder = std::strtol(text, nullptr, 10);
      }
      // A stale or planted number must never send a signal to another
      // program: only this game, with the lock file open, is named.
      if (!HolderIsThisGame(*holder, file)) *holder = 0;
    }
    // This closes only the refused copy's own descriptor; the holder's lock is unaffected.
    close(file);
    if (error == EWOULDBLOCK) {
      message =
          "another copy of the game is already running (lock " + path + ")";
      return CopyLock::kAnotherCopy;
    }
    message = "cannot lock " + path + ": " + std::strerror(error) + kPlaying;
    return CopyLock::kNotAvailable;
  }
  // Left open on purpose: closing the descriptor would release the lock.
  fd = file;
  return CopyLock::kTaken;
}
