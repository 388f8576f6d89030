// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "core/keyboard_layout.h"
#include "core/letters.h"
#include "drill/drill.h"
#include "history/history.h"
#include "history/history_transfer.h"
#include "platform/file_output.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"
#include "replay/replay.h"
#include "results/results.h"
#include "shell/harness_autoplay.h"
#include "shell/harness_material.h"
#include "shell/harness_settings.h"
#include "shell/shell.h"

namespace {

constexpr const char* kUsage =
    "Usage: sorvelin [options]\n"
    "\n"
    "Without options the game asks whether to run full screen and starts.\n"
    "It reads its pictures and sounds from the Material folder in\n"
    "  " SORVELIN_DATA_DIR
    ",\n"
    "else in games/sorvelin under a folder of $XDG_DATA_DIRS; started from\n"
    "a build tree, from the current folder's or its own folder's first. A\n"
    "Material folder holding none of the game's files is passed over.\n"
    "\n"
    "  --windowed             start in a window without asking\n"
    "  --fullscreen           start full screen without asking\n"
    "  --lang LANG            texts in ja (Japanese), en (English) or auto\n"
    "  --music-volume N       music volume, 0 to 10\n"
    "  --effects-volume N     sound effects volume, 0 to 10\n"
    "  --mute                 start with all sound off\n"
    "  --speed N              the game at N% of its pace, 50 to 100 (every\n"
    "                         frame the same game, slower)\n"
    "  --speak                say each new letter's name as it appears\n"
    "  --settings FILE        read and keep the settings in FILE\n"
    "  --material DIR         play with the Material folder DIR\n"
    "  --headless             no window, no sound device, no frame pacing\n"
    "  --frames N             end after N frames\n"
    "  --seed N               seed the random generator with N\n"
    "  --keys FILE            read the keyboard from a keys script\n"
    "  --record FILE          write the keyboard's changes as a keys script\n"
    "  --dump-state FILE      write the game state as JSON when the game ends\n"
    "  --capture DIR          save frames as DIR/frame-NNNNNN.png ...\n"
    "  --capture-frames LIST  ... for these frames (e.g. 0,10,100-120)\n"
    "  --layout NAME          label the letters as keyboard layout NAME types\n"
    "                         them: us, fr, de, dvorak, colemak or uk (by\n"
    "                         default the system's, or us without a window)\n"
    "  --layout-table         print the letters as INDEX LABEL KEY and exit\n"
    "  --autoplay             let the built-in player play the game\n"
    "  --autoplay-pace N      frames between its letter presses (default 6)\n"
    "  --autoplay-loop        after the ending, play again instead of EXIT\n"
    "  --autoplay-lose        let every boss win\n"
    "  --autoplay-miss N      every Nth letter press hits a wrong key\n"
    "  --classic              the original screens: no results panel, no\n"
    "                         records screen\n"
    "  --drill                drill: the letters go where you are weak\n"
    "  --drill-keys LETTERS   drill just these letters (as the layout labels\n"
    "                         them) instead of each stage's\n"
    "  --history FILE         keep the typing history in FILE (headless,\n"
    "                         --keys and --autoplay runs keep none without "
    "it)\n"
    "  --stats                print the typing history's figures and exit\n"
    "  --stats-csv FILE       write one row per attempt to FILE and exit\n"
    "  --export-history FILE  write every attempt to FILE as one JSON\n"
    "                         document and exit\n"
    "  --import-history FILE  add the attempts of FILE (such a document, a\n"
    "                         history file or a --stats-csv file) that the\n"
    "                         history lacks, and exit\n"
    "  --letters              list the letters in the order the stages take\n"
    "                         them, with their scan codes, and exit\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "In play: F5/F6 music down/up, F7/F8 effects down/up, F9 sound off/on,\n"
    "Alt+Enter full screen, F12 quit.\n"
    "\n"
    "Settings are kept in $XDG_CONFIG_HOME/sorvelin/settings.ini\n"
    "(~/.config/sorvelin/settings.ini); flags win over them, and a --headless\n"
    "run reads none unless --settings names a file.\n"
    "\n"
    "sorvelin is free software under the GNU GPL, version 3 or later, with no\n"
    "warranty: see " SORVELIN_DOC_DIR "/copyright.\n";

struct CommandLine {
  PlatformOptions platform;
  ReplayOptions replay;
  std::string dumpFile;
  std::string materialDir;  // empty: searched for
  bool autoplay = false;
  AutoplaySettings autoplaySettings;
  std::string layout;  // empty: the system's, or US when headless
  bool layoutTable = false;
  SettingsFlags settings;
  bool help = false;
  bool version = false;
  bool classic = false;
  bool drill = false;
  bool haveHistory = false;
  std::string historyFile;
  bool stats = false;
  std::string exportFile;
  std::string importFile;
  std::string statsCsvFile;
  bool letters = false;
};

bool ParseUnsigned(const char* text, unsigned long long max,
                   unsigned long long& value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && value <= max;
}

constexpr unsigned long long kLastFrame = UINT32_MAX;

bool Fail(const char* message, const char* detail) {
  // A value is echoed only as far as it helps: a long one is cut.
  const int shown = std::strlen(detail) > 60 ? 60 : -1;
  std::fprintf(stderr, "sorvelin: %s%.*s%s\nTry 'sorvelin --help'.\n", message,
               shown, detail, shown < 0 ? "" : "...");
  return false;
}

bool Fail(const std::string& message) { return Fail(message.c_str(), ""); }

// "0,10,100-120" into sorted ranges, overlapping and touching ones merged:
// a list costs memory by its items, not by the frames it names.
bool ParseFrameList(const char* text, std::vector<FrameRange>& ranges) {
  const std::string list = text;
  const std::string limits =
      " (frames are numbers from 0 to 4294967295, ranges FIRST-LAST)";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    unsigned long long from = 0;
    unsigned long long to = 0;
    if (item.empty()) {
      return Fail(
          "--capture-frames has an empty item (two commas in a row, "
          "or one at an end)" +
          limits);
    }
    if (dash == std::string::npos) {
      if (!ParseUnsigned(item.c_str(), kLastFrame, from)) {
        return Fail("--capture-frames: \"" + item + "\" is not a frame" +
                    limits);
      }
      to = from;
    } else if (!ParseUnsigned(item.substr(0, dash).c_str(), kLastFrame, from) ||
               !ParseUnsigned(item.substr(dash + 1).c_str(), kLastFrame, to)) {
      return Fail("--capture-frames: \"" + item + "\" is not a range" + limits);
    } else if (to < from) {
      return Fail("--capture-frames: the range " + item +
                  " ends before it starts" + limits);
    }
    ranges.push_back(
        {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)});
    start = comma + 1;
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const FrameRange& a, const FrameRange& b) {
              return a.first < b.first;
            });
  std::size_t kept = 0;
  for (const FrameRange& r : ranges) {
    if (kept > 0 &&
        std::uint64_t(r.first) <= std::uint64_t(ranges[kept - 1].last) + 1) {
      ranges[kept - 1].last = std::max(ranges[kept - 1].last, r.last);
    } else {
      ranges[kept++] = r;
    }
  }
  ranges.resize(kept);
  return true;
}

