// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the game at a time: the lock, the refused copy's box, and the
// copy that holds the lock brought to the front when another is refused.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/files/copy_lock.h"
#include "platform/sdl/box_child.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_start.h"

namespace sorvelin_sdl {
namespace {

// Set by a second copy's signal: it asks this one to come to the front.
volatile std::sig_atomic_t FrontWanted = 0;

void OnFrontWanted(int) { FrontWanted = 1; }

// The lock holder's process id, written after the lock is taken and the
// signal handler is in place, so a copy refused only ever signals a game
// that is ready for it.
void ClaimLockFile(int fd) {
  struct sigaction action {};
  action.sa_handler = OnFrontWanted;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
  char pid[32];
  const int n = std::snprintf(pid, sizeof pid, "%ld\n", long(getpid()));
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid, n, 0) == n) return;
}

void AskHolderToFront(long pid) {
  if (pid > 1 && pid != long(getpid())) kill(pid_t(pid), SIGUSR1);
}

struct AlreadyRunningBox {
  char body[512];
  char caption[256];
};

int ShowAlreadyRunningBox(void* context) {
  const AlreadyRunningBox& box = *static_cast<AlreadyRunningBox*>(context);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, box.caption, box.body,
                           nullptr);
  return 0;
}

void ShowAlreadyRunning() {
  const PlatformOptions& o = State().options;
  AlreadyRunningBox box{};
  const std::string& text = o.alreadyRunningText;
  const std::string& title = o.alreadyRunningCaption;
  if (!Cp932ToUtf8(text.data(), text.size(), box.body, sizeof box.body)) {
    std::snprintf(box.body, sizeof box.body, "The game is already running.");
  }
  if (!Cp932ToUtf8(title.data(), title.size(), box.caption,
                   sizeof box.caption)) {
    std::snprintf(box.caption, sizeof box.caption, "Sorvelin");
  }
  // Without a display there is no one to show it to; the terminal line
  // has been written already. The box is a child's, so that a stop signal
  // ends it and the refused copy with it.
  if (ShowBoxInChild(ShowAlreadyRunningBox, &box) == kBoxNoChild) {
    ShowAlreadyRunningBox(&box);
  }
}
}  // namespace

// The lock file is named after the window title, so two builds of the game
// under one title exclude each other, as their windows would. Taken once a
// run, before the start-up question: a copy that cannot run asks nothing.
bool TakeOneCopyLock() {
#ifdef __EMSCRIPTEN__
  // Every browser tab is a copy of its own, with nothing shared to guard.
  return true;
#endif
  Backend& b = State();
  if (b.lockFd >= 0) return true;
  std::string name;
  for (char c : b.titleUtf8) name += (c == '/' || c == '\0') ? '_' : c;
  std::string message;
  long holder = 0;
  switch (TakeCopyLock(name + ".lock", b.lockFd, message, &holder)) {
    case CopyLock::kTaken:
      ClaimLockFile(b.lockFd);
      return true;
    case CopyLock::kAnotherCopy:
      Log("%s", message.c_str());
      AskHolderToFront(holder);
      ShowAlreadyRunning();
      return false;
    case CopyLock::kNotAvailable:
      Log("%s", message.c_str());
      return true;
  }
  return true;
}

void BringToFrontIfAsked() {
  Backend& b = State();
  if (!FrontWanted) return;
  FrontWanted = 0;
  if (!b.window) return;
  SDL_RestoreWindow(b.window);
  SDL_RaiseWindow(b.window);
}
}  // namespace sorvelin_sdl
