#include "battle/battle.h"

void UpdateMarchScene() {}
void DrawBackdrop() {}
void ReturnToTitle() {}
