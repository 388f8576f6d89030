#include "title/title.h"

int Cursor = 1;
int RingFlag = 1;
int HoldUp;
int HoldDown;
bool TitleMusicStarted;

void UpdateTitleScene() {}
void DrawMenuItems(int) {}
void MoveMenuCursor() {}