bool Parse(int argc, char** argv, CommandLine& line) {
  bool haveCaptureFrames = false;
  const char* autoplayKnob = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // A flag's value never starts with "--": "--record --autoplay" is a
    // forgotten file name, not a file named --autoplay (./--x names one).
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return Fail("missing value after ", argv[i]);
      if (std::strncmp(argv[i + 1], "--", 2) == 0) {
        return Fail(flag + " needs a value, not the option " + argv[i + 1]);
      }
      out = argv[++i];
      return true;
    };
    // A file or folder name, which cannot be empty.
    auto name = [&](const char*& out, const char* what) {
      if (!value(out)) return false;
      if (*out == '\0') return Fail(flag + " needs " + what + ", not \"\"");
      return true;
    };
    const char* text = nullptr;
    unsigned long long number = 0;
    if (flag == "--help" || flag == "-h") {
      line.help = true;
    } else if (flag == "--version") {
      line.version = true;
    } else if (flag == "--letters") {
      line.letters = true;
    } else if (flag == "--windowed" || flag == "--fullscreen") {
      const int answer = flag == "--windowed" ? IDNO : IDYES;
      if (line.platform.startupAnswer != 0 &&
          line.platform.startupAnswer != answer) {
        return Fail("--windowed and --fullscreen cannot be used together", "");
      }
      line.platform.startupAnswer = answer;
    } else if (flag == "--lang") {
      if (!name(text, "ja, en or auto")) return false;
      line.settings.language = text;
    } else if (flag == "--music-volume" || flag == "--effects-volume") {
      if (!value(text)) return false;
      if (!ParseUnsigned(text, 10, number)) {
        return Fail((flag + " needs a number from 0 to 10, not ").c_str(),
                    text);
      }
      (flag == "--music-volume" ? line.settings.musicVolume
                                : line.settings.effectsVolume) =
          static_cast<int>(number);
    } else if (flag == "--speak") {
      line.settings.speak = true;
    } else if (flag == "--mute") {
      line.settings.mute = true;
    } else if (flag == "--speed") {
      if (!value(text)) return false;
      if (!ParseUnsigned(text, 100, number) || number < 50) {
        return Fail("--speed needs a number from 50 to 100, not ", text);
      }
      line.settings.speed = static_cast<int>(number);
    } else if (flag == "--settings") {
      if (!name(text, "a file")) return false;
      line.settings.file = text;
    } else if (flag == "--material") {
      if (!name(text, "a folder name")) return false;
      line.materialDir = text;
    } else if (flag == "--headless") {
      line.platform.headless = true;
    } else if (flag == "--frames") {
      if (!value(text)) return false;
      // The frame counter is 32 bits: a larger count would never end.
      if (!ParseUnsigned(text, kLastFrame, number)) {
        return Fail("--frames needs a whole number from 0 to 4294967295, not ",
                    text);
      }
      line.platform.frames = static_cast<std::int64_t>(number);
    } else if (flag == "--seed") {
      if (!value(text)) return false;
      if (!ParseUnsigned(text, UINT32_MAX, number)) {
        return Fail("--seed needs a number from 0 to 4294967295, not ", text);
      }
      line.platform.haveSeed = true;
      line.platform.seed = static_cast<std::uint32_t>(number);
    } else if (flag == "--keys") {
      if (!name(text, "a file name")) return false;
      line.replay.keysFile = text;
    } else if (flag == "--record") {
      if (!name(text, "a file name")) return false;
      line.replay.recordFile = text;
    } else if (flag == "--dump-state") {
      if (!name(text, "a file name")) return false;
      line.dumpFile = text;
    } else if (flag == "--capture") {
      if (!name(text, "a folder name")) return false;
      line.platform.captureDir = text;
    } else if (flag == "--capture-frames") {
      if (!value(text)) return false;
      if (!ParseFrameList(text, line.platform.captureFrames)) return false;
      haveCaptureFrames = true;
    } else if (flag == "--layout") {
      if (!value(text)) return false;
      KeyboardLayout known;
      if (!BuiltInKeyboardLayout(text, known)) {
        return Fail(
            "--layout needs one of us, fr, de, dvorak, colemak, uk, not ",
            text);
      }
      line.layout = text;
    } else if (flag == "--layout-table") {
      line.layoutTable = true;
    } else if (flag == "--autoplay") {
      line.autoplay = true;
    } else if (flag == "--autoplay-pace") {
      if (!value(text)) return false;
      if (!ParseUnsigned(text, 600, number) || number < 2) {
        return Fail("--autoplay-pace needs a number from 2 to 600, not ", text);
      }
      line.autoplaySettings.pressEvery = static_cast<int>(number);
      autoplayKnob = "--autoplay-pace";
    } else if (flag == "--autoplay-loop") {
      line.autoplaySettings.startOver = true;
      autoplayKnob = "--autoplay-loop";
    } else if (flag == "--autoplay-lose") {
      line.autoplaySettings.loseBoss = true;
      autoplayKnob = "--autoplay-lose";
    } else if (flag == "--autoplay-miss") {
      if (!value(text)) return false;
      if (!ParseUnsigned(text, 1000, number) || number < 2) {
        return Fail("--autoplay-miss needs a number from 2 to 1000, not ",
                    text);
      }
      line.autoplaySettings.missEvery = static_cast<int>(number);
      autoplayKnob = "--autoplay-miss";
    } else if (flag == "--classic") {
      line.classic = true;
    } else if (flag == "--drill") {
      line.drill = true;
    } else if (flag == "--drill-keys") {
      if (!value(text)) return false;
      char bad = '\0';
      if (!DrillUseKeys(text, &bad)) {
        return Fail(bad == '\0' ? std::string("--drill-keys needs letters")
                                : std::string("--drill-keys: '") + bad +
                                      "' is not a letter, or is named twice");
      }
      line.drill = true;
    } else if (flag == "--history") {
      if (!value(text)) return false;
      if (*text == '\0') return Fail("--history needs a file name", "");
      line.haveHistory = true;
      line.historyFile = text;
    } else if (flag == "--stats") {
      line.stats = true;
    } else if (flag == "--stats-csv") {
      if (!value(text)) return false;
      if (*text == '\0') return Fail("--stats-csv needs a file name", "");
      line.statsCsvFile = text;
    } else if (flag == "--export-history" || flag == "--import-history") {
      if (!value(text)) return false;
      if (*text == '\0') return Fail(flag + " needs a file name");
      (flag == "--export-history" ? line.exportFile : line.importFile) = text;
    } else {
      return Fail("unknown option ", argv[i]);
    }
  }
  if (!line.platform.captureDir.empty() && !haveCaptureFrames) {
    return Fail("--capture needs --capture-frames", "");
  }
  if (line.platform.captureDir.empty() && haveCaptureFrames) {
    return Fail("--capture-frames needs --capture", "");
  }
  if (line.autoplay && !line.replay.keysFile.empty()) {
    return Fail("--autoplay and --keys cannot be used together", "");
  }
  if (line.drill && line.classic) {
    return Fail("--drill and --classic cannot be used together", "");
  }
  if (autoplayKnob != nullptr && !line.autoplay) {
    std::fprintf(stderr, "sorvelin: %s does nothing without --autoplay\n",
                 autoplayKnob);
  }
  return true;
}

