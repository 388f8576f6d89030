// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/letters.h"
#include "core/texts.h"
#include "platform/platform.h"

int SpeakLetters;

void SpeakTarget() {
  if (SpeakLetters == 0) return;
  // The letter as the layout in force labels it: what the player sees.
  const char shown = Letters[TargetIndex].Text[0];
  if (shown < 'A' || shown > 'Z') return;
  const int language = CurrentTextLanguage() == LANGUAGE_ENGLISH ? 1 : 0;
  PlaySoundHandle(LetterVoices[language * 26 + (shown - 'A')], 1, 1);
}
