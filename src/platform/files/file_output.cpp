// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> gWriteFailed{false};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file-size limit (ulimit -f) is named as such: "File too large" reads
// as a fault of the file.
std::string Reason(int error) {
  if (error == EFBIG) return "the file-size limit (ulimit -f) is reached";
  return std::strerror(error);
}

// The mode a new file gets from the user's umask, or the old file's mode,
// so that replacing a file keeps who may read it.
mode_t ModeFor(const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  // umask can only be read by setting it: done once, so writers on several
  // threads (the picture generator's) never see one another's stand-in.
  static const mode_t mask = [] {
    const mode_t m = umask(022);
    umask(m);
    return m;
  }();
  return 0666 & ~mask;
}

// A temporary ".NAME.PID.XXXXXX" whose process is gone was left by a
// writer killed before its rename: no one will finish it. Only names of
// that pattern for this NAME are touched.
void RemoveStaleTemporaries(const std::string& folder,
                            const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = "." + name + ".";
  while (const dirent* entry = readdir(dir)) {
    const std::string found = entry->d_name;
    if (found.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = found.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || rest.size() != dot + 7) {
      continue;
    }
    bool digits = true;
    for (std::size_t i = 0; i < dot && digits; ++i) {
      digits = rest[i] >= '0' && rest[i] <= '9';
    }
    if (!digits || dot > 9) continue;
    const pid_t pid =
        static_cast<pid_t>(std::atol(rest.substr(0, dot).c_str()));
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(dir), found.c_str(), 0);
  }
  closedir(dir);
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Begin(const std::string& path, std::string& error) {
  Abandon();
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  path_ = path;
#ifdef __EMSCRIPTEN__
  // A page's files live in its memory and end with it: there is no power
  // cut to survive, and its file system cannot rename a temporary file
  // over the page's own outputs, so they are written straight.
  stream_ = std::fopen(path.c_str(), "w");
  if (!stream_) {
    error = Reason(errno);
    return false;
  }
  temporary_.clear();
  return true;
#endif
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      error = "it is a folder, not a file";
      return false;
    }
    // A device or pipe (/dev/stdout, /dev/null) is written straight into:
    // renaming over it would replace the device, not write to it.
    stream_ = std::fopen(path.c_str(), "w");
    if (!stream_) {
      error = Reason(errno);
      return false;
    }
    temporary_.clear();
    return true;
  }
  // Through a symbolic link the file it names is replaced, not the link.
  char real[PATH_MAX];
  struct stat link;
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      realpath(path.c_str(), real) != nullptr) {
    path_ = real;
  }
  const std::string folder = FolderOf(path_);
  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0) {
    error = errno == ENOENT ? "the folder " + folder + " does not exist"
                            : folder + ": " + Reason(errno);
    return false;
  }
  if (!S_ISDIR(folderInfo.st_mode)) {
    error = folder + " is not a folder";
    return false;
  }
  RemoveStaleTemporaries(folder, NameOf(path_));
  // Named by the process, so two copies never share one, and a killed
  // one's is known for stale by the next write.
  std::string pattern = folder + "/." + NameOf(path_) + "." +
                        std::to_string(getpid()) + ".XXXXXX";
  std::string buffer = pattern;
  const int fd = mkstemp(&buffer[0]);
  if (fd < 0) {
    error = "cannot create a file in " + folder + ": " + Reason(errno);
    return false;
  }
  fchmod(fd, ModeFor(path_));
  stream_ = fdopen(fd, "w");
  if (!stream_) {
    error = Reason(errno);
    close(fd);
    unlink(buffer.c_str());
    return false;
  }
  temporary_ = buffer;
  return true;
}

bool AtomicFile::Commit(std::string& error, void (*beforeRename)()) {
  if (!stream_) {
    error = "nothing was being written";
    return false;
  }
  int failure = 0;
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    failure = errno != 0 ? errno : EIO;
  }
  // A write that the disk refuses at the end (full disk, quota) shows only
  // here, so it is asked for before the rename makes the file count.
#ifndef __EMSCRIPTEN__
  if (failure == 0 && fsync(fileno(stream_)) != 0 && errno != EINVAL &&
      errno != EROFS) {
    failure = errno;
  }
#endif
  if (std::fclose(stream_) != 0 && failure == 0) failure = errno;
  stream_ = nullptr;
  if (failure == 0 && !temporary_.empty()) {
    if (beforeRename != nullptr) beforeRename();
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
      failure = errno;
    } else {
      temporary_.clear();
      SyncFolder(FolderOf(path_));
    }
  }
  if (failure != 0) {
    error = Reason(failure);
    Abandon();
    return false;
  }
  return true;
}

void AtomicFile::Abandon() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool WriteWholeFile(const std::string& path, const std::string& text,
                    const char* what) {
  AtomicFile file;
  std::string error;
  bool ok = file.Begin(path, error);
  if (ok) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(),
                                     file.Stream()) != text.size()) {
      error = Reason(errno);
      file.Abandon();
      ok = false;
    } else {
      ok = file.Commit(error);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "sorvelin: cannot write %s to %s: %s\n", what,
                 path.c_str(), error.c_str());
    NoteWriteFailure();
  }
  return ok;
}

bool CheckOutputPath(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = "it is a folder, not a file";
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      if (access(path.c_str(), W_OK) != 0) {
        error = Reason(errno);
        return false;
      }
      return true;
    }
  }
  // Making (and removing) the temporary file proves the folder takes one.
  AtomicFile probe;
  if (!probe.Begin(path, error)) return false;
  probe.Abandon();
  return true;
}

bool CheckOutputFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "no folder name given";
    return false;
  }
  struct stat info;
  if (stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    error = "it is a file, not a folder";
    return false;
  }
  // Made folder by folder, so that the one that cannot be made is named.
  std::string partial;
  for (std::size_t i = 0; i <= folder.size(); ++i) {
    if ((i == folder.size() || folder[i] == '/') && !partial.empty()) {
      if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + partial + ": " + Reason(errno);
        return false;
      }
      if (stat(partial.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = partial + " is a file, not a folder";
        return false;
      }
    }
    if (i < folder.size()) partial += folder[i];
  }
  return CheckOutputPath(folder + "/.sorvelin-probe", error);
}

namespace {

// Where a name points: its file's, or if there is none yet its folder's
// device and inode with the name in it.
struct Place {
  dev_t device;
  ino_t inode;
  std::string name;  // empty for a file that is there
};

bool PlaceOf(const std::string& path, Place& place) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    place = {info.st_dev, info.st_ino, ""};
    return true;
  }
  // A dangling link names the file it would make.
  char target[PATH_MAX];
  std::string named = path;
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n > 0) {
    target[n] = '\0';
    named =
        target[0] == '/' ? std::string(target) : FolderOf(path) + "/" + target;
  }
  if (stat(FolderOf(named).c_str(), &info) != 0) return false;
  place = {info.st_dev, info.st_ino, NameOf(named)};
  return true;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  Place first, second;
  if (a.empty() || b.empty() || !PlaceOf(a, first) || !PlaceOf(b, second)) {
    return false;
  }
  return first.device == second.device && first.inode == second.inode &&
         first.name == second.name;
}

void NoteWriteFailure() { gWriteFailed = true; }

bool AnyWriteFailed() { return gWriteFailed; }

void ForgetWriteFailuresForTesting() { gWriteFailed = false; }