// Outputs that cannot be written are found before the first frame rather
// than after a long run.
// An output written over a typing history would replace every attempt in
// it (two arguments swapped are enough): the history in force, the default
// one, or any file that holds one, refused before anything is written.
bool RefuseHistoryAsOutput(const std::string& history,
                           const CommandLine& line) {
  const struct {
    const std::string& path;
    const char* what;
  } outputs[] = {
      {line.dumpFile, "the state dump"},
      {line.replay.recordFile, "the record"},
      {line.statsCsvFile, "the CSV"},
      {line.exportFile, "the exported history"},
      {line.settings.file, "the settings"},
  };
  const std::string standard = DefaultHistoryPath();
  for (const auto& o : outputs) {
    if (o.path.empty()) continue;
    const bool same = SameFile(o.path, history) || SameFile(o.path, standard);
    if (!same && !HoldsHistory(o.path)) continue;
    std::fprintf(stderr, "sorvelin: cannot write %s to %s: it %s\n", o.what,
                 o.path.c_str(),
                 same ? "is the typing history" : "holds a typing history");
    return false;
  }
  return true;
}

bool CheckOutputs(const CommandLine& line) {
  struct Output {
    const std::string& path;
    const char* what;
    bool folder;
  } outputs[] = {
      {line.dumpFile, "the state dump", false},
      {line.replay.recordFile, "the record", false},
      {line.platform.captureDir, "captures", true},
  };
  for (const Output& o : outputs) {
    if (o.path.empty()) continue;
    std::string error;
    const bool ok = o.folder ? CheckOutputFolder(o.path, error)
                             : CheckOutputPath(o.path, error);
    if (!ok) {
      std::fprintf(stderr, "sorvelin: cannot write %s %s %s: %s\n", o.what,
                   o.folder ? "into" : "to", o.path.c_str(), error.c_str());
      return false;
    }
  }
  return true;
}

