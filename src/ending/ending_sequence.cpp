#include "ending/ending.h"

void UpdateEndingScene() {}
