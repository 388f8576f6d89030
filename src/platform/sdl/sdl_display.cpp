// SPDX-License-Identifier: GPL-3.0-or-later
// Which display SDL found: a real one or only a stand-in (dummy,
// offscreen), whether the user chose the driver, what to say when none
// could be opened, and what of SDL's video start the game goes without.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_start.h"

namespace sorvelin_sdl {

// What the environment says about the display, for the message that none
// could be opened: a set DISPLAY that cannot be reached is another fault
// than none set at all.
std::string DisplayHint() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string hint;
  if (x11 && *x11) hint = std::string("DISPLAY=") + x11 + " cannot be reached";
  if (wayland && *wayland) {
    if (!hint.empty()) hint += ", ";
    hint += std::string("WAYLAND_DISPLAY=") + wayland + " cannot be reached";
  }
  return hint.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : hint;
}

bool SoftwareOnlyVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "offscreen") == 0);
}

// True when the user named the video driver, as the tests do with dummy.
bool VideoDriverChosen() {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return hint && *hint;
}

bool SessionBusKnown(const char* address, const char* runtimeDir) {
  if (address && *address) return true;
  // libdbus's own default, before it would autolaunch one.
  if (!runtimeDir || !*runtimeDir) return false;
  struct stat st {};
  const std::string socket = std::string(runtimeDir) + "/bus";
  return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Two things SDL's video start does for what this game never uses, left out
// by the environment SDL and its libraries read (set before any thread of
// ours runs: changing the environment is unsafe while another reads it):
// - Xlib's input method parses the locale's whole Compose file, half a
//   megabyte, a third of the display's start. The game takes keys, never
//   composed text; an empty table only stops dead keys being swallowed.
// - With no session bus running, libdbus forks a child to autolaunch one
//   for SDL's screensaver and input-method calls, which would talk to
//   nothing there; a game should leave no bus daemon behind it.
void LeaveOutUnusedVideoStart() {
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (!SessionBusKnown(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                       std::getenv("XDG_RUNTIME_DIR"))) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
}
}  // namespace sorvelin_sdl
