// SPDX-License-Identifier: GPL-3.0-or-later
// The outer loop of the web build in a page. A browser tab must never block,
// so the frames are driven by the browser's frame callback, which runs at
// the display's rate (60, 120, 144 Hz...); the game still steps at 60 Hz by
// the time that has passed.
#include "shell/shell.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "battle/battle.h"
#include "core/letters.h"
#include "core/scene.h"
#include "platform/harness.h"
#include "results/results.h"
#include "shell/harness_settings.h"

namespace {

constexpr double kStepMillis = 1000.0 / 60.0;
// A callback a little early still steps, so a 60 Hz display whose frames
// jitter steps once every callback; the time owed carries over, so faster
// displays keep the average exact.
constexpr double kEarlyMillis = 2.0;
// After a slow callback the game catches up this many frames at most and
// then slows down, rather than racing through game logic.
constexpr int kMostStepsPerCallback = 4;
// A longer gap is a pause (the page stopped calling while hidden), after
// which the game goes on where it stood.
constexpr double kPauseMillis = 250.0;

void (*gAfterGame)() = nullptr;
double gLastCallback = -1.0;
double gOwedMillis = 0.0;
bool gFirstFrameShown = false;
int gSlowDowns = 0;
bool gStandingStill = false;

// A page is closed, not ended, so the game's end never comes to save the
// settings: they are kept as soon as they change (a volume key), and the
// file is made once the first start's help has been shown, so a visitor
// sees it once, not at every visit.
PlatformVolumes gKeptVolumes;
bool gVolumesKnown = false;
bool gHelpKept = false;

void KeepSettingsAsTheyChange() {
  const PlatformVolumes now = CurrentVolumes();
  const bool changed = !gVolumesKnown || now.music != gKeptVolumes.music ||
                       now.effects != gKeptVolumes.effects ||
                       now.muted != gKeptVolumes.muted;
  const bool help = HelpShown() && !gHelpKept;
  if (help) {
    gHelpKept = true;
    KeepSettingsFileAnyway();
  }
  if (help || (gVolumesKnown && changed)) KeepChangedSettings();
  gKeptVolumes = now;
  gVolumesKnown = true;
}

// The page fetches a stage's Material while the title plays: a tune asked
// for that has not arrived yet holds every scene, the stage's pictures hold
// every scene after the title. The page shows a line meanwhile.
bool gWaitingForMaterial = false;

bool MaterialMissing() {
  return TuneStillComing() || (Scene != SCENE_TITLE && PicturesStillComing());
}

bool WaitForMaterial() {
  const bool missing = MaterialMissing();
  if (missing != gWaitingForMaterial) {
    gWaitingForMaterial = missing;
    EM_ASM(
        {
          if (Module.sorvelinWaiting) Module.sorvelinWaiting($0, $1);
        },
        missing ? 1 : 0, TuneStillComing() ? 1 : 0);
  }
  return missing;
}

void BrowserFrame() {
  if (gStandingStill || WaitForMaterial()) {
    gLastCallback = -1.0;
    return;
  }
  const double now = emscripten_get_now();
  const double gap = gLastCallback < 0 ? kStepMillis : now - gLastCallback;
  gLastCallback = now;
  gOwedMillis = gap > kPauseMillis ? kStepMillis : gOwedMillis + gap;
  for (int steps = 0; gOwedMillis >= kStepMillis - kEarlyMillis; ++steps) {
    if (steps > 0 && WaitForMaterial()) break;
    if (steps == kMostStepsPerCallback) {
      gOwedMillis = 0.0;
      ++gSlowDowns;
      break;
    }
    gOwedMillis -= kStepMillis;
    if (!RunFrame()) {
      emscripten_cancel_main_loop();
      gAfterGame();
      return;
    }
    KeepSettingsAsTheyChange();
    if (!gFirstFrameShown) {
      gFirstFrameShown = true;
      EM_ASM(if (Module.sorvelinFirstFrame) Module.sorvelinFirstFrame(););
    }
  }
}

}  // namespace

// Read by the page's benchmark.
extern "C" EMSCRIPTEN_KEEPALIVE int SorvelinFramesRun() {
  return static_cast<int>(FrameCount);
}
extern "C" EMSCRIPTEN_KEEPALIVE int SorvelinSlowDowns() { return gSlowDowns; }
// The page stops the game while it is hidden or without the keyboard, as
// the native game stands still when minimised.
extern "C" EMSCRIPTEN_KEEPALIVE void SorvelinStandStill(int still) {
  gStandingStill = still != 0;
}
// The tune the title plays, which the page fetches before the rest.
extern "C" EMSCRIPTEN_KEEPALIVE const char* SorvelinTitleTune() {
  return SceneTune(SCENE_TITLE, 0);
}
// The page has written more of the Material into the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void SorvelinMaterialArrived() {
  TakeArrivedMaterial();
}
// The state as it stands, in the dump's format, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int SorvelinDumpNow() {
  return WriteStateDump("/state-now.json") ? 0 : -1;
}

// What the page's screen-reader line says: the letter shown in the middle
// (its character, 0 when none is shown) and the end of a stage (1 cleared,
// 2 lost, 0 not ended) with the figures of its results panel.
extern "C" EMSCRIPTEN_KEEPALIVE int SorvelinShownLetter() {
  const bool fighting = Scene == SCENE_BOSS && Bosses[Stage].Defeated == 0;
  if (Player.Hp <= 0 || (Scene != SCENE_MARCH && !fighting)) return 0;
  return static_cast<unsigned char>(Letters[TargetIndex].Text[0]);
}
extern "C" EMSCRIPTEN_KEEPALIVE int SorvelinStageEnd() {
  if (Scene != SCENE_BOSS) return 0;
  if (Bosses[Stage].Defeated != 0) return 1;
  return Player.Hp <= 0 ? 2 : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE double SorvelinResultFigure(int which) {
  switch (which) {
    case 0:
      return TypingAccuracy(Typing) * 100.0;
    case 1:
      return KeysPerMinute(Typing);
    default:
      return WordsPerMinute(Typing);
  }
}

void DriveFramesFromBrowser(void (*afterGame)()) { gAfterGame = afterGame; }

bool BrowserAsksForLessMotion() {
  return EM_ASM_INT({
           return typeof matchMedia == 'function' &&
                          matchMedia('(prefers-reduced-motion: reduce)').matches
                      ? 1
                      : 0;
         }) != 0;
}

// Read by the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int SorvelinMotionReduced() {
  return ReduceMotion;
}

bool HandFramesToBrowser() {
  if (!gAfterGame) return false;
  // Never returns: the call unwinds to the browser, which then calls
  // BrowserFrame; the code after GameMain runs as afterGame instead.
  emscripten_set_main_loop(BrowserFrame, 0, 1);
  return true;
}

#else

void DriveFramesFromBrowser(void (*)()) {}
bool HandFramesToBrowser() { return false; }
bool BrowserAsksForLessMotion() { return false; }

#endif
