// SPDX-License-Identifier: GPL-3.0-or-later
// Which display SDL found: a real one or only a stand-in (dummy,
// offscreen), whether the user chose the driver, and what to say when none
// could be opened.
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
}  // namespace sorvelin_sdl
