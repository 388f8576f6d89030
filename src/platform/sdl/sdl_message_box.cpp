// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up question: answered by the command line, else asked by a
// child process of its own, so that a stop signal ends it, in the system's
// box or, on a large screen, in a window of the game's own.
#include <csignal>
#include <cstring>
#include <string>

#include "platform/files/stop_signals.h"
#include "platform/platform.h"
#include "platform/sdl/box_child.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_start.h"

using namespace sorvelin_sdl;

namespace {

// While the start-up question waits nothing has been written, and the
// system's box waits for its own child without looking at the stop note:
// an interrupt then ends the program at once, as it always has. The
// game's own catching of them is put back once it is answered.
class StopSignalsEndTheProgram {
 public:
  StopSignalsEndTheProgram() {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], &fallback, &saved_[i]);
    }
  }
  ~StopSignalsEndTheProgram() {
    for (int i = 0; i < kCount; ++i)
      sigaction(kSignals[i], &saved_[i], nullptr);
  }
  StopSignalsEndTheProgram(const StopSignalsEndTheProgram&) = delete;
  StopSignalsEndTheProgram& operator=(const StopSignalsEndTheProgram&) = delete;

 private:
  static constexpr int kCount = 4;
  static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  struct sigaction saved_[kCount] {};
};

struct Question {
  const char* body;
  const char* title;
  const char* yes;
  const char* no;
  const SDL_MessageBoxButtonData* buttons;
};

// The question, with SDL up only for the asking when it was not up already,
// and without its signal handlers.
int AskQuestion(void* context) {
  const Question& q = *static_cast<Question*>(context);
  Backend& b = State();
  if (!b.sdlUp) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int asked = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_Rect desktop{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.h >= 1440 &&
          !SoftwareOnlyVideo()) {
        asked = AskInOwnWindow(q.body, q.title, q.yes, q.no,
                               WindowScaleFor(desktop.w, desktop.h));
      }
    }
    SDL_Quit();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (asked != 0) return asked;
  }
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.title = q.title;
  data.message = q.body;
  data.numbuttons = 2;
  data.buttons = q.buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  return (pressed == IDYES || pressed == IDNO) ? pressed : 0;
}
}  // namespace

int MessageBoxA(void*, const char* text, const char* caption, unsigned) {
  Backend& b = State();
  if (b.options.startupAnswer == IDYES || b.options.startupAnswer == IDNO) {
    return b.options.startupAnswer;
  }
  if (b.options.headless) return 0;
#ifdef __EMSCRIPTEN__
  // The page asks the question with its own buttons before the game starts.
  return 0;
#endif
  if (!TakeOneCopyLock()) {
    b.refused = true;  // InitGameLibrary then refuses without a second word
    return IDNO;
  }
  if (StopSignal() != 0) return 0;
  char body[1024] = "";
  char title[256] = "";
  if (text) Cp932ToUtf8(text, std::strlen(text), body, sizeof body);
  if (caption) Cp932ToUtf8(caption, std::strlen(caption), title, sizeof title);
  char yes[64] = "はい";
  char no[64] = "いいえ";
  const std::string& yesLabel = b.options.yesLabel;
  const std::string& noLabel = b.options.noLabel;
  if (!yesLabel.empty()) {
    Cp932ToUtf8(yesLabel.data(), yesLabel.size(), yes, sizeof yes);
  }
  if (!noLabel.empty()) {
    Cp932ToUtf8(noLabel.data(), noLabel.size(), no, sizeof no);
  }
  // The system's box shows no sign of which key answers: its buttons say.
  const std::string yesWithKey = std::string(yes) + " (Enter)";
  const std::string noWithKey = std::string(no) + " (Esc)";
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, yesWithKey.c_str()},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, noWithKey.c_str()},
  };
  // The system's box draws in a small fixed font: on a large screen the
  // question is asked in a window of the game's own, scaled like its window.
  // Asked by a child process while SDL is not up: a stop signal then ends
  // the question, its box and the run at once (128 + the signal's number),
  // and a game killed outright takes its box with it.
  Question question{body, title, yes, no, buttons};
  if (!b.sdlUp) {
    const int answer = ShowBoxInChild(AskQuestion, &question);
    if (StopSignal() != 0) {
      b.refused = true;  // InitGameLibrary then ends the run
      return 0;
    }
    if (answer != kBoxNoChild) {
      return (answer == IDYES || answer == IDNO) ? answer : 0;
    }
  }
  const StopSignalsEndTheProgram asking;
  return AskQuestion(&question);
}
