#include "boss/boss.h"

void UpdateBossScene() {}
