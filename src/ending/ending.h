// The captioned ending after the fourth stage.
#pragma once

void UpdateEndingScene();
