// SPDX-License-Identifier: GPL-3.0-or-later
// The command line read by its table of flags: every flag parses and does
// what its row says, --help shows every row, file names (and only they)
// are mapped onto the host, and each refusal says exactly what it said.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/harness_command_line.h"
#include "shell/shell.h"

namespace {

// Runs argument lists through ParseCommandLine and compares the resulting CommandLine, or the
// exact text on stderr, with what is expected. Cases() holds a sample use for each flag, and Row()
// ties it to its entry in kFlags, so the samples and the table are checked against each other in
// both directions. The same samples are parsed once plainly and once with OnHost to see which
// values get mapped. Game state is reset before and after each test, so none starts from what
// another left.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameState(); }
  void TearDown() override { ResetGameState(); }
};

// Parses "sorvelin ARGS..."; stderr in *said when asked.
bool Parse(const std::vector<std::string>& args, CommandLine& line,
           HostPathFunction hostPath = nullptr, std::string* said = nullptr) {
  // The program's own name takes the place of argv[0], so the flags start at index 1 as they do in
  // main.
  std::vector<std::string> words = {"sorvelin"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of words, so words must be complete before this loop and
  // must not grow or change until the parse is over.
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null that main's argv has too; the count passed on is words.size(), which leaves
  // it out.
  argv.push_back(nullptr);
  ::testing::internal::CaptureStderr();
  const bool ok = ParseCommandLine(static_cast<int>(words.size()), argv.data(),
                                   line, hostPath);
  // Ends the capture begun just before the parse. The two must stay paired, as googletest allows
  // one stderr capture at a time.
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (said != nullptr) *said = err;
  return ok;
}

// A prefix no sample value has, so a mapped name cannot be mistaken for an untouched one.
std::string OnHost(const std::string& name) { return "/host/" + name; }

std::string Usage() {
  std::FILE* file = std::tmpfile();
  WriteUsage(file);
  // Going from writing to reading on the same stream needs a reposition in between, and the text
  // is wanted from its start.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return text;
}

// long long holds 4294967295 even where long has 32 bits.
std::string Number(long long n) { return std::to_string(n); }

// A single frame is written as a range too: 9 becomes "9-9".
std::string Ranges(const std::vector<FrameRange>& ranges) {
  std::string text;
  for (const FrameRange& r : ranges) {
    text += (text.empty() ? "" : ",") + Number(r.first) + "-" + Number(r.last);
  }
  return text;
}

// What each flag does, shown as text: the flag (with its value, and a
// partner flag where it needs one) must turn `seen` from its default into
// `expected`.
struct FlagCase {
  // The flag under test comes first; its value and any partner flag follow.
  std::vector<std::string> args;
  std::string expected;
  // Applied to an untouched CommandLine as well as the parsed one, so it must give text for a flag
  // that was not set, such as "none" for a missing seed.
  std::function<std::string(const CommandLine&)> seen;
};

std::string Yes(bool b) { return b ? "yes" : "no"; }

const std::vector<FlagCase>& Cases() {
  using L = const CommandLine&;
  // Partners are there because --capture and --capture-frames are refused without each other, and
  // an autoplay knob without --autoplay prints a warning where the test wants silence. The frame
  // list shows sorting and joining: "9,0,3-5,6" becomes 0-0,3-6,9-9, since 6 follows directly on
  // 5.
  static const std::vector<FlagCase> cases = {
      {{"--windowed"},
       "7",
       [](L l) { return Number(l.platform.startupAnswer); }},
      {{"--fullscreen"},
       "6",
       [](L l) { return Number(l.platform.startupAnswer); }},
      {{"--lang", "en"}, "en", [](L l) { return l.settings.language; }},
      {{"--music-volume", "3"},
       "3",
       [](L l) { return Number(l.settings.musicVolume); }},
      {{"--effects-volume", "0"},
       "0",
       [](L l) { return Number(l.settings.effectsVolume); }},
      {{"--mute"}, "yes", [](L l) { return Yes(l.settings.mute); }},
      {{"--speed", "75"}, "75", [](L l) { return Number(l.settings.speed); }},
      {{"--speak"}, "yes", [](L l) { return Yes(l.settings.speak); }},
      {{"--bar-marks"}, "yes", [](L l) { return Yes(l.settings.barMarks); }},
      {{"--settings", "s.ini"}, "s.ini", [](L l) { return l.settings.file; }},
      {{"--material", "m"}, "m", [](L l) { return l.materialDir; }},
      {{"--headless"}, "yes", [](L l) { return Yes(l.platform.headless); }},
      {{"--frames", "4294967295"},
       "4294967295",
       [](L l) { return Number(l.platform.frames); }},
      {{"--seed", "4294967295"},
       "4294967295",
       [](L l) {
         return l.platform.haveSeed ? Number(l.platform.seed) : "none";
       }},
      {{"--keys", "k.keys"}, "k.keys", [](L l) { return l.replay.keysFile; }},
      {{"--record", "r.keys"},
       "r.keys",
       [](L l) { return l.replay.recordFile; }},
      {{"--dump-state", "d.json"}, "d.json", [](L l) { return l.dumpFile; }},
      {{"--capture", "c", "--capture-frames", "1"},
       "c",
       [](L l) { return l.platform.captureDir; }},
      {{"--capture-frames", "9,0,3-5,6", "--capture", "c"},
       "0-0,3-6,9-9",
       [](L l) { return Ranges(l.platform.captureFrames); }},
      {{"--layout", "colemak"}, "colemak", [](L l) { return l.layout; }},
      {{"--layout-table"}, "yes", [](L l) { return Yes(l.layoutTable); }},
      {{"--autoplay"}, "yes", [](L l) { return Yes(l.autoplay); }},
      {{"--autoplay-pace", "600", "--autoplay"},
       "600",
       [](L l) { return Number(l.autoplaySettings.pressEvery); }},
      {{"--autoplay-loop", "--autoplay"},
       "yes",
       [](L l) { return Yes(l.autoplaySettings.startOver); }},
      {{"--autoplay-lose", "--autoplay"},
       "yes",
       [](L l) { return Yes(l.autoplaySettings.loseBoss); }},
      {{"--autoplay-miss", "2", "--autoplay"},
       "2",
       [](L l) { return Number(l.autoplaySettings.missEvery); }},
      {{"--classic"}, "yes", [](L l) { return Yes(l.classic); }},
      {{"--drill"}, "yes", [](L l) { return Yes(l.drill); }},
      {{"--drill-keys", "qW"}, "yes", [](L l) { return Yes(l.drill); }},
      {{"--history", "h.jsonl"},
       "h.jsonl",
       [](L l) { return l.haveHistory ? l.historyFile : "none"; }},
      {{"--stats"}, "yes", [](L l) { return Yes(l.stats); }},
      {{"--stats-csv", "s.csv"}, "s.csv", [](L l) { return l.statsCsvFile; }},
      {{"--export-history", "e.json"},
       "e.json",
       [](L l) { return l.exportFile; }},
      {{"--import-history", "i.json"},
       "i.json",
       [](L l) { return l.importFile; }},
      {{"--letters"}, "yes", [](L l) { return Yes(l.layoutTable); }},
      {{"--help"}, "yes", [](L l) { return Yes(l.help); }},
      {{"-h"}, "yes", [](L l) { return Yes(l.help); }},
      {{"--version"}, "yes", [](L l) { return Yes(l.version); }},
  };
  return cases;
}

// Finds the row by name or alias, so "-h" and "--help" give the same one. Rows without an alias
// hold null there, which must be ruled out before comparing. Returns null for a flag the table
// lacks.
const Flag* Row(const std::string& given) {
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    if (given == kFlags[i].name ||
        (kFlags[i].alias != nullptr && given == kFlags[i].alias)) {
      return &kFlags[i];
    }
  }
  return nullptr;
}

