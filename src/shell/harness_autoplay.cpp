#include "shell/harness_autoplay.h"

static AutoplaySettings settings;

void ConfigureAutoplay(const AutoplaySettings& newSettings) {
  settings = newSettings;
}

void AutoplayKeys(unsigned char* keys, std::uint32_t) {
  for (int i = 0; i < 256; ++i) keys[i] = 0;
}
