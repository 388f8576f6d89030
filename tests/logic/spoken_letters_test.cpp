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

// soundFrames: how long a name is heard (0: over in no time).
Played Play(bool speak, TextLanguage language, bool shifted,
            const std::vector<Press>& presses, int soundFrames = 0) {
  FakeReset();
  FakeSoundFrames = soundFrames;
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
    // The same game call for call, once the voices' plays (and the
    // questions whether the last is still heard) are taken out.
    std::vector<std::string> withoutVoices;
    for (const FakeCall& call : on.calls) {
      if ((call.name == "PlaySoundHandle" || call.name == "SoundPlaying") &&
          on.voiceFiles.count(call.args[0])) {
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

// A name is never cut by the next: while it is heard no other starts, and
// of the targets shown meanwhile the one shown when it ends is said then.
// Once the typing stops the last target is always said.
TEST(SpokenLetters, ANameIsHeardOutBeforeTheNextAndTheNewestIsSaidThen) {
  struct Case {
    const char* name;
    int soundFrames;
    int pressEvery;  // frames from one fresh press of the target to the next
  } const cases[] = {
      {"typing faster than the names", 14, 2},
      {"about a name a press", 7, 6},
      {"slower than the names: each said as it appears", 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Press> presses;
    for (int round = 0; round < 20; ++round) {
      for (int k = 1; k < c.pressEvery; ++k) presses.push_back(kNone);
      presses.push_back(kTarget);
    }
    // Quiet long enough for the last name to be said and heard.
    for (int k = 0; k < 2 * c.soundFrames; ++k) presses.push_back(kNone);
    const Played run =
        Play(true, LANGUAGE_ENGLISH, false, presses, c.soundFrames);
    int lastStart = -1000, said = 0, late = 0, lastVoice = -1, lastPress = 0;
    for (size_t frame = 0; frame < run.shown.size(); ++frame) {
      SCOPED_TRACE(frame);
      // Frame f follows presses[f - 1]; frame 0 is the stage's start.
      const bool pressed = frame == 0 || presses[frame - 1] == kTarget;
      if (pressed) lastPress = static_cast<int>(frame);
      const std::vector<int>& played = run.voicesPlayed[frame];
      ASSERT_LE(played.size(), 1u);
      if (played.empty()) continue;
      EXPECT_GE(static_cast<int>(frame) - lastStart, c.soundFrames)
          << "a name started while the one before was heard";
      EXPECT_EQ(run.voiceFiles.at(played[0]),
                VoiceFile(LANGUAGE_ENGLISH, run.shown[frame]))
          << "not the letter shown";
      late += !pressed;
      lastStart = static_cast<int>(frame);
      lastVoice = played[0];
      ++said;
    }
    ASSERT_GE(lastVoice, 0);
    EXPECT_GE(lastStart, lastPress) << "the last target was never said";
    EXPECT_EQ(run.voiceFiles.at(lastVoice),
              VoiceFile(LANGUAGE_ENGLISH, run.shown.back()));
    if (c.pressEvery >= c.soundFrames) {
      EXPECT_EQ(said, 21) << "the first letter and each of 20 new targets";
      EXPECT_EQ(late, 0);
    } else {
      EXPECT_LT(said, 21) << "names of targets gone before their turn";
      EXPECT_GT(late, 0);
    }
  }
}

}  // namespace
