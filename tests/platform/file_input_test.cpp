// SPDX-License-Identifier: GPL-3.0-or-later
// Reading small input files without trusting them.
#include "platform/files/file_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// Checks that ReadWholeFile gives back a file's whole contents when they fit the caller's limit,
// and otherwise returns false with the reason in words. Each test has its own temporary folder,
// removed with its contents afterwards, and some cases read system paths under /dev and /proc
// instead.
class FileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/sorvelin-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(FileInputTest, ReadsAWholeFileUpToTheLimit) {
  std::ofstream(Path("ok"), std::ios::binary) << std::string(1000, 'k');
  std::string text, error;
  EXPECT_TRUE(ReadWholeFile(Path("ok"), 1000, text, error)) << error;
  EXPECT_EQ(text, std::string(1000, 'k'));
  // One byte too many is enough for a refusal, and text, still holding the 1000 bytes of the read
  // before, must come back empty.
  EXPECT_FALSE(ReadWholeFile(Path("ok"), 999, text, error));
  EXPECT_NE(error.find("1000 bytes, more than the 999"), std::string::npos)
      << error;
  EXPECT_TRUE(text.empty());
}

// Each is refused at once and in words; none is read, none waited on.
TEST_F(FileInputTest, WhatIsNotAFileIsRefusedAtOnce) {
  // Nobody writes to this pipe, so an ordinary blocking open for reading would wait for ever.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  mkdir(Path("folder").c_str(), 0755);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {Path("folder"), "it is a folder, not a file"},
      {Path("fifo"), "it is a pipe, not a file"},
      {"/dev/zero", "it is a device, not a file"},
      {Path("missing"), "No such file"},
      // Regular by its kind, but not readable as one.
      {"/proc/self/mem", "cannot read it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text, error;
    EXPECT_FALSE(ReadWholeFile(c.path, 1 << 20, text, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(FileInputTest, AFileThatClaimsNoSizeIsStillHeldToTheLimit) {
  std::string text, error;
  // /proc files report size 0 whatever they hold.
  EXPECT_TRUE(ReadWholeFile("/proc/self/status", 1 << 20, text, error))
      << error;
  EXPECT_NE(text.find("Name:"), std::string::npos);
  // A reported size of 0 passes any limit, so only counting the bytes as they arrive can refuse
  // this.
  EXPECT_FALSE(ReadWholeFile("/proc/self/status", 16, text, error));
  EXPECT_NE(error.find("more than the 16"), std::string::npos) << error;
}

}  // namespace
