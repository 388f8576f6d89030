// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/palette.h"
#include "core/scene.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "results/results.h"

namespace {

// Animates the player and draws the figure, life bar, kill count and portrait from the shared
// Player record. Other code starts a pose by setting Pose and PoseFrame; UpdatePose then steps
// through that pose's images and picks what follows. SheetOf gives both stepping and drawing the
// same last frame, so the two agree on where a pose ends.
struct PoseSheet {
  const int* frames;
  int lastFrame;
};

PoseSheet SheetOf(int pose) {
  switch (pose) {
    case POSE_WALK:
      return {WalkFrames, 11};
    case POSE_READY:
      return {ReadyFrames, 15};
    case POSE_SLASH:
      return {SlashPoseFrames, 9};
    case POSE_SPECIAL:
      return {SpecialPoseFrames, 11};
    case POSE_GUARD:
      return {GuardFrames, 3};
    default:
      return {nullptr, 0};
  }
}

}  // namespace

void UpdatePose() {
  Player.PoseTick += 1;
  if (Player.Pose == POSE_GUARD && Player.PoseFrame == 2) {
    // The hardest brace of the guard is held while the blow lands.
    if (Player.PoseTick > 20) {
      Player.PoseFrame = 3;
      Player.PoseTick = 0;
    }
  } else if (Player.PoseTick > 4) {
    // An image normally lasts five updates. The strike and special code reset PoseFrame but not
    // PoseTick, so a new pose's first image can be shorter.
    Player.PoseFrame += 1;
    Player.PoseTick = 0;
  }

  const PoseSheet sheet = SheetOf(Player.Pose);
  // Walking's last frame is 11, so reaching 12 passes this test and starts again at 0.
  if (sheet.frames == nullptr || Player.PoseFrame <= sheet.lastFrame) return;
  switch (Player.Pose) {
    case POSE_WALK:
    case POSE_READY:
      break;
    case POSE_SLASH:
    case POSE_SPECIAL:
      Player.Pose = Scene == SCENE_BOSS ? POSE_READY : POSE_WALK;
      break;
    case POSE_GUARD:
      Player.Pose = POSE_READY;
      break;
  }
  Player.PoseFrame = 0;
}

void DrawPlayerStatus() {
  DrawTextFormatWithFont(0, 10, White, BigFont, GameText(TEXT_KILLS_FORMAT),
                         Player.Kills);
  KillsShown = Player.Kills;

  if (Bosses[Stage].Defeated == 0) {
    DrawRect(64, 255, 164, 267, Orange, 1);
    // A MaxHp of 0 gives an empty bar instead of a division by zero. With 45 of 60 points the
    // ratio is 0.75 and the fill ends at x = 139.
    const double ratio =
        Player.MaxHp != 0 ? static_cast<double>(Player.Hp) / Player.MaxHp : 0.0;
    DrawRect(64, 255, 64 + ScreenCoordinate(ratio * 100), 267, Yellow, 1);
    DrawBarMark(64 + ScreenCoordinate(ratio * 100), 255, 267);
    DrawBarNumber(60, 253, Player.Hp, true);
  }

  const PoseSheet sheet = SheetOf(Player.Pose);
  // A frame outside the sheet draws nothing rather than reading past the array.
  if (sheet.frames != nullptr && Player.PoseFrame >= 0 &&
      Player.PoseFrame <= sheet.lastFrame) {
    DrawImageMirrored(ScreenCoordinate(Player.OffsetX + 64),
                      ScreenCoordinate(Player.OffsetY + 168),
                      sheet.frames[Player.PoseFrame], 1);
  }

  // The fall needs Hp at exactly 0. From FallTime 0 the vertical steps are -25, -23, -21 and so
  // on: the figure rises 169 pixels in 13 calls, then drops ever faster.
  if (Player.Hp == 0) {
    Player.OffsetX += 15.0;
    Player.OffsetY += 2 * Player.FallTime - 25.0;
    Player.FallTime += 1.0;
  }
}

void DrawPortrait() {
  int face = 0;
  switch (Player.Pose) {
    case POSE_SLASH:
    case POSE_GUARD:
      face = 2;
      break;
    case POSE_SPECIAL:
      face = 3;
      break;
    default:
      face = 0;
      break;
  }
  DrawImage(528, 368, PortraitFrames[face], 1);
}
