#include "platform/platform.h"
#include "shell/shell.h"

int GameMain() {
  SetWindowTitle("SorvelinⅢ -ソールヴェリン斬-");
  const int answer = MessageBoxA(nullptr, "フルスクリーンモードで起動しますか？",
                                 "スクリーン設定", MB_YESNO | MB_ICONQUESTION);
  if (answer == IDNO) ChangeWindowMode(1);
  if (InitGameLibrary() == -1) return -1;
  SetScreenMode(640, 480, 16, 60);
  SetDrawTarget(BACK_BUFFER);
  RunGame();
  EndGameLibrary();
  return 0;
}
