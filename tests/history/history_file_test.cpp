// SPDX-License-Identifier: GPL-3.0-or-later
// The history file on disk: lines are only ever added, whole; damaged lines
// are passed over and kept; failing folders and disks are reported, never
// half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "history/history.h"

namespace {

// Each test works in a fresh temporary folder that goes away afterwards. The history path lies one
// level deeper, in a subfolder that SetUp does not make: a test either lets the append create it
// or makes it with mkdir before writing the file itself.
class HistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records the history feeds draw through the platform: the fake
    // stands in for it.
    FakeReset();
    // mkdtemp replaces the X letters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/sorvelin-history-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/sorvelin/history.jsonl";
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string folder;
  std::string path;
};

// Builds a valid line, newline included, that later checks can recognise by its kills. The stage
// counts from 0 and also serves as the index of the one letter given hits, so it must stay below
// LETTER_COUNT.
std::string LineFor(int stage, int kills) {
  TypingCounts counts{};
  counts.LiveFrames = 100 + kills;
  counts.Correct[stage] = kills;
  char buffer[HISTORY_LINE_MAX];
  const FinishedAttempt attempt{stage, ATTEMPT_CLEAR, kills, 500, &counts};
  const int n = FormatHistoryLine(attempt, "us", 0, buffer, sizeof buffer);
  return std::string(buffer, n);
}

// True only when the line was written. A busy lock and a real failure both come back as false, so
// the tests that must tell them apart call TryAppendHistoryLine themselves.
bool Append(const std::string& path, const std::string& line,
            std::string* why = nullptr) {
  std::string error;
  const bool ok =
      TryAppendHistoryLine(path, line.data(), static_cast<int>(line.size()),
                           error) == HISTORY_APPEND_WRITTEN;
  if (why != nullptr) *why = error;
  return ok;
}

// Binary mode keeps every byte as it is on disk, so files can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// What one reading gave: the entries that were accepted, what was printed to stderr, and whether
// the reading as a whole succeeded. Damaged lines show in the warnings and leave ok true.
struct Read {
  std::vector<int> kills;  // per good line, in order
  std::string warnings;
  bool ok;
};

// The callback handed to ReadHistory. The context must point to a vector of int; a null one will
// do only where no entry is expected to arrive.
void KeepKills(const HistoryEntry& entry, void* context) {
  static_cast<std::vector<int>*>(context)->push_back(entry.Kills);
}

// With newestBytes at 0 the whole file is read; a positive value limits the reading to about that
// many bytes at its end. Stderr is captured just around the call, so the warnings hold nothing
// from other steps.
Read ReadBack(const std::string& path, long long newestBytes = 0) {
  Read read;
  std::string error;
  ::testing::internal::CaptureStderr();
  read.ok = ReadHistory(path, KeepKills, &read.kills, error, newestBytes);
  read.warnings = ::testing::internal::GetCapturedStderr();
  return read;
}

// Counts newlines, so a last line without one is not counted.
int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST_F(HistoryFileTest, AppendsWholeLinesAndKeepsWhatWasThere) {
  EXPECT_TRUE(ReadBack(path).ok);  // no file yet: an empty history
  ASSERT_TRUE(Append(path, LineFor(0, 10)));
  const std::string first = ReadAll(path);
  // The second append must leave the first line byte for byte in place and add nothing between the
  // two, neither a blank line nor a separator.
  ASSERT_TRUE(Append(path, LineFor(2, 20)));
  const std::string both = ReadAll(path);
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both, LineFor(0, 10) + LineFor(2, 20));
  const Read read = ReadBack(path);
  EXPECT_EQ(read.kills, (std::vector<int>{10, 20}));
  EXPECT_EQ(read.warnings, "");
}