bool WriteDump(const std::string& path) {
  std::string error;
  if (WriteStateDump(path.c_str(), &error)) return true;
  std::fprintf(stderr, "sorvelin: cannot write the state dump to %s: %s\n",
               path.c_str(), error.c_str());
  NoteWriteFailure();
  return false;
}

// What follows the game: the end of the replay, the state dump and the
// autoplay's figures. A record or dump that cannot be written costs one line
// and the exit status, never the other outputs.
int FinishRun(const CommandLine& line, int result, double seconds) {
  std::string error;
  FinishHistory();
  if (result == -1) {
    AbandonReplay();
  } else if (!FinishReplay(error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    NoteWriteFailure();
  }
  if (!line.dumpFile.empty()) WriteDump(line.dumpFile);
  if (HelpShown()) KeepSettingsFileAnyway();
  if (!KeepChangedSettings()) NoteWriteFailure();
  if (line.autoplay) {
    std::printf("frames: %u, seconds: %.3f, frames per second: %.1f\n",
                FrameCount, seconds, seconds > 0 ? FrameCount / seconds : 0.0);
  }
  if (std::fflush(stdout) != 0) NoteWriteFailure();
  if (StopSignal() != 0) return 128 + StopSignal();
  if (AnyWriteFailed()) return 1;
  return result == -1 ? 255 : 0;
}

#ifdef __EMSCRIPTEN__
// In a page the game outlives RunFromCommandLine, so its command line and
// start time are kept for the end of the run. The game is not torn down
// after it: that would blank the canvas, and the page shows its closing
// screen over the last frame instead.
CommandLine gBrowserLine;
std::chrono::steady_clock::time_point gBrowserStart;

void AfterBrowserGame() {
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - gBrowserStart;
  const int code = FinishRun(gBrowserLine, 0, elapsed.count());
  std::fflush(stdout);
  EM_ASM(if (Module.sorvelinEnded) Module.sorvelinEnded($0);, code);
}
#endif

}  // namespace

