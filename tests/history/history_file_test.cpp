// SPDX-License-Identifier: GPL-3.0-or-later
// The history file on disk: lines are only ever added, whole; damaged lines
// are passed over and kept; failing folders and disks are reported, never
// half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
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

class HistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records the history feeds draw through the platform: the fake
    // stands in for it.
    FakeReset();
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

std::string LineFor(int stage, int kills) {
  TypingCounts counts{};
  counts.LiveFrames = 100 + kills;
  counts.Correct[stage] = kills;
  char buffer[HISTORY_LINE_MAX];
  const FinishedAttempt attempt{stage, ATTEMPT_CLEAR, kills, 500, &counts};
  const int n = FormatHistoryLine(attempt, "us", 0, buffer, sizeof buffer);
  return std::string(buffer, n);
}

bool Append(const std::string& path, const std::string& line,
            std::string* why = nullptr) {
  std::string error;
  const bool ok = AppendHistoryLine(path, line.data(),
                                    static_cast<int>(line.size()), error);
  if (why != nullptr) *why = error;
  return ok;
}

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

struct Read {
  std::vector<int> kills;  // per good line, in order
  std::string warnings;
  bool ok;
};

void KeepKills(const HistoryEntry& entry, void* context) {
  static_cast<std::vector<int>*>(context)->push_back(entry.Kills);
}

Read ReadBack(const std::string& path) {
  Read read;
  std::string error;
  ::testing::internal::CaptureStderr();
  read.ok = ReadHistory(path, KeepKills, &read.kills, error);
  read.warnings = ::testing::internal::GetCapturedStderr();
  return read;
}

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
  const std::string body = good.substr(0, good.size() - 1);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(
        mkdir((folder + "/sorvelin").c_str(), 0755) == 0 || errno == EEXIST,
        true);
    WriteAll(path, c.file);
    const Read read = ReadBack(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.kills, c.kills);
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
    std::vector<int> kills = c.kills;
    kills.push_back(42);
    EXPECT_EQ(ReadBack(path).kills, kills);
  }
}

TEST_F(HistoryFileTest, AFolderThatCannotBeWrittenIsReported) {
  // A regular file where the folder should be, a folder that cannot be
  // made, and a folder without write permission (which root ignores).
  WriteAll(folder + "/plain", "x");
  ASSERT_EQ(mkdir((folder + "/locked").c_str(), 0555), 0);
  struct Case {
    const char* name;
    std::string path;
  };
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
  EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(HistoryFileTest, TwoWritersAtOnceNeverInterleaveALine) {
  // Long lines make a torn or interleaved write likely if it can happen.
  constexpr int kLines = 200;
  TypingCounts counts{};
  for (int t = 0; t < LETTER_COUNT; ++t) {
    for (int k = 0; k < LETTER_COUNT; ++k) {
      if (k != t) counts.Confused[t][k] = 999999;
    }
  }
  std::vector<pid_t> writers;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char buffer[HISTORY_LINE_MAX];
      const FinishedAttempt attempt{writer, ATTEMPT_CLEAR, writer + 1, 1,
                                    &counts};
      const int n = FormatHistoryLine(attempt, "us", 0, buffer, sizeof buffer);
      bool ok = n > 0;
      for (int i = 0; ok && i < kLines; ++i) {
        std::string error;
        ok = AppendHistoryLine(path, buffer, n, error);
      }
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Read read = ReadBack(path);
  EXPECT_EQ(read.warnings, "");
  ASSERT_EQ(read.kills.size(), 2u * kLines);
  int first = 0;
  for (int kills : read.kills) first += kills == 1;
  EXPECT_EQ(first, kLines);
}

TEST_F(HistoryFileTest, TheDefaultPlaceFollowsXdgDataHome) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keepData = savedData != nullptr ? savedData : "";
  const std::string keepHome = savedHome != nullptr ? savedHome : "";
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
  if (savedData != nullptr) {
    setenv("XDG_DATA_HOME", keepData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  if (savedHome != nullptr) setenv("HOME", keepHome.c_str(), 1);
}
