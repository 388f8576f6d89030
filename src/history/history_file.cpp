// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "history/history.h"

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return ".";
}

// Every missing folder above the file, as mkdir -p would.
bool MakeParents(const std::string& path, std::string& error) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

int LockFile(int fd, int how) {
  int result;
  do {
    result = flock(fd, how);
  } while (result != 0 && errno == EINTR);
  return result;
}

std::string Describe(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string DefaultHistoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string base = data != nullptr && data[0] == '/'
                               ? std::string(data)
                               : HomeFolder() + "/.local/share";
  return base + "/sorvelin/history.jsonl";
}

bool AppendHistoryLine(const std::string& path, const char* line, int length,
                       std::string& error) {
  if (length <= 0 || length > HISTORY_LINE_MAX || line[length - 1] != '\n') {
    error = "a history line must be whole";
    return false;
  }
  if (!MakeParents(path, error)) return false;
  const int fd =
      open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Describe("cannot open", path);
    return false;
  }
  bool ok = true;
  if (LockFile(fd, LOCK_EX) != 0) {
    error = Describe("cannot lock", path);
    ok = false;
  }
  struct stat info;
  if (ok && fstat(fd, &info) != 0) {
    error = Describe("cannot read the size of", path);
    ok = false;
  }
  // A line torn by a power cut has no newline: ours starts on a line of its
  // own, so only the torn one is lost to readers.
  char buffer[HISTORY_LINE_MAX + 1];
  int total = 0;
  if (ok && S_ISREG(info.st_mode) && info.st_size > 0) {
    char last = '\n';
    if (pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
      buffer[total++] = '\n';
    }
  }
  if (ok) {
    std::memcpy(buffer + total, line, length);
    total += length;
    // One write: with O_APPEND and the lock no other writer's bytes can land
    // inside the line.
    const ssize_t written = write(fd, buffer, total);
    if (written != total) {
      error = written < 0 ? Describe("cannot write to", path)
                          : "the disk is full: cannot write to " + path;
      // A part of the line would read as a damaged line forever: take it
      // back, leaving the file as it was.
      if (written > 0 && S_ISREG(info.st_mode) &&
          ftruncate(fd, info.st_size) != 0) {
        error += " (and a part of the line could not be taken back)";
      }
      ok = false;
    }
  }
  if (ok && fsync(fd) != 0) {
    error = Describe("cannot save", path);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = Describe("cannot close", path);
    ok = false;
  }
  return ok;
}

bool ReadHistory(const std::string& path, HistoryVisitor onEntry, void* context,
                 std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Nothing there yet: an empty history, which the first attempt starts.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    error = Describe("cannot open", path);
    return false;
  }
  // Only a file holds a history: a device such as /dev/full would read on
  // for ever.
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return true;
  }
  // Shared: a writer's line is never seen half-written.
  LockFile(fd, LOCK_SH);
  // Read straight into one buffer; a file still growing is read to its end.
  std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    const ssize_t n = read(fd, &text[used], text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Describe("cannot read", path);
      close(fd);
      return false;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(used);

  HistoryEntry entry;
  const char* p = text.data();
  const char* end = p + text.size();
  for (int number = 1; p < end; ++number) {
    const char* newline =
        static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* stop = newline != nullptr ? newline : end;
    bool blank = true;
    for (const char* q = p; q < stop && blank; ++q) {
      blank = *q == ' ' || *q == '\t' || *q == '\r';
    }
    if (!blank) {
      // A line torn while being written ends short of its closing brace.
      if (ParseHistoryLine(p, stop, entry)) {
        onEntry(entry, context);
      } else {
        std::fprintf(stderr,
                     "sorvelin: %s:%d: damaged history line skipped (it "
                     "stays in the file)\n",
                     path.c_str(), number);
      }
    }
    p = newline != nullptr ? newline + 1 : end;
  }
  return true;
}

namespace {

std::string historyPath;
char historyLayout[16] = "us";
char lineBuffer[HISTORY_LINE_MAX];

void AddToRecords(const HistoryEntry& entry, void*) {
  AddAttemptToRecords(entry.Stage, entry.Counts);
}

void AppendAttempt(const FinishedAttempt& attempt) {
  const int length =
      FormatHistoryLine(attempt, historyLayout, std::time(nullptr), lineBuffer,
                        sizeof lineBuffer);
  std::string error;
  if (length < 0) {
    error = "the attempt does not fit in a line";
  } else if (AppendHistoryLine(historyPath, lineBuffer, length, error)) {
    return;
  }
  std::fprintf(stderr,
               "sorvelin: this attempt is not in the typing history %s (%s); "
               "play goes on\n",
               historyPath.c_str(), error.c_str());
}

}  // namespace

void UseHistoryFile(const std::string& path, const char* layout) {
  historyPath = path;
  std::snprintf(historyLayout, sizeof historyLayout, "%s",
                layout != nullptr ? layout : "us");
  if (path.empty()) {
    FinishedAttemptSink = nullptr;
    return;
  }
  std::string error;
  if (!ReadHistory(path, AddToRecords, nullptr, error)) {
    std::fprintf(stderr, "sorvelin: the typing history is not shown (%s)\n",
                 error.c_str());
  }
  FinishedAttemptSink = AppendAttempt;
}
