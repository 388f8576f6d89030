// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rules.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "shell/shell.h"

// Asks whether to go full screen or stay in a window before the library starts, then runs the game
// between start-up and shutdown; a failed start returns -1 without reaching either.
int GameMain() {
  SetWindowTitle(GameText(TEXT_WINDOW_TITLE));
  const int answer = MessageBoxA(nullptr, GameText(TEXT_ASK_FULLSCREEN),
                                 GameText(TEXT_ASK_FULLSCREEN_CAPTION),
                                 MB_YESNO | MB_ICONQUESTION);
  if (answer == IDNO) ChangeWindowMode(1);
  if (InitGameLibrary() == -1) return -1;
  SetScreenMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 60);
  SetDrawTarget(BACK_BUFFER);
  RunGame();
  EndGameLibrary();
  return 0;
}
