// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "core/keys.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/scene.h"
#include "core/texts.h"
#include "ending/ending.h"
#include "platform/platform.h"

// Plays the ending one frame per call: the picture is drawn, the counter goes up by one, and its
// value picks the captions over it. UpdateEndingScene puts the counter back to 0 when Space or
// Escape leaves the scene, so the next ending starts from its first frame. ResetEndingState does
// the same from outside, and WriteEndingState reports the value as JSON.
int EndingCounter;

namespace {

struct Caption {
  int Text;
  int Y;
};

const Caption kFallen = {TEXT_ENDING_FALLEN, 190};
const Caption kNoLongerPopular = {TEXT_ENDING_NO_LONGER_POPULAR, 215};
const Caption kHeavenGames = {TEXT_ENDING_HEAVEN_GAMES, 240};
const Caption kSunrise = {TEXT_ENDING_SUNRISE, 190};
const Caption kEnd = {TEXT_ENDING_END, 230};

constexpr int kFirstCaptionFrame = 300;
constexpr int kSecondCaptionFrame = 500;
constexpr int kThirdCaptionFrame = 700;
constexpr int kSunriseFrame = 900;
constexpr int kEndFrame = ENDING_LAST_FRAME;

void DrawCaption(const Caption& caption) {
  const char* text = GameText(caption.Text);
  const int x =
      (SCREEN_WIDTH - MeasureText(text, GameTextLength(caption.Text), 0)) >> 1;
  DrawText(x, caption.Y, text, White, NearBlack);
}

}  // namespace

void UpdateEndingScene() {
  DrawImage(0, 0, EndingImage, 0);
  EndingCounter += 1;
  const int n = EndingCounter;
  // Tested from the latest stage down, so a later one replaces what stood before, while the first
  // three captions add up: frame 500 shows two, frame 700 three, frame 900 the sunrise alone.
  if (n >= kEndFrame) {
    DrawCaption(kEnd);
  } else if (n >= kSunriseFrame) {
    DrawCaption(kSunrise);
  } else if (n >= kFirstCaptionFrame) {
    DrawCaption(kFallen);
    if (n >= kSecondCaptionFrame) DrawCaption(kNoLongerPopular);
    if (n >= kThirdCaptionFrame) DrawCaption(kHeavenGames);
  }
  // Space is heard once the last caption stands; Escape below works from the first frame.
  if (n >= kEndFrame && KeysNow[KEY_SPACE] == 2) {
    PlaySoundHandle(HeavySlashSound, 1, 1);
    // The ending's tune plays on until the title starts its own.
    ChangeScene(SCENE_TITLE, MUSIC_KEEP);
    EndingCounter = 0;
  }
  if (KeysNow[KEY_ESCAPE] != 0) {
    // The counter is the ending's own: it is 0 whenever another scene runs.
    ReturnToTitle();
    EndingCounter = 0;
  }
}

void ResetEndingState() { EndingCounter = 0; }

void WriteEndingState(JsonWriter& json) {
  json.Int("EndingCounter", EndingCounter);
}
