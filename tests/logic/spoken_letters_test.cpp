// SPDX-License-Identifier: GPL-3.0-or-later
// Spoken letters: with speak_letters on, each new target plays the voice of
// the letter as shown, in the language in force, in the frame it appears;
// with it off the game loads and plays nothing of them, and with it on the
// game does nothing else differently.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/rules.h"
#include "core/texts.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

bool IsLetterVoice(const FakeCall& call) {
  return call.text.find("/SE/letter_") != std::string::npos;
}

struct Played {
  std::map<int, std::string> voiceFiles;  // handle -> path loaded
  std::vector<FakeCall> calls;            // from the stage's start on
  // Per frame (0: the stage's start), the letter voices played in it and
  // the letter shown after it.
  std::vector<std::vector<int>> voicesPlayed;
  std::vector<char> shown;
};

enum Press { kTarget, kHold, kWrong, kNone };  // kHold: the last frame's keys

// A made-up layout whose labels are the US ones shifted by one: what is
// spoken must follow the label, not the key's position.
void UseShiftedLabels() {
  char labels[26];
  int codes[26];
  for (int k = 0; k < 26; ++k) {
    labels[k] = UsLetters[(k + 1) % 26].Text[0];
    codes[k] = UsLetters[k].Code;
  }
  UseLayoutLetters(labels, codes);
}

Played Play(bool speak, TextLanguage language, bool shifted,
            const std::vector<Press>& presses) {
  FakeReset();
  ResetGameState();
  FakeAddGameMaterial();
  SetTextLanguage(language);
  SpeakLetters = speak ? 1 : 0;
  SetUpGame();
  if (shifted) UseShiftedLabels();
  Played run;
  std::vector<FakeCall> voiceLoads;
  for (const FakeCall& call : CallsNamed("LoadSoundHandle")) {
    if (IsLetterVoice(call)) voiceLoads.push_back(call);
  }
  // The catalogue fills LetterVoices in the manifest's order.
  for (size_t n = 0; n < voiceLoads.size(); ++n) {
    run.voiceFiles[LetterVoices[n]] = voiceLoads[n].text;
  }
  auto voicesSince = [&](size_t from) {
    std::vector<int> played;
    const std::vector<FakeCall>& calls = Calls();
    for (size_t i = from; i < calls.size(); ++i) {
      if (calls[i].name == "PlaySoundHandle" &&
          run.voiceFiles.count(calls[i].args[0])) {
        played.push_back(calls[i].args[0]);
      }
    }
    return played;
  };
  ClearCalls();
  StartStage(MENU_FIRST_STAGE_ITEM);
  run.voicesPlayed.push_back(voicesSince(0));
  run.shown.push_back(Letters[TargetIndex].Text[0]);
  for (Press press : presses) {
    if (press != kHold) {
      for (unsigned char& key : FakeKeyboard) key = 0;
    }
    const int target = Letters[TargetIndex].Code;
    if (press == kTarget) FakeKeyboard[target] = 1;
    if (press == kWrong) {
      FakeKeyboard[Letters[(TargetIndex + 1) % 26].Code] = 1;
    }
    const size_t before = Calls().size();
    RunFrame();
    run.voicesPlayed.push_back(voicesSince(before));
    run.shown.push_back(Letters[TargetIndex].Text[0]);
  }
  run.calls = Calls();
  ResetGameState();
  return run;
}

std::string VoiceFile(TextLanguage language, char shown) {
  return std::string("./Material/SE/letter_") +
         (language == LANGUAGE_ENGLISH ? "en" : "ja") + "_" +
         static_cast<char>(std::tolower(static_cast<unsigned char>(shown))) +
         ".wav";
}

// Target pressed, held, let go; a wrong key; nothing; the target again,
// many times over so that letters repeat.
std::vector<Press> Presses() {
  std::vector<Press> presses;
  for (int round = 0; round < 12; ++round) {
    presses.insert(presses.end(),
                   {kTarget, kHold, kNone, kWrong, kNone, kNone});
  }
  return presses;
}

TEST(SpokenLetters, EachNewTargetSaysTheLetterShownInTheLanguageInForce) {
  struct Case {
    const char* name;
    TextLanguage language;
    bool shifted;
  } const cases[] = {
      {"Japanese", LANGUAGE_JAPANESE, false},
      {"English", LANGUAGE_ENGLISH, false},
      {"English, letters labelled by another layout", LANGUAGE_ENGLISH, true},
  };
  const std::vector<Press> presses = Presses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played run = Play(true, c.language, c.shifted, presses);
    ASSERT_EQ(run.voiceFiles.size(), 2u * 26) << "every voice loads once";
    // The stage's first letter is said as the stage starts.
    ASSERT_EQ(run.voicesPlayed[0].size(), 1u);
    EXPECT_EQ(run.voiceFiles.at(run.voicesPlayed[0][0]),
              VoiceFile(c.language, run.shown[0]));
    int said = 0;
    for (size_t frame = 1; frame < run.shown.size(); ++frame) {
      SCOPED_TRACE(frame);
      if (presses[frame - 1] != kTarget) {
        // A held key, a wrong key or none: the target stays, unsaid.
        EXPECT_TRUE(run.voicesPlayed[frame].empty());
        EXPECT_EQ(run.shown[frame], run.shown[frame - 1]);
        continue;
      }
      // A new target, even when the draw gives the same letter again.
      ASSERT_EQ(run.voicesPlayed[frame].size(), 1u);
      EXPECT_EQ(run.voiceFiles.at(run.voicesPlayed[frame][0]),
                VoiceFile(c.language, run.shown[frame]));
      ++said;
    }
    EXPECT_EQ(said, 12);
  }
}

TEST(SpokenLetters, OffLoadsAndPlaysNoneAndOnChangesNothingElse) {
  const std::vector<Press> presses = Presses();
  for (TextLanguage language : {LANGUAGE_JAPANESE, LANGUAGE_ENGLISH}) {
    SCOPED_TRACE(language);
    const Played off = Play(false, language, false, presses);
    EXPECT_TRUE(off.voiceFiles.empty());
    const Played on = Play(true, language, false, presses);
    // The same game call for call, once the voices' plays are taken out.
    std::vector<std::string> withoutVoices;
    for (const FakeCall& call : on.calls) {
      if (call.name == "PlaySoundHandle" && on.voiceFiles.count(call.args[0])) {
        continue;
      }
      withoutVoices.push_back(call.ToString());
    }
    std::vector<std::string> offCalls;
    for (const FakeCall& call : off.calls) offCalls.push_back(call.ToString());
    EXPECT_EQ(withoutVoices, offCalls);
    EXPECT_EQ(on.shown, off.shown);
  }
}

}  // namespace
