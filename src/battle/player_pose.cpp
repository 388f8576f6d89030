#include "battle/battle.h"

void UpdatePose() {}
void DrawPlayerStatus() {}
void DrawPortrait() {}
