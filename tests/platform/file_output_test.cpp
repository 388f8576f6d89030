// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-or-nothing output files: a write that fails leaves the old file as
// it was, says why in one line and is remembered for the exit status; a path
// that cannot work is found before anything is written.
#include "platform/files/file_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform_fixture.h"

namespace {

// Checks how WriteWholeFile and AtomicFile put files in place, and how output paths are judged and
// compared beforehand. Each test works in its own temporary folder, where Slurp shows a file's
// contents and EntriesInDir shows whether anything stray was left. The note of a failed write is
// shared by the whole process, so the fixture clears it before and after each test.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class FileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/sorvelin-output-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    ForgetWriteFailuresForTesting();
  }
  void TearDown() override {
    ForgetWriteFailuresForTesting();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void Put(const std::string& path, const std::string& text) const {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Uses ls -A because temporary files have names that begin with a dot. It counts those but not
  // the entries for the folder itself and its parent. Gives -1 when the output is no number, and 0
  // when the command cannot be started.
  int EntriesInDir() const {
    int n = 0;
    FILE* p = popen(("ls -A '" + dir_ + "' | wc -l").c_str(), "r");
    if (p && std::fscanf(p, "%d", &n) != 1) n = -1;
    if (p) pclose(p);
    return n;
  }
  std::string dir_;
};

TEST_F(FileOutputTest, ReplacesTheOldFileWholeAndKeepsItsMode) {
  const std::string path = Path("dump.json");
  Put(path, "old contents that are longer than the new ones\n");
  // Neither the 0600 that mkstemp gives nor the 0644 usual under umask 022, so finding 0640
  // afterwards means the old file's mode was carried over.
  chmod(path.c_str(), 0640);
  EXPECT_TRUE(WriteWholeFile(path, "{}\n", "the state dump"));
  EXPECT_EQ(Slurp(path), "{}\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesInDir(), 1) << "no temporary file is left behind";
  EXPECT_FALSE(AnyWriteFailed());
}

TEST_F(FileOutputTest, WritesThroughALinkIntoTheFileItNames) {
  const std::string target = Path("real.json");
  const std::string link = Path("link.json");
  Put(target, "old");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(WriteWholeFile(link, "new", "the state dump"));
  EXPECT_EQ(Slurp(target), "new");
  struct stat info;
  // lstat looks at the link itself, where stat would follow it to the target.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link itself stays a link";
}

TEST_F(FileOutputTest, WritesIntoADeviceRatherThanReplacingIt) {
  EXPECT_TRUE(WriteWholeFile("/dev/null", "x", "the state dump"));
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  // Renaming a temporary file over the path would have left a regular file here.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Each bad destination: refused by the check before the run, and by the
// write itself with one line naming what was lost; the failure is noted.
TEST_F(FileOutputTest, BadDestinationsAreFoundEarlyAndReportedOnce) {
  mkdir(Path("folder").c_str(), 0755);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {Path("missing/dump.json"), "does not exist"},
      {Path("folder"), "folder, not a file"},
      {Path("file/dump.json"), "is not a folder"},
  };
  // Gives the third case a parent that exists but is not a folder.
  Put(Path("file"), "a file where a folder should be");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(CheckOutputPath(c.path, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Cleared for each case, so that AnyWriteFailed below speaks for this write and not an earlier
    // one.
    ForgetWriteFailuresForTesting();
    StderrCapture capture;
    EXPECT_FALSE(WriteWholeFile(c.path, "{}", "the state dump"));
    const std::string said = capture.Text();
    EXPECT_EQ(StderrCapture::Lines(said), 1) << said;
    EXPECT_NE(said.find("the state dump"), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_TRUE(AnyWriteFailed());
  }
}

TEST_F(FileOutputTest, AFullDeviceFailsTheWrite) {
  std::string error;
  // The device opens normally and refuses only the writing, so the early check cannot see the
  // failure coming.
  EXPECT_TRUE(CheckOutputPath("/dev/full", error)) << error;
  StderrCapture capture;
  EXPECT_FALSE(WriteWholeFile("/dev/full", std::string(100000, 'x'), "it"));
  EXPECT_NE(capture.Text().find("No space left"), std::string::npos);
  EXPECT_TRUE(AnyWriteFailed());
}

// A file-size limit cuts the write part way: the old file must survive.
TEST_F(FileOutputTest, AWriteCutShortLeavesTheOldFileIntact) {
  const std::string path = Path("dump.json");
  Put(path, "the good old dump");
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit drops, so it can be raised again without privileges. Of the 100000 bytes,
  // 8192 fit.
  small.rlim_cur = 8192;
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error instead.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  StderrCapture capture;
  const bool ok = WriteWholeFile(path, std::string(100000, 'x'), "the dump");
  // Limit and handler hold for the whole process, the test's own output included, so both are put
  // back before anything is checked.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(path), "the good old dump");
  EXPECT_EQ(StderrCapture::Lines(capture.Text()), 1);
  EXPECT_EQ(EntriesInDir(), 1) << "the cut temporary file is removed";
  EXPECT_TRUE(AnyWriteFailed());
}

TEST_F(FileOutputTest, TemporariesAreEachWritersOwnAndStaleOnesCleared) {
  const std::string path = Path("record.keys");
  // Two writers at once never share a temporary file.
  AtomicFile first, second;
  std::string error;
  ASSERT_TRUE(first.Begin(path, error)) << error;
  ASSERT_TRUE(second.Begin(path, error)) << error;
  EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
  // A temporary name holds the target's name and the writer's process id, so two writers in one
  // process differ only in what follows.
  const std::string own = "/.record.keys." + std::to_string(getpid()) + ".";
  EXPECT_NE(first.TemporaryPath().find(own), std::string::npos)
      << first.TemporaryPath();
  first.Abandon();
  second.Abandon();
  // What a killed writer left goes at the next write; a live writer's, and
  // files of other names, stay.
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {".record.keys.999999999.AbC123", false},  // no such process
      {".record.keys." + std::to_string(getppid()) + ".AbC123", true},
      {".record.keys.bak", true},
      {".other.keys.999999999.AbC123", true},
      {".record.keys.999999999.AbC1234", true},  // not our pattern
  };
  // The parent's id stands for a live writer other than this process. The last name has seven
  // characters after the id, where the names to be cleared have six.
  for (const auto& c : cases) Put(Path(c.name.c_str()), "left");
  ASSERT_TRUE(WriteWholeFile(path, "new", "the record"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat info;
    EXPECT_EQ(stat(Path(c.name.c_str()).c_str(), &info) == 0, c.stays);
  }
}

TEST_F(FileOutputTest, SameFileFollowsLinksAndNamesNotYetThere) {
  Put(Path("history.jsonl"), "x");
  ASSERT_EQ(symlink("history.jsonl", Path("link").c_str()), 0);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  // Makes sub/up the same folder as sub, so sub/up/../new.json is new.json in the top folder.
  // Merely striking out "up/.." from the text would give sub/new.json, a different file.
  ASSERT_EQ(symlink(".", Path("sub/up").c_str()), 0);
  // A link to a name not yet there: writing to either name would make the same file.
  ASSERT_EQ(symlink("missing.json", Path("dangling").c_str()), 0);
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"history.jsonl", "history.jsonl", true},
      {"history.jsonl", "link", true},
      {"history.jsonl", "sub/../history.jsonl", true},
      {"new.json", "sub/up/../new.json", true},  // neither there yet
      {"dangling", "missing.json", true},
      {"history.jsonl", "other.jsonl", false},
      {"new.json", "sub/new.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(SameFile(Path(c.a), Path(c.b)), c.same);
  }
  // An empty path names no file, so it matches nothing.
  EXPECT_FALSE(SameFile("", Path("history.jsonl")));
}

TEST_F(FileOutputTest, OutputFoldersAreMadeOrRefusedByName) {
  std::string error;
  EXPECT_TRUE(CheckOutputFolder(Path("a/b/c"), error)) << error;
  struct stat info;
  EXPECT_EQ(stat(Path("a/b/c").c_str(), &info), 0);
  // Only the topmost new folder, a, lies directly in the test's folder.
  EXPECT_EQ(EntriesInDir(), 1);
  Put(Path("plain"), "x");
  EXPECT_FALSE(CheckOutputFolder(Path("plain"), error));
  EXPECT_NE(error.find("a file, not a folder"), std::string::npos) << error;
  // The obstacle is the parent here, and the message has to name it.
  EXPECT_FALSE(CheckOutputFolder(Path("plain/sub"), error));
  EXPECT_NE(error.find("plain"), std::string::npos) << error;
  EXPECT_FALSE(CheckOutputFolder("", error));
}

}  // namespace
