#include "shell/harness_options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/keyboard_layout.h"
#include "core/letters.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/harness_material.h"
#include "shell/shell.h"

namespace {

constexpr const char* kUsage =
    "Usage: sorvelin [options]\n"
    "\n"
    "Without options the game asks whether to run full screen and starts.\n"
    "It reads its pictures and sounds from the first Material folder it "
    "finds:\n"
    "in the current folder, beside the program, in " SORVELIN_DATA_DIR
    ",\n"
    "then in games/sorvelin under each folder of $XDG_DATA_DIRS.\n"
    "\n"
    "  --windowed             start in a window without asking\n"
    "  --fullscreen           start full screen without asking\n"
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
    "  --letters              list the letters in the order the stages take\n"
    "                         them, with their scan codes, and exit\n"
    "  --help                 show this text\n"
    "  --version              show the version\n";

struct CommandLine {
  PlatformOptions platform;
  ReplayOptions replay;
  std::string dumpFile;
  bool autoplay = false;
  AutoplaySettings autoplaySettings;
  std::string layout;  // empty: the system's, or US when headless
  bool layoutTable = false;
  bool help = false;
  bool version = false;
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

// "0,10,100-120" into a sorted list without repeats.
bool ParseFrameList(const char* text, std::vector<std::uint32_t>& frames) {
  std::vector<bool> marks;
  std::string list = text;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    unsigned long long from = 0;
    unsigned long long to = 0;
    constexpr unsigned long long kMaxFrame = 100000000ULL;
    if (dash == std::string::npos) {
      if (!ParseUnsigned(item.c_str(), kMaxFrame, from)) return false;
      to = from;
    } else if (!ParseUnsigned(item.substr(0, dash).c_str(), kMaxFrame, from) ||
               !ParseUnsigned(item.substr(dash + 1).c_str(), kMaxFrame, to) ||
               to < from) {
      return false;
    }
    if (to - from > 1000000ULL) return false;
    for (unsigned long long f = from; f <= to; ++f) {
      frames.push_back(static_cast<std::uint32_t>(f));
    }
    start = comma + 1;
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return true;
}

bool Fail(const char* message, const char* detail) {
  std::fprintf(stderr, "sorvelin: %s%s\nTry 'sorvelin --help'.\n", message,
               detail);
  return false;
}

bool Parse(int argc, char** argv, CommandLine& line) {
  bool haveCaptureFrames = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return Fail("missing value after ", argv[i]);
      out = argv[++i];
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
    } else if (flag == "--windowed") {
      line.platform.startupAnswer = IDNO;
    } else if (flag == "--fullscreen") {
      line.platform.startupAnswer = IDYES;
    } else if (flag == "--headless") {
      line.platform.headless = true;
    } else if (flag == "--frames") {
      if (!value(text)) return false;
      if (!ParseUnsigned(text, LLONG_MAX, number)) {
        return Fail("--frames needs a whole number, not ", text);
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
      if (!value(text)) return false;
      line.replay.keysFile = text;
    } else if (flag == "--record") {
      if (!value(text)) return false;
      line.replay.recordFile = text;
    } else if (flag == "--dump-state") {
      if (!value(text)) return false;
      line.dumpFile = text;
    } else if (flag == "--capture") {
      if (!value(text)) return false;
      line.platform.captureDir = text;
    } else if (flag == "--capture-frames") {
      if (!value(text)) return false;
      if (!ParseFrameList(text, line.platform.captureFrames)) {
        return Fail("--capture-frames needs a list such as 0,10,100-120, not ",
                    text);
      }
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
    } else if (flag == "--autoplay-loop") {
      line.autoplaySettings.startOver = true;
    } else if (flag == "--autoplay-lose") {
      line.autoplaySettings.loseBoss = true;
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
  return true;
}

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
    return 0;
  }
  if (line.letters) {
    for (const Letter& letter : Letters) {
      std::printf("%s 0x%02X\n", letter.Text, letter.Code);
    }
    return 0;
  }
  const std::vector<std::string> places = MaterialPlacesOfThisProgram();
  line.platform.assetRoot = FindMaterialRoot(places);
  if (line.platform.assetRoot.empty()) {
    std::fprintf(stderr, "sorvelin: %s\n",
                 MaterialNotFoundMessage(places).c_str());
    return 1;
  }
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
  // A layout named in a settings file would be passed here the same way when
  // the command line names none. Without a window there is no system layout
  // to follow: the run is a US keyboard's unless named.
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
  const int result = GameMain();
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - started;

  if (result == -1) {
    AbandonReplay();
  } else if (!FinishReplay(error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return 1;
  }

  if (!line.dumpFile.empty() && !WriteStateDump(line.dumpFile.c_str())) {
    std::fprintf(stderr, "sorvelin: cannot write the state dump to %s: %s\n",
                 line.dumpFile.c_str(), std::strerror(errno));
    return 1;
  }
  if (line.autoplay) {
    const double seconds = elapsed.count();
    std::printf("frames: %u, seconds: %.3f, frames per second: %.1f\n",
                FrameCount, seconds, seconds > 0 ? FrameCount / seconds : 0.0);
  }
  return result == -1 ? 255 : 0;
}
