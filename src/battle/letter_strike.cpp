#include "battle/battle.h"

void StrikeLetter() {}
