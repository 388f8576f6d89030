// SPDX-License-Identifier: GPL-3.0-or-later
// Every flag of the command line, in the order --help shows them.
#include <iterator>
#include <string>

#include "core/keyboard_layout.h"
#include "drill/drill.h"
#include "platform/platform.h"
#include "shell/harness_command_line.h"
#include "shell/harness_flag_values.h"

namespace {

// A file or folder name, which cannot be empty.
bool Named(const FlagCall& call, const char* what) {
  // The parser fills value for a row with an argument name, and the rows that call this have one,
  // so it is not null. An empty value arrives unmapped, since the parser keeps it away from
  // hostPath.
  if (*call.value != '\0') return true;
  return Fail(call.flag + " needs " + what + ", not \"\"");
}

// The typing history's own flags say so in fewer words.
bool NamedFile(const FlagCall& call) {
  if (*call.value != '\0') return true;
  return Fail(call.flag + " needs a file name");
}

// A number from least to most, into setting.
template <typename Setting>
bool NumberInto(const FlagCall& call, unsigned long long least,
                unsigned long long most, Setting& setting,
                const char* what = "a number") {
  unsigned long long number = 0;
  // ParseUnsigned holds the top and this line the bottom: for --speed, 101 fails in the first test
  // and 40 in the second. The setting is written only after both pass.
  if (!ParseUnsigned(call.value, most, number) || number < least) {
    return Fail(
        (call.flag + " needs " + what + " from " + std::to_string(least) +
         " to " + std::to_string(most) + ", not ")
            .c_str(),
        call.value);
  }
  setting = static_cast<Setting>(number);
  return true;
}

// Serves both rows and tells them apart by the flag's name. A startupAnswer of 0 counts as not
// answered yet, so repeating one flag passes and only the opposite one is refused.
bool StartupAnswer(FlagCall& call) {
  const int answer = call.flag == "--windowed" ? IDNO : IDYES;
  int& given = call.line.platform.startupAnswer;
  if (given != 0 && given != answer) {
    return Fail("--windowed and --fullscreen cannot be used together", "");
  }
  given = answer;
  return true;
}

bool Volume(FlagCall& call) {
  SettingsFlags& settings = call.line.settings;
  // The choice between the two fields must yield a field itself, not a copy, because NumberInto
  // writes through a reference; that holds only while both have the same type.
  return NumberInto(call, 0, 10,
                    call.flag == "--music-volume" ? settings.musicVolume
                                                  : settings.effectsVolume);
}

bool Layout(FlagCall& call) {
  KeyboardLayout known;
  // The lookup only tests the name: known is dropped, and the line keeps the name as text.
  if (!BuiltInKeyboardLayout(call.value, known)) {
    return Fail(
        ("--layout needs one of " + LayoutNames(", ") + ", not ").c_str(),
        call.value);
  }
  call.line.layout = call.value;
  return true;
}

// The keys go to the drill at once instead of waiting in the CommandLine. Setting line.drill makes
// --drill unnecessary and lets CheckTogether refuse the pair with --classic.
bool DrillKeys(FlagCall& call) {
  char bad = '\0';
  if (!DrillUseKeys(call.value, &bad)) {
    // bad stays '\0' when no single character is to blame, which picks the message.
    return Fail(bad == '\0' ? std::string("--drill-keys needs letters")
                            : std::string("--drill-keys: '") + bad +
                                  "' is not a letter, or is named twice");
  }
  call.line.drill = true;
  return true;
}

// Shared by export and import; a flag other than --export-history fills importFile, so another row
// using this handler would need its own case.
bool Transfer(FlagCall& call) {
  if (!NamedFile(call)) return false;
  (call.flag == "--export-history" ? call.line.exportFile
                                   : call.line.importFile) = call.value;
  return true;
}

}  // namespace

