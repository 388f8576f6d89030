// SPDX-License-Identifier: GPL-3.0-or-later
// Typing results: what the player typed during each stage, the figures drawn
// from it, the records kept across attempts, the panel after a stage and the
// records screen on the title. The game's rules never read any of it: it
// only watches.
#pragma once

#include "core/rules.h"
#include "core/state_json.h"

constexpr int LETTER_COUNT = 26;
constexpr int RECENT_ATTEMPTS = 30;

// How an attempt ended. Only finished attempts are kept.
constexpr int ATTEMPT_LEFT = 0;  // ESC, or the game ended mid-stage
constexpr int ATTEMPT_CLEAR = 1;
constexpr int ATTEMPT_GAME_OVER = 2;

// Counters of one attempt, indexed by the letter table's entries: Confused
// is [target][pressed instead].
struct TypingCounts {
  int LiveFrames;
  int Correct[LETTER_COUNT];
  int ReactionFrames[LETTER_COUNT];
  int Confused[LETTER_COUNT][LETTER_COUNT];
};

// The current attempt, or the last one once its stage has been left (zeros
// before the first stage).
extern TypingCounts Typing;
// Live frames the current target has been shown for.
extern int TargetAge;
extern int AttemptOpen;
extern int AttemptStage;

struct FinishedAttempt {
  int Stage;
  int Outcome;
  int Kills;
  int Hp;
  const TypingCounts* Counts;
};

// Where finished attempts go beyond this run's records (the history file);
// none when no history is kept.
using AttemptSink = void (*)(const FinishedAttempt& attempt);
extern AttemptSink FinishedAttemptSink;

// 1: the original screens only (no panel, no prompt, no records screen).
extern int ClassicScreens;

// Counting.
void BeginTypingAttempt(int stage);
// One live frame of the letter strike: target is the entry current when the
// strike starts, keys the frame's key state, codes the scan code of each of
// the 26 entries.
void CountTypingFrame(int target, const unsigned char* keys, const int* codes);
// Closes the attempt; a finished one goes to the records and the sink.
void EndTypingAttempt(int outcome, int kills, int hp);

// Figures.
int TotalCorrect(const TypingCounts& counts);
int TotalConfused(const TypingCounts& counts);
int MissesOf(const TypingCounts& counts, int target);
// 1.0 with no presses at all.
double TypingAccuracy(const TypingCounts& counts);
double KeysPerMinute(const TypingCounts& counts);
double WordsPerMinute(const TypingCounts& counts);
// Mean live frames from a letter's appearance to its press; 0 if never hit.
double MeanReactionFrames(const TypingCounts& counts, int target);
// Up to three entries, worst first, ties to the lower index; returns how
// many. Slowest needs at least one hit, most missed at least one miss.
int SlowestLetters(const TypingCounts& counts, int out[3]);
int MostMissedLetters(const TypingCounts& counts, int out[3]);
// The entry pressed most often in place of target (lowest index on a tie).
int MostPressedInstead(const TypingCounts& counts, int target);

// Records of every finished attempt this run knows of (the history read at
// start, then this run's).
struct StageRecord {
  int Attempts;
  int HaveBest;
  double BestKpm;
  double BestAccuracy;
  double LastKpm;
  double LastAccuracy;
  // The last RECENT_ATTEMPTS, oldest first once RecentCount is full.
  double RecentKpm[RECENT_ATTEMPTS];
  double RecentAccuracy[RECENT_ATTEMPTS];
  int RecentCount;
  int RecentNext;
};

// Per letter over all attempts: hits and misses as its target.
struct LetterTotals {
  long long Correct[LETTER_COUNT];
  long long Missed[LETTER_COUNT];
  long long ReactionFrames[LETTER_COUNT];
};

extern StageRecord StageRecords[STAGE_COUNT];
extern LetterTotals AllTimeLetters;

void AddAttemptToRecords(int stage, const TypingCounts& counts);
// The i-th of a stage's recent attempts, oldest first.
double RecentKpm(const StageRecord& record, int i);
double RecentAccuracy(const StageRecord& record, int i);
int AttemptsOnRecord();

// The panel on STAGE CLEAR and GAME OVER, for the current attempt.
void DrawResultsPanel(int stage);

// The records screen of the title: true while it takes the frame (the title
// then stands still).
extern int RecordsShown;
bool RunRecordsScreen();

void ResetResults();
// The current attempt's counters, as the dump's "typing" object.
void WriteTypingExtras(JsonWriter& json);
