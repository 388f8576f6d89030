// SPDX-License-Identifier: GPL-3.0-or-later
// The drill at start-up: on or off, its own keys, and what it knows of the
// player from the typing history.
#pragma once

#include <string>

// Turns the drill on or off for the run and, when a history is kept, folds
// its attempts into what the drill knows of the layout each was typed on.
// An unreadable history costs a line on stderr: the drill then starts from
// nothing.
void StartDrill(bool on, const std::string& historyPath);