int RunFromCommandLine(int argc, char** argv) {
  CommandLine line;
  if (!Parse(argc, argv, line)) return 2;
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::puts("sorvelin " SORVELIN_VERSION);
    std::puts(
        "Licence GPL-3.0-or-later: GNU GPL version 3 or later; no "
        "warranty.");
    return 0;
  }
  if (line.stats || !line.statsCsvFile.empty() || !line.exportFile.empty() ||
      !line.importFile.empty()) {
    const std::string path =
        line.haveHistory ? line.historyFile : DefaultHistoryPath();
    if (!RefuseHistoryAsOutput(path, line)) return 1;
    // Merged first, so the other reports show the attempts brought in.
    if (!line.importFile.empty() &&
        !ImportHistory(path, line.importFile, stdout)) {
      return 1;
    }
    if (!line.exportFile.empty() &&
        !ExportHistory(path, line.exportFile, line.layout.c_str(),
                       SORVELIN_VERSION)) {
      return 1;
    }
    if (line.stats && !PrintHistoryStats(path, stdout)) return 1;
    if (!line.statsCsvFile.empty() &&
        !WriteHistoryCsv(path, line.statsCsvFile)) {
      return 1;
    }
    return 0;
  }
  if (line.letters) {
    for (const Letter& letter : Letters) {
      std::printf("%s 0x%02X\n", letter.Text, letter.Code);
    }
    return 0;
  }
  if (!ApplySettings(line.settings, line.platform)) return 2;
  CatchStopSignals();
  if (!CheckOutputs(line)) return 1;
  // Runs that replay or test the game read and write no history of the
  // player's unless told where.
  const bool scripted =
      line.platform.headless || line.autoplay || !line.replay.keysFile.empty();
  const std::string history = line.haveHistory ? line.historyFile
                              : scripted       ? std::string()
                                               : DefaultHistoryPath();
  if (!RefuseHistoryAsOutput(history, line)) return 1;
  if (!line.materialDir.empty()) {
    if (!IsMaterialFolder(line.materialDir)) {
      std::fprintf(stderr, "sorvelin: --material: %s is not a folder\n",
                   line.materialDir.c_str());
      return 1;
    }
    line.platform.materialDir = line.materialDir;
  } else {
    const std::vector<std::string> places = MaterialPlacesOfThisProgram();
    const MaterialChoice choice = ChooseMaterial(places);
    if (choice.root.empty()) {
      std::fprintf(stderr, "sorvelin: %s\n",
                   MaterialNotFoundMessage(places).c_str());
      return 1;
    }
    const std::string why = MaterialChoiceLine(choice);
    if (!why.empty()) std::fprintf(stderr, "sorvelin: %s\n", why.c_str());
    line.platform.assetRoot = choice.root;
  }
  ClassicScreens = line.classic ? 1 : 0;
  // The drill can be turned on at the title, unless the screens are the
  // original's: then it learns from the history as it is read.
  DrillOn = line.drill || (!line.classic && SettingsInForce().drill) ? 1 : 0;
  DrillLearnsHistory = DrillOn != 0 || !line.classic ? 1 : 0;
  if (!history.empty()) UseHistoryFile(history);
  // Pauses and the help screen are the player's, in a window: a headless
  // run never stands still, --classic keeps the original frames.
  HoldsAllowed = !line.classic && !line.platform.headless;
  line.platform.gameShowsPause = HoldsAllowed;
  HelpAtStart = HoldsAllowed && !scripted && FirstStart();
  if (line.autoplay) {
    ConfigureAutoplay(line.autoplaySettings);
    line.replay.keySource = AutoplayKeys;
  }
  std::string error;
  if (!StartReplay(line.replay, error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return 255;
  }
  ApplyReplaySeed(line.platform);
  ConfigurePlatform(line.platform);
  // The settings file's layout counts when the command line names none (a
  // headless run has read no settings unless told to). Without a window
  // there is no system layout to follow: the run is a US keyboard's unless
  // named.
  const std::string& kept = SettingsInForce().layout;
  if (line.layout.empty() && !kept.empty()) {
    KeyboardLayout known;
    if (BuiltInKeyboardLayout(kept.c_str(), known)) {
      line.layout = kept;
    } else {
      std::fprintf(stderr,
                   "sorvelin: settings: layout = %s is not one of us, fr, de, "
                   "dvorak, colemak, uk; the system's is used\n",
                   kept.c_str());
    }
  }
  ChooseKeyboardLayout(line.layout.empty() ? nullptr : line.layout.c_str(),
                       !line.platform.headless);
  if (line.layoutTable) {
    if (line.layout.empty() && !line.platform.headless) {
      // The system's layout can only be read with the library up.
      ChangeWindowMode(1);
      if (InitGameLibrary() == -1) return 255;
      ApplyKeyboardLayout();
      EndGameLibrary();
    } else {
      ApplyKeyboardLayout();
    }
    PrintLayoutTable(stdout);
    AbandonReplay();
    return 0;
  }

  const auto started = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
  if (!line.platform.headless) {
    gBrowserLine = line;
    gBrowserStart = started;
    DriveFramesFromBrowser(&AfterBrowserGame);
  }
#endif
  const int result = GameMain();
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - started;
  return FinishRun(line, result, elapsed.count());
}
