// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/box_child.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "platform/files/stop_signals.h"

namespace {

// In the child: whatever ends it ends the whole group it leads, so the
// system's box (which SDL shows from a process of its own) goes too.
void EndGroup(int) { kill(0, SIGKILL); }

[[noreturn]] void RunChild(pid_t parent, int (*show)(void*), void* context) {
  setpgid(0, 0);
  struct sigaction end {};
  end.sa_handler = EndGroup;
  sigemptyset(&end.sa_mask);
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    sigaction(number, &end, nullptr);
  }
  // The game killed outright still ends the box: the kernel tells.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) EndGroup(0);
  // The texts are UTF-8; a locale of another code set (POSIX, when LANG is
  // unset) would draw the system's box without them.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
  }
  const int result = show(context);
  _exit(result & 0xFF);
}

}  // namespace

int ShowBoxInChild(int (*show)(void* context), void* context) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return kBoxNoChild;
  if (child == 0) RunChild(parent, show, context);
  // Both sides set the group, so a signal right after fork finds it.
  setpgid(child, child);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : kBoxStopped;
    }
    if (done < 0 && errno != EINTR) return kBoxStopped;
    if (StopSignal() != 0) {
      kill(-child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return kBoxStopped;
    }
    // A stop signal cuts the pause short.
    const timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}
