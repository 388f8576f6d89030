// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the backend's start, each in a file of its own, that the
// start (sdl_library.cpp) and the start-up question put together.
#pragma once

#include <string>

namespace sorvelin_sdl {

// sdl_one_copy.cpp: false when another copy holds the lock; that copy has
// been asked to the front and the player told. Taken once a run.
bool TakeOneCopyLock();

// sdl_display.cpp.
std::string DisplayHint();
bool SoftwareOnlyVideo();
bool VideoDriverChosen();
// Whether libdbus would find a running session bus from these (the
// environment's DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR) rather than
// autolaunch one.
bool SessionBusKnown(const char* address, const char* runtimeDir);
// Before any thread of ours starts, in a window.
void LeaveOutUnusedVideoStart();

// sdl_gpu_presenter.cpp: a renderer for the window, or none.
void OpenGpuPresenter();

// sdl_window.cpp: false (with a line said) when it cannot be had.
bool OpenBackBuffer();
bool OpenWindow();

}  // namespace sorvelin_sdl