TEST_F(CommandLineTest, EveryFlagParsesAndDoesWhatItsRowSays) {
  std::set<std::string> covered;
  for (const FlagCase& c : Cases()) {
    SCOPED_TRACE(c.args[0]);
    const Flag* row = Row(c.args[0]);
    ASSERT_NE(row, nullptr) << "not in the table";
    // The row's name is kept, not the word given, so a sample using an alias counts for its row.
    covered.insert(row->name);
    const CommandLine before;
    CommandLine line;
    std::string said;
    ASSERT_TRUE(Parse(c.args, line, nullptr, &said)) << said;
    EXPECT_EQ(said, "");
    // If the default already read as expected, the next check would pass even for a flag that does
    // nothing.
    EXPECT_NE(c.seen(before), c.expected) << "the case shows nothing";
    EXPECT_EQ(c.seen(line), c.expected);
  }
  // The other direction: a row added to kFlags fails here until Cases() has a sample for it.
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    EXPECT_TRUE(covered.count(kFlags[i].name)) << kFlags[i].name << " untried";
  }
}

// Under node the game's files are the host's: every value that names a file
// or folder, and no other, comes to the game as the host's name for it.
TEST_F(CommandLineTest, FileNamesAndOnlyTheyAreMappedOntoTheHost) {
  for (const FlagCase& c : Cases()) {
    SCOPED_TRACE(c.args[0]);
    const Flag* row = Row(c.args[0]);
    ASSERT_NE(row, nullptr);
    // A flag without a value has a null argument, and a std::string must not be built from null.
    const std::string argument = row->argument ? row->argument : "";
    // The label shown in the help and the mapping must agree: a value called FILE or DIR is
    // mapped, one with any other label is not.
    EXPECT_EQ(row->namesFile, argument == "FILE" || argument == "DIR");
    CommandLine line;
    ASSERT_TRUE(Parse(c.args, line, OnHost));
    // With OnHost, "s.ini" after --settings arrives as "/host/s.ini", while "en" after --lang
    // stays "en".
    EXPECT_EQ(c.seen(line), row->namesFile ? OnHost(c.expected) : c.expected);
  }
  // An empty name is refused as empty, not as the host's root.
  CommandLine line;
  std::string said;
  // Were the name mapped before the check, "" would become "/host/" and no longer look empty.
  EXPECT_FALSE(Parse({"--keys", ""}, line, OnHost, &said));
  EXPECT_NE(said.find("--keys needs a file name, not \"\""), std::string::npos)
      << said;
}

