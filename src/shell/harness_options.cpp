// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_options.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "core/keyboard_layout.h"
#include "drill/drill.h"
#include "history/history.h"
#include "history/history_transfer.h"
#include "platform/files/file_output.h"
#include "platform/files/stop_signals.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "results/results.h"
#include "shell/harness_autoplay.h"
#include "shell/harness_command_line.h"
#include "shell/harness_material.h"
#include "shell/harness_output_checks.h"
#include "shell/harness_settings.h"
#include "shell/shell.h"

#ifdef __EMSCRIPTEN__
// Under node the host's files are mounted under a folder of the game's
// (web/node_files.js says which name a path has there); in a page there is
// no host, and names are taken as given.
EM_JS(int, HostPathLength, (const char* path), {
  if (!Module['sorvelinHostPath']) return -1;
  return lengthBytesUTF8(Module['sorvelinHostPath'](UTF8ToString(path)));
});
EM_JS(void, CopyHostPath, (const char* path, char* out, int size), {
  stringToUTF8(Module['sorvelinHostPath'](UTF8ToString(path)), out, size);
});
#endif

namespace {

#ifdef __EMSCRIPTEN__
std::string HostName(const std::string& path) {
  const int length = HostPathLength(path.c_str());
  if (length < 0) return path;
  std::string mapped(static_cast<std::size_t>(length) + 1, '\0');
  CopyHostPath(path.c_str(), mapped.data(), length + 1);
  mapped.resize(static_cast<std::size_t>(length));
  return mapped;
}
constexpr HostPathFunction HostPath = HostName;
#else
constexpr HostPathFunction HostPath = nullptr;
#endif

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

// --stats, --stats-csv, --export-history and --import-history: the typing
// history's reports instead of a game.
bool AsksForReports(const CommandLine& line) {
  return line.stats || !line.statsCsvFile.empty() || !line.exportFile.empty() ||
         !line.importFile.empty();
}

int RunReports(const CommandLine& line) {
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
  if (!line.statsCsvFile.empty() && !WriteHistoryCsv(path, line.statsCsvFile)) {
    return 1;
  }
  return 0;
}

// The Material folder named, or the first found; false, having said why,
// when there is none.
bool FindMaterial(CommandLine& line) {
  if (!line.materialDir.empty()) {
    if (!IsMaterialFolder(line.materialDir)) {
      std::fprintf(stderr, "sorvelin: --material: %s is not a folder\n",
                   line.materialDir.c_str());
      return false;
    }
    line.platform.materialDir = line.materialDir;
    return true;
  }
  const std::vector<std::string> places = MaterialPlacesOfThisProgram();
  const MaterialChoice choice = ChooseMaterial(places);
  if (choice.root.empty()) {
    std::fprintf(stderr, "sorvelin: %s\n",
                 MaterialNotFoundMessage(places).c_str());
    return false;
  }
  const std::string why = MaterialChoiceLine(choice);
  if (!why.empty()) std::fprintf(stderr, "sorvelin: %s\n", why.c_str());
  line.platform.assetRoot = choice.root;
  return true;
}

// The settings file's layout counts when the command line names none (a
// headless run has read no settings unless told to). Without a window
// there is no system layout to follow: the run is a US keyboard's unless
// named.
void ChooseLayout(CommandLine& line) {
  const std::string& kept = SettingsInForce().layout;
  if (line.layout.empty() && !kept.empty()) {
    KeyboardLayout known;
    if (BuiltInKeyboardLayout(kept.c_str(), known)) {
      line.layout = kept;
    } else {
      std::fprintf(stderr,
                   "sorvelin: settings: layout = %s is not one of %s; the "
                   "system's is used\n",
                   kept.c_str(), LayoutNames(", ").c_str());
    }
  }
  ChooseKeyboardLayout(line.layout.empty() ? nullptr : line.layout.c_str(),
                       !line.platform.headless);
}

// --layout-table: the letter table of the layout in force instead of a
// game.
int PrintLayoutTableOf(const CommandLine& line) {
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

}  // namespace

int RunFromCommandLine(int argc, char** argv) {
  CommandLine line;
  if (!ParseCommandLine(argc, argv, line, HostPath)) return 2;
  if (line.help) {
    WriteUsage(stdout);
    return 0;
  }
  if (line.version) {
    std::puts("sorvelin " SORVELIN_VERSION);
    std::puts(
        "Licence GPL-3.0-or-later: GNU GPL version 3 or later; no "
        "warranty.");
    return 0;
  }
  if (AsksForReports(line)) return RunReports(line);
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
  if (!FindMaterial(line)) return 1;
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
  ChooseLayout(line);
  if (line.layoutTable) return PrintLayoutTableOf(line);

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