// Handlers run in command-line order, so for most rows a repeated flag's last value wins. Each is
// a plain function pointer, which a lambda converts to only while it captures nothing; what a
// handler needs must come through its FlagCall.
extern const Flag kFlags[] = {
    {"--windowed", nullptr, "start in a window without asking", false,
     StartupAnswer},
    {"--fullscreen", nullptr, "start full screen without asking", false,
     StartupAnswer},
    {"--lang", "LANG", "texts in ja (Japanese), en (English) or auto", false,
     [](FlagCall& c) {
       if (!Named(c, "ja, en or auto")) return false;
       c.line.settings.language = c.value;
       return true;
     }},
    {"--music-volume", "N", "music volume, 0 to 10", false, Volume},
    {"--effects-volume", "N", "sound effects volume, 0 to 10", false, Volume},
    {"--mute", nullptr, "start with all sound off", false,
     [](FlagCall& c) { return c.line.settings.mute = true; }},
    {"--speed", "N",
     "the game at N% of its pace, 50 to 100 (every\n"
     "frame the same game, slower)",
     false,
     [](FlagCall& c) { return NumberInto(c, 50, 100, c.line.settings.speed); }},
    {"--speak", nullptr, "say each new letter's name as it appears", false,
     [](FlagCall& c) { return c.line.settings.speak = true; }},
    {"--bar-marks", nullptr,
     "mark the bars' ends and write the life bars'\n"
     "points, for reading them without colour",
     false, [](FlagCall& c) { return c.line.settings.barMarks = true; }},
    {"--settings", "FILE", "read and keep the settings in FILE", true,
     [](FlagCall& c) {
       if (!Named(c, "a file")) return false;
       // The row's namesFile is true, so the parser has already put the value through hostPath
       // when there is one.
       c.line.settings.file = c.value;
       return true;
     }},
    {"--material", "DIR", "play with the Material folder DIR", true,
     [](FlagCall& c) {
       // An empty materialDir means the folder is searched for, so an empty value is refused
       // instead of passing for no flag at all.
       if (!Named(c, "a folder name")) return false;
       c.line.materialDir = c.value;
       return true;
     }},
    {"--headless", nullptr, "no window, no sound device, no frame pacing",
     false, [](FlagCall& c) { return c.line.platform.headless = true; }},
    {"--frames", "N", "end after N frames", false,
     [](FlagCall& c) {
       return NumberInto(c, 0, kLastFrame, c.line.platform.frames,
                         "a whole number");
     }},
    {"--seed", "N", "seed the random generator with N", false,
     [](FlagCall& c) {
       // haveSeed is set only after the number is read, which tells --seed 0 from no seed.
       return NumberInto(c, 0, UINT32_MAX, c.line.platform.seed) &&
              (c.line.platform.haveSeed = true);
     }},
    {"--keys", "FILE", "read the keyboard from a keys script", true,
     [](FlagCall& c) {
       // CheckTogether knows --keys by a non-empty keysFile; an empty name would slip past its
       // test against --autoplay.
       if (!Named(c, "a file name")) return false;
       c.line.replay.keysFile = c.value;
       return true;
     }},
    {"--record", "FILE", "write the keyboard's changes as a keys script", true,
     [](FlagCall& c) {
       if (!Named(c, "a file name")) return false;
       c.line.replay.recordFile = c.value;
       return true;
     }},
    {"--dump-state", "FILE", "write the game state as JSON when the game ends",
     true,
     [](FlagCall& c) {
       if (!Named(c, "a file name")) return false;
       c.line.dumpFile = c.value;
       return true;
     }},
    {"--capture", "DIR", "save frames as DIR/frame-NNNNNN.png ...", true,
     [](FlagCall& c) {
       if (!Named(c, "a folder name")) return false;
       c.line.platform.captureDir = c.value;
       return true;
     }},
    {"--capture-frames", "LIST", "... for these frames (e.g. 0,10,100-120)",
     false,
     [](FlagCall& c) {
       // The ranges are added to those already there and merged again, so --capture-frames 0-5
       // followed by 6-9 gives 0-9.
       if (!ParseFrameList(c.value, c.line.platform.captureFrames)) {
         return false;
       }
       return c.line.haveCaptureFrames = true;
     }},
    {"--layout", "NAME",
     "label the letters as keyboard layout NAME types\n"
     "them: {layouts} (by\n"
     "default the system's, or us without a window)",
     false, Layout},
    {"--layout-table", nullptr, "print the letters as INDEX LABEL KEY and exit",
     false, [](FlagCall& c) { return c.line.layoutTable = true; }},
    {"--autoplay", nullptr, "let the built-in player play the game", false,
     [](FlagCall& c) { return c.line.autoplay = true; }},
    {"--autoplay-pace", "N", "frames between its letter presses (default 6)",
     false,
     [](FlagCall& c) {
       // Each autoplay-only row notes its flag, as given, for CheckTogether's warning when
       // --autoplay is absent; the last one given is named.
       c.line.autoplayKnob = c.flag;
       // The least is 2 because a key must be read up before it can strike again; Pace() raises
       // anything lower to 2 as well.
       return NumberInto(c, 2, 600, c.line.autoplaySettings.pressEvery);
     }},
    {"--autoplay-loop", nullptr, "after the ending, play again instead of EXIT",
     false,
     [](FlagCall& c) {
       c.line.autoplayKnob = c.flag;
       return c.line.autoplaySettings.startOver = true;
     }},
    {"--autoplay-lose", nullptr, "let every boss win", false,
     [](FlagCall& c) {
       c.line.autoplayKnob = c.flag;
       return c.line.autoplaySettings.loseBoss = true;
     }},
    {"--autoplay-miss", "N", "every Nth letter press hits a wrong key", false,
     [](FlagCall& c) {
       c.line.autoplayKnob = c.flag;
       // 0 means no misses and is the default, so it cannot be typed; 1 would make every press a
       // miss. With 5, the 5th press has turn 5 / 5 % 3 = 1 and lands two letters after the
       // target, the 10th three after, the 15th one after.
       return NumberInto(c, 2, 1000, c.line.autoplaySettings.missEvery);
     }},
    {"--classic", nullptr,
     "the original screens: no results panel, no\n"
     "records screen",
     false, [](FlagCall& c) { return c.line.classic = true; }},
    {"--drill", nullptr, "drill: the letters go where you are weak", false,
     [](FlagCall& c) { return c.line.drill = true; }},
    {"--drill-keys", "LETTERS",
     "drill just these letters (as the layout labels\n"
     "them) instead of each stage's",
     false, DrillKeys},
    {"--history", "FILE",
     "keep the typing history in FILE (headless,\n"
     "--keys and --autoplay runs keep none without it)",
     true,
     [](FlagCall& c) {
       if (!NamedFile(c)) return false;
       c.line.historyFile = c.value;
       // Set after the name is accepted, so haveHistory comes with a non-empty historyFile.
       return c.line.haveHistory = true;
     }},
    {"--stats", nullptr, "print the typing history's figures and exit", false,
     [](FlagCall& c) { return c.line.stats = true; }},
    {"--stats-csv", "FILE", "write one row per attempt to FILE and exit", true,
     [](FlagCall& c) {
       if (!NamedFile(c)) return false;
       c.line.statsCsvFile = c.value;
       return true;
     }},
    {"--export-history", "FILE",
     "write every attempt to FILE as one JSON\n"
     "document and exit",
     true, Transfer},
    {"--import-history", "FILE",
     "add the attempts of FILE (such a document, a\n"
     "history file or a --stats-csv file) that the\n"
     "history lacks, and exit",
     true, Transfer},
    // The table's older name, which scripts still use.
    {"--letters", nullptr, "the same as --layout-table", false,
     [](FlagCall& c) { return c.line.layoutTable = true; }},
    {"--help", nullptr, "show this text", false,
     [](FlagCall& c) { return c.line.help = true; }, "-h"},
    {"--version", nullptr, "show the version", false,
     [](FlagCall& c) { return c.line.version = true; }},
};

// The header declares kFlags without a size, so std::size works only where the rows are; the count
// follows when a row is added.
extern const std::size_t kFlagCount = std::size(kFlags);