TEST_F(CommandLineTest, HelpShowsEveryRowWithItsValue) {
  const std::string usage = Usage();
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    const Flag& flag = kFlags[i];
    std::string entry = std::string("\n  ") + flag.name;
    if (flag.argument != nullptr) entry += std::string(" ") + flag.argument;
    // Pads the entry to 26 characters with its leading newline, so the help text starts after 25
    // columns. A longer name and value would be cut here, so they have to fit that width.
    entry.resize(26, ' ');
    const std::string help = flag.help;
    // Compares the help only up to its first line break or brace, because text in braces is
    // replaced when the usage is written. Without either, find_first_of gives npos and the whole
    // help is compared.
    EXPECT_NE(usage.find(entry + help.substr(0, help.find_first_of("\n{"))),
              std::string::npos)
        << flag.name;
  }
  EXPECT_EQ(usage.find('{'), std::string::npos) << "a stand-in left";
  // One filled-in text checked in full: the layout names, joined by commas with "or" before the
  // last.
  EXPECT_NE(usage.find("them: us, fr, de, dvorak, colemak or uk (by\n"),
            std::string::npos);
}

// The refusals, word for word: scripts and players read them.
TEST_F(CommandLineTest, RefusalsSayWhatIsWrong) {
  const std::string help = "\nTry 'sorvelin --help'.\n";
  const std::string frames =
      " (frames are numbers from 0 to 4294967295, ranges FIRST-LAST)";
  // One character more than a message quotes: 60 are shown, then "...".
  const std::string x61(61, 'x');
  // Numbers sit just outside their range, such as 49 for 50 to 100 or 4294967296 for a top of
  // 4294967295. "--autoplay" after --record is taken for an option, yet "-1" after --seed is read
  // as a value and refused for its range. Clashes are worded the same whatever the order given,
  // and --drill-keys is reported as --drill because it turns the drill on.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus" + help},
      {{"--frames"}, "missing value after --frames" + help},
      {{"--record", "--autoplay"},
       "--record needs a value, not the option --autoplay" + help},
      {{"--frames", "4294967296"},
       "--frames needs a whole number from 0 to 4294967295, not 4294967296" +
           help},
      {{"--frames", x61},
       "--frames needs a whole number from 0 to 4294967295, not " +
           x61.substr(0, 60) + "..." + help},
      {{"--seed", "-1"},
       "--seed needs a number from 0 to 4294967295, not -1" + help},
      {{"--music-volume", "11"},
       "--music-volume needs a number from 0 to 10, not 11" + help},
      {{"--effects-volume", "x"},
       "--effects-volume needs a number from 0 to 10, not x" + help},
      {{"--speed", "49"},
       "--speed needs a number from 50 to 100, not 49" + help},
      {{"--autoplay-pace", "1"},
       "--autoplay-pace needs a number from 2 to 600, not 1" + help},
      {{"--autoplay-miss", "1001"},
       "--autoplay-miss needs a number from 2 to 1000, not 1001" + help},
      {{"--layout", "azerty"},
       "--layout needs one of us, fr, de, dvorak, colemak, uk, not azerty" +
           help},
      {{"--lang", ""}, "--lang needs ja, en or auto, not \"\"" + help},
      {{"--settings", ""}, "--settings needs a file, not \"\"" + help},
      {{"--material", ""}, "--material needs a folder name, not \"\"" + help},
      {{"--dump-state", ""}, "--dump-state needs a file name, not \"\"" + help},
      {{"--capture", ""}, "--capture needs a folder name, not \"\"" + help},
      {{"--history", ""}, "--history needs a file name" + help},
      {{"--stats-csv", ""}, "--stats-csv needs a file name" + help},
      {{"--import-history", ""}, "--import-history needs a file name" + help},
      {{"--drill-keys", ""}, "--drill-keys needs letters" + help},
      {{"--drill-keys", "QQ"},
       "--drill-keys: 'Q' is not a letter, or is named twice" + help},
      {{"--capture-frames", "0,,5"},
       "--capture-frames has an empty item (two commas in a row, or one at "
       "an end)" +
           frames + help},
      {{"--capture-frames", "5-x"},
       "--capture-frames: \"5-x\" is not a range" + frames + help},
      {{"--capture-frames", "9-3"},
       "--capture-frames: the range 9-3 ends before it starts" + frames + help},
      {{"--capture", "c"}, "--capture needs --capture-frames" + help},
      {{"--capture-frames", "1"}, "--capture-frames needs --capture" + help},
      {{"--fullscreen", "--windowed"},
       "--windowed and --fullscreen cannot be used together" + help},
      {{"--autoplay", "--keys", "k"},
       "--autoplay and --keys cannot be used together" + help},
      {{"--drill-keys", "Q", "--classic"},
       "--drill and --classic cannot be used together" + help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine line;
    std::string said;
    EXPECT_FALSE(Parse(c.args, line, nullptr, &said));
    EXPECT_EQ(said, "sorvelin: " + c.said);
  }
}

// A knob without --autoplay is no error: the parse succeeds and prints a single warning, which
// names --autoplay-lose though --autoplay-pace was given too.
TEST_F(CommandLineTest, AnAutoplayKnobAloneIsTakenWithAWord) {
  CommandLine line;
  std::string said;
  EXPECT_TRUE(
      Parse({"--autoplay-pace", "3", "--autoplay-lose"}, line, nullptr, &said));
  EXPECT_EQ(said,
            "sorvelin: --autoplay-lose does nothing without --autoplay\n");
  CommandLine twice;
  // Repeating a flag does not count as a clash and prints nothing, unlike --windowed together with
  // --fullscreen.
  EXPECT_TRUE(Parse({"--windowed", "--windowed"}, twice, nullptr, &said));
  EXPECT_EQ(said, "");
}

}  // namespace
