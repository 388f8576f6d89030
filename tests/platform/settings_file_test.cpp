// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as players leave it: a table of files and what they
// put in force, with the messages they cost; and writes that leave either
// the old file or the new one, never a part.
#include "platform/settings/settings_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform_fixture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteRaw(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct FileCase {
  const char* name;
  std::string text;
  Settings expected;
  std::vector<std::string> messages;  // a part of each message, in order
};

Settings With(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

class SettingsFileTest : public PlatformTest {
 protected:
  bool StartLibrary() override { return false; }
};

// A megabyte of distinct unknown keys: each is named once, and only the
// first twenty faults, then one line for the rest.
std::string ManyUnknownKeys(std::vector<std::string>& messages) {
  std::string text;
  int keys = 0;
  for (; text.size() < (1 << 20); ++keys) {
    text += "k" + std::to_string(keys) + " = 1\n";
  }
  for (int i = 0; i < 20; ++i) {
    messages.push_back("unknown key \"k" + std::to_string(i) + "\"");
  }
  messages.push_back(std::to_string(keys - 20) + " more faults");
  return text;
}

TEST_F(SettingsFileTest, FilesGiveTheirSettingsAndOneLinePerFault) {
  const std::string longLine(1 << 20, 'x');
  std::vector<std::string> manyMessages;
  const std::string many = ManyUnknownKeys(manyMessages);
  const FileCase cases[] = {
      {"empty", "", Settings(), {}},
      {"comments only", "# nothing\n  ; set\n\n", Settings(), {}},
      {"every key",
       "language = en\nmusic_volume = 3\neffects_volume=0\nmute = yes\n"
       "fullscreen = window\nlayout = dvorak\nwindow_scale = 2\n"
       "speed = 75\nreduce_motion = yes\nspeak_letters = on\n"
       "bar_marks = yes\n",
       With([](Settings& s) {
         s.language = "en", s.musicVolume = 3, s.effectsVolume = 0;
         s.mute = true, s.fullscreen = "window", s.layout = "dvorak";
         s.windowScale = 2, s.speed = 75, s.reduceMotion = true;
         s.speakLetters = true, s.barMarks = true;
       }),
       {}},
      {"unknown key, warned once",
       "colour = red\nmusic_volume = 4\ncolour = blue\n",
       With([](Settings& s) { s.musicVolume = 4; }),
       {"unknown key \"colour\""}},
      {"bad values fall back to the default",
       "music_volume = 7\nmusic_volume = 11\nlanguage = fr\nmute = maybe\n"
       "effects_volume = -1\nwindow_scale = 3x\nspeed = 49\nspeed = 101\n",
       Settings(),
       {"more than once", "music_volume = 11 is not valid (0 to 10); using 10",
        "language = fr", "mute = maybe", "effects_volume = -1",
        "window_scale = 3x", "speed = 49 is not valid (50 to 100); using 100",
        "speed is set more than once", "speed = 101"}},
      {"duplicate key: the last one counts",
       "language = en\nlanguage = ja\n",
       Settings(),
       {"language is set more than once"}},
      {"comments after values",
       "language = en   # English\nmute = yes#not a comment\nlayout = # none\n",
       With([](Settings& s) { s.language = "en"; }),
       {"mute = yes#not a comment is not valid"}},
      {"CRLF lines",
       "language = en\r\nmusic_volume = 2\r\n",
       With([](Settings& s) { s.language = "en", s.musicVolume = 2; }),
       {}},
      {"a byte order mark",
       "\xEF\xBB\xBFlanguage = en\n",
       With([](Settings& s) { s.language = "en"; }),
       {}},
      {"a line that is not a setting",
       "language\nmute = on\n",
       With([](Settings& s) { s.mute = true; }),
       {"line 1 is not \"key = value\""}},
      {"a 1 MB line",
       "language = en\n" + longLine + "\nmusic_volume = 1\n",
       With([](Settings& s) { s.language = "en", s.musicVolume = 1; }),
       {"line 2 is too long"}},
      {"a megabyte of unknown keys", many, Settings(), manyMessages},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SettingsFile file = ParseSettings(c.text);
    EXPECT_TRUE(SameSettings(file.values, c.expected));
    ASSERT_EQ(file.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_NE(file.messages[i].find(c.messages[i]), std::string::npos)
          << file.messages[i];
    }
    // What is written back reads as what was meant, with nothing lost.
    Settings changed = c.expected;
    changed.musicVolume = (changed.musicVolume + 5) % 11;
    const SettingsFile again = ParseSettings(SettingsText(file, changed));
    EXPECT_TRUE(SameSettings(again.values, changed));
    EXPECT_EQ(again.crlf, file.crlf);
    EXPECT_EQ(again.bom, file.bom);
  }
}

TEST_F(SettingsFileTest, MissingUnreadableAndHugeFilesGiveTheDefaults) {
  SettingsFile missing = ReadSettingsFile(Path("nowhere/settings.ini"));
  EXPECT_TRUE(SameSettings(missing.values, Settings()));
  EXPECT_TRUE(missing.messages.empty());

  // Bigger than any settings file: read as nothing, and never written over.
  WriteRaw(Path("huge.ini"), "language = en\n" + std::string(2 << 20, '#'));
  SettingsFile huge = ReadSettingsFile(Path("huge.ini"));
  EXPECT_TRUE(SameSettings(huge.values, Settings()));
  EXPECT_TRUE(huge.tooLarge);
  ASSERT_EQ(huge.messages.size(), 1u);

  // A folder where the file should be cannot be read, in one line.
  ASSERT_EQ(mkdir(Path("folder.ini").c_str(), 0755), 0);
  SettingsFile folder = ReadSettingsFile(Path("folder.ini"));
  EXPECT_TRUE(SameSettings(folder.values, Settings()));
  EXPECT_EQ(folder.messages.size(), 1u);
}

TEST_F(SettingsFileTest, RewritingKeepsCommentsUnknownKeysAndSpacing) {
  const std::string text =
      "# mine\nlanguage   =   en\ncolour = red\nmusic_volume = 4\n";
  const SettingsFile file = ParseSettings(text);
  Settings changed = file.values;
  changed.musicVolume = 9;
  const std::string written = SettingsText(file, changed);
  EXPECT_EQ(written.find("# mine\nlanguage   =   en\ncolour = red\n"
                         "music_volume = 9\n"),
            0u)
      << written;
  // Keys the file lacked are added, each with what it takes.
  EXPECT_NE(written.find("# effects_volume: 0 (silent) to 10"),
            std::string::npos);
  EXPECT_NE(written.find("\nwindow_scale = 0\n"), std::string::npos);
}

TEST_F(SettingsFileTest, WritesAreWholeOrNotAtAll) {
  const std::string path = Path("config/sorvelin/settings.ini");
  std::string error;
  // The folders are made as needed.
  ASSERT_TRUE(WriteSettingsFile(path, "music_volume = 1\n", error)) << error;
  EXPECT_EQ(ReadAll(path), "music_volume = 1\n");

  // Killed between the write and the rename: the old file stands, whole.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string e;
    WriteSettingsFile(path, "music_volume = 2\n", e, [] { raise(SIGKILL); });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadAll(path), "music_volume = 1\n");

  // A full disk (a file size limit fails the write the same way).
  {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{8, 8};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string e;
      const bool ok =
          WriteSettingsFile(path, "music_volume = 3\n# and more\n", e);
      _exit(!ok && !e.empty() ? 0 : 1);
    }
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the write did not fail with a reason";
  }
  EXPECT_EQ(ReadAll(path), "music_volume = 1\n");

  // A read-only folder: refused with a reason, nothing left behind.
  if (geteuid() != 0) {  // root writes anywhere
    const std::string locked = Path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    EXPECT_FALSE(WriteSettingsFile(locked + "/settings.ini", "x = 1\n", error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    chmod(locked.c_str(), 0755);
  }
  // A folder that cannot be made (a file stands in its way).
  WriteRaw(Path("plain"), "");
  EXPECT_FALSE(
      WriteSettingsFile(Path("plain/sorvelin/settings.ini"), "", error));
  EXPECT_NE(error.find("plain"), std::string::npos) << error;

  // No temporary file is left: the killed write's is taken by the next.
  const std::string listing = Path("config/sorvelin");
  std::string command =
      "ls -A '" + listing + "' | grep -v '^settings.ini$' | grep -q .";
  EXPECT_NE(std::system(command.c_str()), 0) << "a temporary file was left";
}

TEST_F(SettingsFileTest, ALinkIsWrittenThroughAndTheModeKept) {
  const std::string real = Path("real.ini"), link = Path("settings.ini");
  WriteRaw(real, "music_volume = 1\n");
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(link, "music_volume = 2\n", error)) << error;
  struct stat info;
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(ReadAll(real), "music_volume = 2\n");
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, TwoCopiesEachKeepOnlyWhatTheyChanged) {
  const std::string path = Path("settings.ini");
  WriteRaw(path, "# mine\nmusic_volume = 5\neffects_volume = 5\nmute = no\n");
  // Both copies read the file as it was at their start.
  const Settings atStart = ReadSettingsFile(path).values;
  const struct {
    const char* name;
    void (*change)(Settings&);
  } copies[] = {
      {"the first copy turns the effects down",
       [](Settings& s) { s.effectsVolume = 3; }},
      {"the second turns the music down",
       [](Settings& s) { s.musicVolume = 2; }},
      {"the second again, to mute", [](Settings& s) { s.mute = true; }},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    Settings changed = atStart;
    copy.change(changed);
    std::string error;
    ASSERT_TRUE(SaveChangedSettings(path, atStart, changed, error)) << error;
  }
  const SettingsFile now = ReadSettingsFile(path);
  EXPECT_EQ(now.values.effectsVolume, 3);
  EXPECT_EQ(now.values.musicVolume, 2);
  EXPECT_TRUE(now.values.mute);
  EXPECT_EQ(ReadAll(path).rfind("# mine\n", 0), 0u);
  // A save that changes nothing leaves the file alone.
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string error;
  ASSERT_TRUE(SaveChangedSettings(path, atStart, atStart, error));
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(SettingsFileTest, TheDefaultPlaceFollowsXdgConfigHome) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string keepConfig = savedConfig ? savedConfig : "";
  setenv("XDG_CONFIG_HOME", "/somewhere", 1);
  EXPECT_EQ(DefaultSettingsPath(), "/somewhere/sorvelin/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // XDG says: only absolute
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultSettingsPath(),
            "/home/player/.config/sorvelin/settings.ini");
  if (savedConfig) {
    setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
