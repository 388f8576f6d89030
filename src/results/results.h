// SPDX-License-Identifier: GPL-3.0-or-later
// Typing results: what the player typed during each stage, the figures drawn
// from it, the records kept across attempts, the panel after a stage and the
// records screen on the title. The game's rules never read any of it: it
// only watches.
#pragma once

#include "core/key_positions.h"
#include "core/rules.h"
#include "core/state_json.h"

constexpr int LETTER_COUNT = 26;
constexpr int RECENT_ATTEMPTS = 30;
// Times in reach per finger are kept frame by frame up to two seconds; the
// last bin holds every longer one.
constexpr int REACH_BINS = 121;

// How an attempt ended. Only finished attempts are kept.
constexpr int ATTEMPT_LEFT = 0;  // ESC, or the game ended mid-stage
constexpr int ATTEMPT_CLEAR = 1;
constexpr int ATTEMPT_GAME_OVER = 2;

// Counters of one attempt, indexed by the letter table's entries: Confused
// is [target][pressed instead]. Every time is in live frames (frames the
// letter strike watches), 60 to the second.
struct TypingCounts {
  int LiveFrames;
  int Correct[LETTER_COUNT];
  // From a target's first live frame to its hit, the hit's frame included.
  int ReactionFrames[LETTER_COUNT];
  int Confused[LETTER_COUNT][LETTER_COUNT];
  // The part of ReactionFrames in which a press would have struck: an enemy
  // in reach on the march, the boss open to a slash in the fight. Waiting
  // for the next enemy or for the boss to walk in is not the player's time.
  int ReachFrames[LETTER_COUNT];
  // [a][b]: hits on b straight after a hit on a, no other press between
  // them (a frame with a wrong press in it breaks the chain, as the order
  // inside a frame is not known), and the frames from the first to the
  // second.
  int PairFrames[LETTER_COUNT][LETTER_COUNT];
  int PairCount[LETTER_COUNT][LETTER_COUNT];
  // The gaps between one hit and the next, misses or not, for the spread of
  // the player's pace: how many, their sum and the sum of their squares.
  int GapCount;
  int GapFrames;
  long long GapSquares;
  // By the finger that types the target on the layout in force (the stage
  // keyboard's colours): hits, misses, and how many hits took each number of
  // frames in reach.
  int FingerCorrect[FINGER_COUNT];
  int FingerMissed[FINGER_COUNT];
  int FingerReach[FINGER_COUNT][REACH_BINS];
  // Hits and misses whose letters are not known (an attempt brought in from
  // a spreadsheet of totals); 0 for every attempt of this game.
  int UnletteredCorrect;
  int UnletteredMissed;
  // 1 where ReachFrames was kept (every attempt of this game; history lines
  // written before it was are 0, and their hits do not count for it).
  int HasReach;
};

// The current attempt, or the last one once its stage has been left (zeros
// before the first stage).
extern TypingCounts Typing;
// Live frames the current target has been shown for, and the part of them
// in which a press would have struck.
extern int TargetAge;
extern int ReachAge;
// The entry of the last hit while it can still start a pair (-1: none), and
// the live frames since the last hit.
extern int PairFrom;
extern int SinceHit;
extern int AttemptOpen;
extern int AttemptStage;
// The kill count as the screen last showed it: the figure an attempt keeps.
// The SPACE that closes STAGE CLEAR may still fire the special (the rules
// let it), counting one more than the player ever saw.
extern int KillsShown;
// 1 while the attempt in progress is kept out of the stage records (a
// drill's: its letters are not the stage's draw, so its figures never
// stand against, or beat, the others); set before the attempt begins.
extern int AttemptKeptApart;
// Finished attempts kept apart, as read from the history and played.
extern int AttemptsKeptApart[STAGE_COUNT];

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
// Called once a frame while a finished attempt waits to be kept (another
// program holds the history's lock); none otherwise.
using WaitingSink = void (*)();
extern WaitingSink WaitingAttemptsSink;

// 1: the original screens only (no panel, no prompt, no records screen).
extern int ClassicScreens;
// The pace the frames are shown at, in percent of 60 a second (50-100):
// figures in real time (KPM, seconds) count frames as that long.
extern int SpeedPercent;
// Live frames a second at that pace.
double LiveFramesPerSecond();

// Counting.
void BeginTypingAttempt(int stage);
// One live frame of the letter strike: target is the entry current when the
// strike starts, keys the frame's key state, codes the scan code of each of
// the 26 entries, strikes whether a press of the target this frame lands
// (on an enemy or the boss) rather than cutting the air.
void CountTypingFrame(int target, const unsigned char* keys, const int* codes,
                      bool strikes);
// Closes the attempt; a finished one goes to the records and the sink.
void EndTypingAttempt(int outcome, int kills, int hp);

