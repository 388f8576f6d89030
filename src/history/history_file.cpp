// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/keyboard_layout.h"
#include "drill/drill.h"
#include "history/history.h"
#include "platform/files/stop_signals.h"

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

const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is a device, not a file";
}

// Lines longer than any the game writes, for what newer versions may add.
constexpr int kReadLineMax = 4 * HISTORY_LINE_MAX;
constexpr int kReadChunk = 256 * 1024;
// One line each for the first damaged lines, then one for all the rest.
constexpr long long kDamagedWarningsMax = 10;

}  // namespace

std::string DefaultHistoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string base = data != nullptr && data[0] == '/'
                               ? std::string(data)
                               : HomeFolder() + "/.local/share";
  return base + "/sorvelin/history.jsonl";
}

HistoryAppend TryAppendHistoryLine(const std::string& path, const char* line,
                                   int length, std::string& error) {
  if (length <= 0 || length > HISTORY_LINE_MAX || line[length - 1] != '\n') {
    error = "a history line must be whole";
    return HISTORY_APPEND_FAILED;
  }
  if (!MakeParents(path, error)) return HISTORY_APPEND_FAILED;
  // Not blocking: a pipe at the path would otherwise hold open() until a
  // reader came.
  const int fd = open(
      path.c_str(),
      O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    error = errno == EISDIR ? path + " is a folder, not a file"
                            : Describe("cannot open", path);
    return HISTORY_APPEND_FAILED;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = Describe("cannot read the size of", path);
    close(fd);
    return HISTORY_APPEND_FAILED;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + " " + NotAFile(info.st_mode);
    close(fd);
    return HISTORY_APPEND_FAILED;
  }
  // Another program holding the lock must never hold up a frame: the line
  // waits for a later try instead.
  if (LockFile(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    if (!busy) error = Describe("cannot lock", path);
    close(fd);
    return busy ? HISTORY_APPEND_BUSY : HISTORY_APPEND_FAILED;
  }
  // The size again under the lock: another writer may have added a line.
  bool ok = true;
  if (fstat(fd, &info) != 0) {
    error = Describe("cannot read the size of", path);
    ok = false;
  }
  // A line torn by a power cut has no newline: ours starts on a line of its
  // own, so only the torn one is lost to readers.
  char buffer[HISTORY_LINE_MAX + 1];
  int total = 0;
  if (ok && info.st_size > 0) {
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
      // A short write is a full disk or the file-size limit: which one
      // decides what the player must do.
      rlimit limit{};
      const bool pastLimit =
          (written < 0 && errno == EFBIG) ||
          (written >= 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
           limit.rlim_cur != RLIM_INFINITY &&
           static_cast<unsigned long long>(info.st_size) + total >
               static_cast<unsigned long long>(limit.rlim_cur));
      error = pastLimit ? "the file-size limit (ulimit -f) is reached: "
                          "cannot write to " +
                              path
              : written < 0 ? Describe("cannot write to", path)
                            : "the disk is full: cannot write to " + path;
      // A part of the line would read as a damaged line forever: take it
      // back, leaving the file as it was.
      if (written > 0 && ftruncate(fd, info.st_size) != 0) {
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
  return ok ? HISTORY_APPEND_WRITTEN : HISTORY_APPEND_FAILED;
}

namespace {

// What a reading has seen of the line it is in.
struct LineReader {
  LineReader(const std::string& file, HistoryVisitor visitor, void* data,
             bool fromStart)
      : path(file), onEntry(visitor), context(data), numbered(fromStart) {}

  const std::string& path;
  HistoryVisitor onEntry;
  void* context;
  bool numbered;         // lines counted from the start of the file
  long long number = 0;  // the current line's
  long long offset = 0;  // its first byte's place in the file
  long long damaged = 0;
  char* line = nullptr;  // the current line when it spans two reads
  int used = 0;
  bool broken = false;    // too long, or holds a hole's zeros
  bool skipping = false;  // a cut line before the first whole one
  HistoryEntry entry{};

  void Warn() {
    ++damaged;
    if (damaged > kDamagedWarningsMax) return;
    if (numbered) {
      std::fprintf(stderr,
                   "sorvelin: %s:%lld: damaged history line skipped (it "
                   "stays in the file)\n",
                   path.c_str(), number);
    } else {
      std::fprintf(stderr,
                   "sorvelin: %s: damaged history line at byte %lld skipped "
                   "(it stays in the file)\n",
                   path.c_str(), offset);
    }
  }
  void Finish(const char* begin, const char* stop) {
    if (skipping) {
      skipping = false;
      return;
    }
    // The byte-order mark some editors put before the first line.
    if (offset == 0 && stop - begin >= 3 &&
        std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
      begin += 3;
    }
    bool blank = !broken;
    for (const char* q = begin; q < stop && blank; ++q) {
      blank = *q == ' ' || *q == '\t' || *q == '\r';
    }
    if (blank) return;
    // A line torn while being written ends short of its closing brace.
    if (!broken && ParseHistoryLine(begin, stop, entry)) {
      entry.Line = begin;
      entry.LineLength = static_cast<int>(stop - begin);
      onEntry(entry, context);
    } else {
      Warn();
    }
  }
  // Bytes of the file from `at`; the last line may go on in the next call.
  void Take(const char* p, const char* end, long long at) {
    while (p < end) {
      const char* newline =
          static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* stop = newline != nullptr ? newline : end;
      const long long span = stop - p;
      if (used == 0 && newline != nullptr && !broken && span <= kReadLineMax) {
        Finish(p, stop);  // the whole line in this read: no copy
      } else {
        if (!broken && !skipping) {
          if (used + span > kReadLineMax) {
            broken = true;
          } else {
            std::memcpy(line + used, p, span);
            used += static_cast<int>(span);
          }
        }
        if (newline != nullptr) Finish(line, line + used);
      }
      if (newline == nullptr) return;
      at += stop + 1 - p;
      p = newline + 1;
      NextLine(at);
    }
  }
  void NextLine(long long at) {
    used = 0;
    broken = false;
    ++number;
    offset = at;
  }
  // A hole in a sparse file reads as zeros: the line it falls in is damaged.
  void Hole() {
    if (!skipping) broken = true;
  }
  void End() {
    if (used > 0 || broken) Finish(line, line + used);
    if (damaged > kDamagedWarningsMax) {
      std::fprintf(stderr,
                   "sorvelin: %s: %lld more damaged history lines skipped "
                   "(they stay in the file)\n",
                   path.c_str(), damaged - kDamagedWarningsMax);
    }
  }
};

std::string Size(long long bytes) {
  char text[32];
  if (bytes >= 1LL << 30) {
    std::snprintf(text, sizeof text, "%.1f GB", bytes / double(1LL << 30));
  } else {
    std::snprintf(text, sizeof text, "%lld MB", bytes >> 20);
  }
  return text;
}

}  // namespace

bool ReadHistory(const std::string& path, HistoryVisitor onEntry, void* context,
                 std::string& error, long long newestBytes) {
  // Not blocking: a pipe at the path would hold open() until a writer came.
  const int fd =
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Nothing there yet: an empty history, which the first attempt starts.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    error = Describe("cannot open", path);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = Describe("cannot read", path);
    close(fd);
    return false;
  }
  // Only a file holds a history: a device would read on for ever, a pipe
  // would wait for a writer.
  if (!S_ISREG(info.st_mode)) {
    error = path + " " + NotAFile(info.st_mode);
    close(fd);
    return false;
  }
  // Lines are only ever added whole under the lock, so what is in the file
  // once the lock is free is whole lines; the reading then goes on without
  // it, so a long reading never holds up a writer, and a writer never holds
  // up the reading.
  if (LockFile(fd, LOCK_SH | LOCK_NB) == 0) {
    fstat(fd, &info);
    LockFile(fd, LOCK_UN);
  }
  const long long size = info.st_size;
  long long from = 0;
  if (newestBytes > 0 && size > newestBytes) {
    from = size - newestBytes;
    std::fprintf(stderr,
                 "sorvelin: the typing history %s has %s; the records take "
                 "the attempts of its last %s (the older ones stay in the "
                 "file)\n",
                 path.c_str(), Size(size).c_str(), Size(newestBytes).c_str());
  }
  std::vector<char> storage(kReadChunk + kReadLineMax);
  LineReader reader(path, onEntry, context, from == 0);
  reader.line = storage.data() + kReadChunk;
  reader.number = 1;
  reader.offset = from;
  if (from > 0) {
    // The cut falls inside a line unless a line ends just before it.
    char before = 0;
    reader.skipping = pread(fd, &before, 1, from - 1) != 1 || before != '\n';
  }
  long long at = from;
  bool ok = true;
  while (at < size) {
    // A sparse file's holes are passed over, not read as zeros. (A page's
    // file system has no holes, nor SEEK_DATA.)
#ifdef SEEK_DATA
    const off_t data = lseek(fd, at, SEEK_DATA);
#else
    const off_t data = at;
#endif
    if (data < 0 && errno == ENXIO) {
      reader.Hole();
      break;
    }
    if (data > at) {
      reader.Hole();
      at = data < size ? data : size;
      continue;
    }
    const long long want = std::min<long long>(kReadChunk, size - at);
    const ssize_t n = pread(fd, storage.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Describe("cannot read", path);
      ok = false;
      break;
    }
    if (n == 0) break;  // cut short since: what is there is read
    reader.Take(storage.data(), storage.data() + n, at);
    at += n;
  }
  close(fd);
  if (ok) reader.End();
  return ok;
}

bool HoldsHistory(const std::string& path) {
  const int fd =
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  std::vector<char> text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(kReadLineMax);
    const ssize_t n = pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  close(fd);
  // An empty vector's data() may be null, which memchr must never get.
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
    begin += 3;
  const char* newline =
      static_cast<const char*>(std::memchr(begin, '\n', end - begin));
  HistoryEntry entry;
  return newline != nullptr && ParseHistoryLine(begin, newline, entry);
}

namespace {

std::string historyPath;

// Lines waiting for the lock another program holds, oldest first.
constexpr int kWaitingMax = 8;
char waitingLines[kWaitingMax][HISTORY_LINE_MAX];
int waitingLength[kWaitingMax];
int waitingFirst = 0;
int waitingCount = 0;

// The records are of attempts at the pace in force: a slower attempt's
// figures are not a full-speed one's.
void AddToRecords(const HistoryEntry& entry, void*) {
  // Each attempt teaches the drill of the layout it was typed on.
  if (DrillLearnsHistory != 0) {
    DrillLearnAttempt(DrillKnownOn(entry.Layout), entry.Counts);
  }
  if (entry.Drill != 0) {
    AttemptsKeptApart[entry.Stage] += 1;
    return;
  }
  if (entry.Speed != SpeedPercent) return;
  AddAttemptToRecords(entry.Stage, entry.Counts);
}

void Lost(const char* why) {
  std::fprintf(stderr,
               "sorvelin: this attempt is not in the typing history %s (%s); "
               "play goes on\n",
               historyPath.c_str(), why);
}

void AppendAttempt(const FinishedAttempt& attempt) {
  if (waitingCount == kWaitingMax) {
    Lost("another program has kept the file locked");
    return;
  }
  const int slot = (waitingFirst + waitingCount) % kWaitingMax;
  const int length = FormatHistoryLine(
      attempt, LayoutNameInForce, std::time(nullptr), waitingLines[slot],
      HISTORY_LINE_MAX, DrillKeysOfAttempt(attempt.Stage));
  if (length < 0) {
    Lost("the attempt does not fit in a line");
    return;
  }
  waitingLength[slot] = length;
  waitingCount += 1;
  KeepWaitingHistory();
  WaitingAttemptsSink = waitingCount > 0 ? KeepWaitingHistory : nullptr;
}

}  // namespace

void KeepWaitingHistory() {
  while (waitingCount > 0) {
    std::string error;
    const HistoryAppend result =
        TryAppendHistoryLine(historyPath, waitingLines[waitingFirst],
                             waitingLength[waitingFirst], error);
    if (result == HISTORY_APPEND_BUSY) return;
    if (result == HISTORY_APPEND_FAILED) Lost(error.c_str());
    waitingFirst = (waitingFirst + 1) % kWaitingMax;
    waitingCount -= 1;
  }
  WaitingAttemptsSink = nullptr;
}

void FinishHistory() {
  // A few seconds for a lock held by another copy's append or an old
  // reading; a stop signal ends the wait at once.
  constexpr int kTries = 300;
  for (int i = 0; waitingCount > 0 && i < kTries; ++i) {
    KeepWaitingHistory();
    if (waitingCount == 0 || StopSignal() != 0) break;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  if (waitingCount > 0) {
    std::fprintf(stderr,
                 "sorvelin: %d attempt%s of this run %s not in the typing "
                 "history %s (another program kept the file locked)\n",
                 waitingCount, waitingCount == 1 ? "" : "s",
                 waitingCount == 1 ? "is" : "are", historyPath.c_str());
    waitingCount = 0;
  }
  WaitingAttemptsSink = nullptr;
}

void UseHistoryFile(const std::string& path) {
  historyPath = path;
  waitingFirst = 0;
  waitingCount = 0;
  WaitingAttemptsSink = nullptr;
  if (path.empty()) {
    FinishedAttemptSink = nullptr;
    return;
  }
  std::string error;
  if (!ReadHistory(path, AddToRecords, nullptr, error,
                   HISTORY_START_READ_MAX)) {
    // A pipe or device would take the attempts nowhere, or wait: none is
    // kept, in one line.
    std::fprintf(stderr,
                 "sorvelin: the typing history is not used (%s); play goes "
                 "on without it\n",
                 error.c_str());
    FinishedAttemptSink = nullptr;
    historyPath.clear();
    return;
  }
  FinishedAttemptSink = AppendAttempt;
}
