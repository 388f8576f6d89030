// SPDX-License-Identifier: GPL-3.0-or-later
// The captioned ending after the fourth stage.
#pragma once

#include "core/state_json.h"

// Frames shown of the ending so far; 0 in every other scene.
extern int EndingCounter;

void UpdateEndingScene();

void ResetEndingState();
void WriteEndingState(JsonWriter& json);