// Figures.
int TotalCorrect(const TypingCounts& counts);
int TotalConfused(const TypingCounts& counts);
int MissesOf(const TypingCounts& counts, int target);
// The share of right presses among right and wrong: 1.0 with no presses
// at all. TypingAccuracy is it over an attempt's letters.
double AccuracyOf(long long right, long long wrong);
double TypingAccuracy(const TypingCounts& counts);
double KeysPerMinute(const TypingCounts& counts);
double WordsPerMinute(const TypingCounts& counts);
// Mean live frames from a letter's appearance to its press; 0 if never hit.
double MeanReactionFrames(const TypingCounts& counts, int target);
// Mean of ReachFrames over the letter's hits: how long the player took once
// a press would have struck; 0 if never hit.
double MeanReachFrames(const TypingCounts& counts, int target);
// Up to max entries by their score, highest first, ties to the lower
// index; an entry scoring below zero is left out. Returns how many.
int RankLetters(const double (&score)[LETTER_COUNT], int* out, int max);
// Up to three entries, worst first, ties to the lower index; returns how
// many. Slowest (by MeanReachFrames) needs at least one hit and some time in
// reach, most missed at least one miss.
int SlowestLetters(const TypingCounts& counts, int out[3]);
int MostMissedLetters(const TypingCounts& counts, int out[3]);
// The entry pressed most often in place of target (lowest index on a tie).
int MostPressedInstead(const TypingCounts& counts, int target);

// A key pair: a hit on Second straight after a hit on First.
struct LetterPair {
  int First;
  int Second;
  double MeanFrames;
  long long Samples;
};
// Pairs seen at least PAIR_MIN_SAMPLES times, slowest mean first (ties:
// First, then Second, in table order); at most max of them; returns how
// many.
constexpr int PAIR_MIN_SAMPLES = 3;
int SlowestPairs(const TypingCounts& counts, LetterPair* out, int max);

// 100 x (1 - the coefficient of variation of the gaps between hits), within
// 0-100: 100 for an even pace; -1 with fewer than two gaps.
double TypingConsistency(int gaps, double sum, double squares);
double TypingConsistency(const TypingCounts& counts);

// Per finger (0-7, left little finger first) or hand (0 left, 1 right): the
// share of right presses (1.0 with none) and the median frames in reach of
// the hits (-1 with none).
double FingerAccuracy(const TypingCounts& counts, int finger);
double FingerMedianReach(const TypingCounts& counts, int finger);
double HandAccuracy(const TypingCounts& counts, int hand);
double HandMedianReach(const TypingCounts& counts, int hand);

// Records of every finished attempt this run knows of (the history read at
// start, then this run's).
struct StageRecord {
  int Attempts;
  int HaveBest;
  double BestKpm;
  double BestAccuracy;
  double LastKpm;
  double LastAccuracy;
  // The best of the attempts with a consistency (two gaps or more), and the
  // last attempt's (-1 if it had none).
  int HaveConsistency;
  double BestConsistency;
  double LastConsistency;
  // The last RECENT_ATTEMPTS, oldest first once RecentCount is full.
  double RecentKpm[RECENT_ATTEMPTS];
  double RecentAccuracy[RECENT_ATTEMPTS];
  int RecentCount;
  int RecentNext;
};

// Per letter over all attempts: hits and misses as its target, the times
// of its hits, and the pairs (as in TypingCounts).
struct LetterTotals {
  long long Correct[LETTER_COUNT];
  long long Missed[LETTER_COUNT];
  long long ReactionFrames[LETTER_COUNT];
  long long ReachFrames[LETTER_COUNT];
  long long ReachHits[LETTER_COUNT];  // of the attempts with HasReach
  long long Confused[LETTER_COUNT][LETTER_COUNT];
  long long PairFrames[LETTER_COUNT][LETTER_COUNT];
  long long PairCount[LETTER_COUNT][LETTER_COUNT];
  long long FingerCorrect[FINGER_COUNT];
  long long FingerMissed[FINGER_COUNT];
  long long FingerReach[FINGER_COUNT][REACH_BINS];
};

extern StageRecord StageRecords[STAGE_COUNT];
extern LetterTotals AllTimeLetters;

// The same figures over all attempts on record.
double MeanReactionFrames(const LetterTotals& totals, int target);
double MeanReachFrames(const LetterTotals& totals, int target);
int MostPressedInstead(const LetterTotals& totals, int target);
int SlowestPairs(const LetterTotals& totals, LetterPair* out, int max);
double FingerAccuracy(const LetterTotals& totals, int finger);
double FingerMedianReach(const LetterTotals& totals, int finger);
double HandAccuracy(const LetterTotals& totals, int hand);
double HandMedianReach(const LetterTotals& totals, int hand);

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
// Which of its pages is up (SPACE turns them): 0 the stages and the
// heatmap, 1 the fingers, hands and key pairs.
extern int RecordsPage;
bool RunRecordsScreen();

void ResetResults();
// The current attempt's counters, as the dump's "typing" object.
void WriteTypingExtras(JsonWriter& json);
