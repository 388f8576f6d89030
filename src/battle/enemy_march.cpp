#include "battle/battle.h"

void MarchEnemies() {}
