#include "assets/assets.h"
#include "battle/battle.h"
#include "ending/ending.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

struct Caption {
  const char* Text;
  int Bytes;
  int Y;
};

#define CAPTION(text, y) \
  { text, static_cast<int>(sizeof(text)) - 1, y }

const Caption kFallen = CAPTION("コルバンは死んだ…", 190);
const Caption kNoLongerPopular =
    CAPTION("「もう、人気者になれなくても良いんだね…」", 215);
const Caption kHeavenGames =
    CAPTION("「うん、これからは天国で作りたいゲームを作るんだ」", 240);
const Caption kSunrise = CAPTION("朝日が昇る…", 190);
const Caption kEnd = CAPTION("SorvelinⅢ END", 230);

#undef CAPTION

constexpr int kFirstCaptionFrame = 300;
constexpr int kSecondCaptionFrame = 500;
constexpr int kThirdCaptionFrame = 700;
constexpr int kSunriseFrame = 900;
constexpr int kEndFrame = 1100;

void DrawCaption(const Caption& caption) {
  const int x = (640 - MeasureText(caption.Text, caption.Bytes, 0)) >> 1;
  DrawText(x, caption.Y, caption.Text, White, NearBlack);
}

}  // namespace

void UpdateEndingScene() {
  DrawImage(0, 0, EndingImage, 0);
  EndingCounter += 1;
  const int n = EndingCounter;
  if (n >= kEndFrame) {
    DrawCaption(kEnd);
  } else if (n >= kSunriseFrame) {
    DrawCaption(kSunrise);
  } else if (n >= kFirstCaptionFrame) {
    DrawCaption(kFallen);
    if (n >= kSecondCaptionFrame) DrawCaption(kNoLongerPopular);
    if (n >= kThirdCaptionFrame) DrawCaption(kHeavenGames);
  }
  if (n >= kEndFrame && KeysNow[KEY_SPACE] == 2) {
    PlaySoundHandle(HeavySlashSound, 1, 1);
    Scene = SCENE_TITLE;
    EndingCounter = 0;
  }
  if (KeysNow[KEY_ESCAPE] != 0) ReturnToTitle();
}