TEST_F(HistoryFileTest, DamagedLinesAreSkippedWithAWarningAndKept) {
  const std::string good = LineFor(0, 1);
  // The line without its newline, so that a case can tear it short or give it another ending.
  const std::string body = good.substr(0, good.size() - 1);
  // Each case gives the raw file, the kills of the lines that must survive, and the numbers,
  // counted from 1, of the lines that must be warned about. The overlong line ends in a good
  // object and is still refused as a whole; the line after it reads normally, so the reader has to
  // find the next newline and keep its count of lines right.
  const struct {
    const char* name;
    std::string file;
    std::vector<int> kills;
    std::vector<int> damagedLines;
  } cases[] = {
      {"a torn last line", LineFor(0, 1) + body.substr(0, 40), {1}, {2}},
      {"garbage in the middle",
       LineFor(0, 1) + "\x01\x02 not json\n" + LineFor(1, 2),
       {1, 2},
       {2}},
      {"a newer version's line",
       LineFor(0, 1) +
           "{\"v\":2,\"stage\":3,\"kills\":9,\"live_frames\":5,\"correct\":"
           "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],\"new\":[{}]}"
           "\n",
       {1, 9},
       {}},
      {"blank lines and Windows line ends", "\n" + body + "\r\n\n", {1}, {}},
      {"a byte-order mark before the first line",
       "\xEF\xBB\xBF" + LineFor(0, 1) + LineFor(1, 2),
       {1, 2},
       {}},
      {"a byte-order mark on a later line is damage",
       LineFor(0, 1) + "\xEF\xBB\xBF" + LineFor(1, 2),
       {1},
       {2}},
      {"a line longer than any the game writes",
       LineFor(0, 1) + std::string(4 * HISTORY_LINE_MAX + 1, ' ') + body +
           "\n" + LineFor(1, 2),
       {1, 2},
       {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder, so only the first mkdir succeeds and the later ones find it
    // there. errno is looked at only after a failed call.
    ASSERT_EQ(
        mkdir((folder + "/sorvelin").c_str(), 0755) == 0 || errno == EEXIST,
        true);
    WriteAll(path, c.file);
    const Read read = ReadBack(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.kills, c.kills);
    // Exactly one line of warning for each damaged line: none for blank lines, Windows line ends
    // or a newer version.
    EXPECT_EQ(CountLines(read.warnings),
              static_cast<int>(c.damagedLines.size()));
    for (int line : c.damagedLines) {
      EXPECT_NE(read.warnings.find(path + ":" + std::to_string(line) + ":"),
                std::string::npos)
          << read.warnings;
    }
    // Adding to it leaves every byte there, and the new line on a line of
    // its own even after a torn one.
    ASSERT_TRUE(Append(path, LineFor(3, 42)));
    const std::string after = ReadAll(path);
    EXPECT_EQ(after.substr(0, c.file.size()), c.file);
    // The damaged lines stay in the file, yet reading again gives the earlier good entries
    // followed by the new one. After the torn line this works only if the append first ends that
    // line; otherwise 42 would be glued to the fragment and lost with it.
    std::vector<int> kills = c.kills;
    kills.push_back(42);
    EXPECT_EQ(ReadBack(path).kills, kills);
  }
}

TEST_F(HistoryFileTest, AFolderThatCannotBeWrittenIsReported) {
  // A regular file where the folder should be, a folder that cannot be
  // made, and a folder without write permission (which root ignores).
  WriteAll(folder + "/plain", "x");
  // Mode 0555 allows entering and listing the folder but not creating anything in it.
  ASSERT_EQ(mkdir((folder + "/locked").c_str(), 0555), 0);
  struct Case {
    const char* name;
    std::string path;
  };
  // The first path has a regular file where a parent folder is needed, and the second lies in
  // /proc, where ordinary folders cannot be created, not even by root.
  std::vector<Case> cases = {
      {"a file in the way", folder + "/plain/sorvelin/history.jsonl"},
      {"a folder that cannot be made", "/proc/sorvelin-test/history.jsonl"},
  };
  if (geteuid() != 0) {
    cases.push_back({"a read-only folder", folder + "/locked/history.jsonl"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(Append(c.path, LineFor(0, 1), &why));
    // A refusal must come with a message, and the stat below checks that no file was left behind
    // by the failed attempt.
    EXPECT_NE(why, "");
    struct stat info;
    EXPECT_NE(stat(c.path.c_str(), &info), 0);
  }
}

TEST_F(HistoryFileTest, AFullDiskIsReported) {
  std::string why;
  EXPECT_FALSE(Append("/dev/full", LineFor(0, 1), &why));
  EXPECT_NE(why.find("/dev/full"), std::string::npos) << why;
}

TEST_F(HistoryFileTest, OnlyWholeLinesAreAppended) {
  std::string why;
  EXPECT_FALSE(Append(path, "{\"v\":1}", &why));  // no newline
  EXPECT_FALSE(Append(path, "", &why));
  struct stat info;
  // Both refusals must come before the file is created: a bad line leaves no empty history behind.
  EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(HistoryFileTest, TwoWritersAtOnceNeverInterleaveALine) {
  // Long lines make a torn or interleaved write likely if it can happen.
  constexpr int kLines = 200;
  TypingCounts counts{};
  for (int t = 0; t < LETTER_COUNT; ++t) {
    for (int k = 0; k < LETTER_COUNT; ++k) {
      // The diagonal stays zero because a letter confused with itself makes a line that the parser
      // refuses. With 26 letters this still leaves 26 x 25 = 650 pairs, each with a six-digit
      // count.
      if (k != t) counts.Confused[t][k] = 999999;
    }
  }
  std::vector<pid_t> writers;
  for (int writer = 0; writer < 2; ++writer) {
    // Real processes are used so that each writer opens and locks the file on its own, as two
    // running games would.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char buffer[HISTORY_LINE_MAX];
      // The kills tell the writers apart: 1 for the first, 2 for the second. Each formats its line
      // once and appends the same bytes 200 times.
      const FinishedAttempt attempt{writer, ATTEMPT_CLEAR, writer + 1, 1,
                                    &counts};
      const int n = FormatHistoryLine(attempt, "us", 0, buffer, sizeof buffer);
      bool ok = n > 0;
      for (int i = 0; ok && i < kLines; ++i) {
        std::string error;
        HistoryAppend result;
        // The other writer's lock is never waited for: tried again.
        while ((result = TryAppendHistoryLine(path, buffer, n, error)) ==
               HISTORY_APPEND_BUSY) {
          sched_yield();
        }
        ok = result == HISTORY_APPEND_WRITTEN;
      }
      // The child must leave by _exit. Returning would let it run on into the rest of the tests
      // and into TearDown, which would delete the folder while the parent and the other writer
      // still use it.
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    // Both children are waited for before the file is read, so the counts below see the finished
    // file. The exit status has a meaning only if the child ended normally, hence the WIFEXITED
    // check first.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Read read = ReadBack(path);
  EXPECT_EQ(read.warnings, "");
  // Two writers with 200 lines each make 400 entries, none lost and none damaged. Exactly 200 of
  // them have kills of 1, so the other 200 belong to the second writer.
  ASSERT_EQ(read.kills.size(), 2u * kLines);
  int first = 0;
  for (int kills : read.kills) first += kills == 1;
  EXPECT_EQ(first, kLines);
}

TEST_F(HistoryFileTest, TheDefaultPlaceFollowsXdgDataHome) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied at once, because the setenv and unsetenv calls below may invalidate the pointers getenv
  // returned.
  const std::string keepData = savedData != nullptr ? savedData : "";
  const std::string keepHome = savedHome != nullptr ? savedHome : "";
  // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all fall back to
  // .local/share under HOME.
  const struct {
    const char* data;  // nullptr: unset
    const char* want;
  } cases[] = {
      {"/srv/data", "/srv/data/sorvelin/history.jsonl"},
      {nullptr, "/home/player/.local/share/sorvelin/history.jsonl"},
      {"", "/home/player/.local/share/sorvelin/history.jsonl"},
      {"relative/data", "/home/player/.local/share/sorvelin/history.jsonl"},
  };
  setenv("HOME", "/home/player", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data != nullptr ? c.data : "unset");
    if (c.data != nullptr) {
      setenv("XDG_DATA_HOME", c.data, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(DefaultHistoryPath(), c.want);
  }
  // The environment belongs to the whole process, so it is put back for the tests that follow. A
  // variable that was unset is unset again rather than left empty, to restore the exact state.
  if (savedData != nullptr) {
    setenv("XDG_DATA_HOME", keepData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  if (savedHome != nullptr) setenv("HOME", keepHome.c_str(), 1);
}

TEST_F(HistoryFileTest, OnlyARegularFileIsReadOrWritten) {
  // Each is refused at once: a pipe would wait in open() for a writer or a
  // reader, a device would read on for ever or as nothing.
  ASSERT_EQ(mkdir((folder + "/sorvelin").c_str(), 0755), 0);
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string path;
    const char* why;
  } cases[] = {
      {"a pipe", fifo, "is a pipe, not a file"},
      {"an endless device", "/dev/zero", "is a device, not a file"},
      {"an empty device", "/dev/null", "is a device, not a file"},
      {"a folder", folder + "/sorvelin", "is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The null context also checks that no entry is delivered: KeepKills would write through it.
    EXPECT_FALSE(ReadHistory(c.path, KeepKills, nullptr, error));
    EXPECT_NE(error.find(c.path + " " + c.why), std::string::npos) << error;
    std::string why;
    EXPECT_FALSE(Append(c.path, LineFor(0, 1), &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  // Nothing went into the pipe: a reader now finds it empty.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the reading end open at once though no writer is there; read() then reports
  // the end of the data with 0 instead of waiting.
  ASSERT_GE(fd, 0);
  char byte;
  EXPECT_EQ(read(fd, &byte, 1), 0);
  close(fd);
}

TEST_F(HistoryFileTest, ALockHeldElsewhereIsNeverWaitedFor) {
  ASSERT_TRUE(Append(path, LineFor(0, 1)));
  // Another open file holds the lock, as another program would.
  const int holder = open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  const struct {
    const char* name;
    int how;
  } cases[] = {{"a writer's lock", LOCK_EX}, {"a reader's lock", LOCK_SH}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // flock locks belong to the open file, not to the process, so this second open in the same
    // program stands in the way just as another program's would. A shared lock is enough to refuse
    // the exclusive one a writer needs.
    ASSERT_EQ(flock(holder, c.how), 0);
    std::string error;
    EXPECT_EQ(
        TryAppendHistoryLine(path, LineFor(1, 2).data(),
                             static_cast<int>(LineFor(1, 2).size()), error),
        HISTORY_APPEND_BUSY);
    // Busy is an outcome of its own and not a failure, so no error text is set. A caller must look
    // at the result and not at the message.
    EXPECT_EQ(error, "");
    // The reading goes on without it.
    const Read read = ReadBack(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.kills, (std::vector<int>{1}));
    ASSERT_EQ(flock(holder, LOCK_UN), 0);
  }
  close(holder);
  // Closing the holder leaves no lock behind, so the same append that was busy in both cases now
  // goes through.
  EXPECT_TRUE(Append(path, LineFor(1, 2)));
  EXPECT_EQ(ReadBack(path).kills, (std::vector<int>{1, 2}));
}

TEST_F(HistoryFileTest, TheGameKeepsAnAttemptUntilTheLockIsFree) {
  ASSERT_TRUE(Append(path, LineFor(0, 1)));
  const int holder = open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  // From here on finished attempts reach the file through FinishedAttemptSink, the global that the
  // game calls; the test calls it in the game's place.
  UseHistoryFile(path);
  ASSERT_NE(FinishedAttemptSink, nullptr);
  TypingCounts counts{};
  counts.LiveFrames = 100;
  FinishedAttemptSink({2, ATTEMPT_CLEAR, 7, 300, &counts});
  // Not written, and not lost: the frame loop is asked to try again.
  EXPECT_EQ(ReadBack(path).kills, (std::vector<int>{1}));
  // This sink is set only while attempts are waiting, so its being non-null is the signal to call
  // it again.
  ASSERT_NE(WaitingAttemptsSink, nullptr);
  // A retry while the lock is still held has to return at once and keep the attempt for the next
  // call.
  WaitingAttemptsSink();
  EXPECT_EQ(ReadBack(path).kills, (std::vector<int>{1}));
  ASSERT_EQ(flock(holder, LOCK_UN), 0);
  WaitingAttemptsSink();
  // Once the waiting attempt is written the sink clears itself, and 7 follows 1 in the file
  // exactly once.
  EXPECT_EQ(WaitingAttemptsSink, nullptr);
  EXPECT_EQ(ReadBack(path).kills, (std::vector<int>{1, 7}));
  // Held to the end of the run: one line says the attempt is lost.
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  FinishedAttemptSink({2, ATTEMPT_CLEAR, 8, 300, &counts});
  ::testing::internal::CaptureStderr();
  // The last chance to write: with the lock still held the attempt is given up, reported on stderr
  // and no longer waiting.
  FinishHistory();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      said.find("1 attempt of this run is not in the typing history " + path),
      std::string::npos)
      << said;
  EXPECT_EQ(WaitingAttemptsSink, nullptr);
  close(holder);
  UseHistoryFile("");
  // The attempt with 8 kills stays out even though the lock is free by now: nothing is written
  // after the run has ended.
  EXPECT_EQ(ReadBack(path).kills, (std::vector<int>{1, 7}));
}

TEST_F(HistoryFileTest, AHugeFileIsReadInBoundedPieces) {
  ASSERT_EQ(mkdir((folder + "/sorvelin").c_str(), 0755), 0);
  // 8 x 2^30 bytes. The shift needs a long long, since the result does not fit in 32 bits.
  const long long kHole = 8LL << 30;  // sparse: costs the disk nothing
  // The hole and the newline after it read as a line of zeros.
  const std::string first = LineFor(0, 1), last = "\n" + LineFor(1, 2);
  const struct {
    const char* name;
    long long newestBytes;
    std::vector<int> kills;
    int warnings;
  } cases[] = {
      // The hole reads as zeros: the line it ends is damaged.
      {"read whole", 0, {1, 2}, 1},
      {"only its newest lines", 1 << 20, {2}, 1},  // the line that says so
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is made anew for each case. Writing the last part far past the end leaves a hole
    // between the two lines that takes up no room on the disk.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, first.data(), first.size()),
              static_cast<ssize_t>(first.size()));
    ASSERT_EQ(pwrite(fd, last.data(), last.size(), kHole),
              static_cast<ssize_t>(last.size()));
    close(fd);
    const Read read = ReadBack(path, c.newestBytes);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.kills, c.kills);
    // Each case allows one line of warning, for different reasons: read whole, the line of zeros
    // is damaged; read from the last 1 << 20 bytes, older lines were left out. A reader that
    // warned piece by piece would print far more.
    EXPECT_EQ(CountLines(read.warnings), c.warnings) << read.warnings;
  }
  // The file of the last case is still there; it is only a few hundred bytes above 8 x 2^30, so
  // its size is shown as 8.0.
  EXPECT_NE(ReadBack(path, 1 << 20).warnings.find("has 8.0 GB"),
            std::string::npos);
}

TEST_F(HistoryFileTest, TheNewestLinesStartAtAWholeLine) {
  ASSERT_EQ(mkdir((folder + "/sorvelin").c_str(), 0755), 0);
  const std::string a = LineFor(0, 1), b = LineFor(1, 2), c = LineFor(2, 3);
  WriteAll(path, a + b + c);
  const long long size = static_cast<long long>(a.size() + b.size() + c.size());
  // With lines a, b and c, reading size - a - 1 bytes starts one byte inside b, so b is passed
  // over and only c counts. One byte more starts exactly at b, and b must then be kept. Ten bytes
  // fall inside c, which leaves nothing, and a limit above the file's size reads it all.
  const struct {
    const char* name;
    long long newestBytes;
    std::vector<int> kills;
  } cases[] = {
      {"the cut inside a line passes over it",
       size - static_cast<long long>(a.size()) - 1,
       {3}},
      {"the cut just after a newline keeps the next line",
       size - static_cast<long long>(a.size()),
       {2, 3}},
      {"the cut inside the last line", 10, {}},
      {"more than the file", size + 1, {1, 2, 3}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Read read = ReadBack(path, k.newestBytes);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.kills, k.kills);
    // The line that says older lines were left, and no damaged line.
    EXPECT_EQ(read.warnings.find("damaged"), std::string::npos)
        << read.warnings;
  }
}

TEST_F(HistoryFileTest, ManyDamagedLinesCostAFewLinesOfWarning) {
  ASSERT_EQ(mkdir((folder + "/sorvelin").c_str(), 0755), 0);
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "not a line\n";
  WriteAll(path, text + LineFor(0, 1));
  const Read read = ReadBack(path);
  // The good line comes after all the damaged ones, so the reader may stop warning but must not
  // stop reading.
  EXPECT_EQ(read.kills, (std::vector<int>{1}));
  // Ten damaged lines are named one by one and an eleventh line sums up the rest: 5000 - 10 =
  // 4990.
  EXPECT_EQ(CountLines(read.warnings), 11) << read.warnings.substr(0, 400);
  EXPECT_NE(read.warnings.find("4990 more damaged history lines skipped"),
            std::string::npos);
}
