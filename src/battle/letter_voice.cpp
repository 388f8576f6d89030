// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/letters.h"
#include "core/texts.h"
#include "platform/platform.h"

int SpeakLetters;
int LetterVoiceWaiting = -1;
int LetterVoiceSaid = -1;

namespace {

// A name is heard out: the next waits for it, and of the targets that come
// meanwhile only the newest is said, the one then shown.
void SayWaitingName() {
  if (LetterVoiceWaiting < 0) return;
  if (LetterVoiceSaid >= 0 && SoundPlaying(LetterVoiceSaid) == 1) return;
  PlaySoundHandle(LetterVoiceWaiting, 1, 1);
  LetterVoiceSaid = LetterVoiceWaiting;
  LetterVoiceWaiting = -1;
}

}  // namespace

void SpeakTarget() {
  if (SpeakLetters == 0) return;
  // The letter as the layout in force labels it: what the player sees.
  const char shown = Letters[TargetIndex].Text[0];
  const int language = CurrentTextLanguage() == LANGUAGE_ENGLISH ? 1 : 0;
  LetterVoiceWaiting = shown >= 'A' && shown <= 'Z'
                           ? LetterVoices[language * 26 + (shown - 'A')]
                           : -1;
  SayWaitingName();
}

void SayWaitingLetter() {
  if (SpeakLetters == 0) return;
  SayWaitingName();
}
