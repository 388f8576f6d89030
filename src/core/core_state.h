// SPDX-License-Identifier: GPL-3.0-or-later
// Start-of-program values and the dump of everything the core layer holds.
#pragma once

#include "core/state_json.h"

// Keys, scene, the title-tune flag, palette and frame count as at start.
void ResetCoreState();

// The dump's fields are not grouped by folder, so each folder writes its
// runs of them where they fall: FrameCount and Scene first...
void WriteFrameAndScene(JsonWriter& json);
// ... and TitleMusicStarted after the title's own fields.
void WriteTitleMusicFlag(JsonWriter& json);
