// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/key_positions.h"
#include "core/letters.h"
#include "history/history.h"

namespace {

// Larger counts cannot come from play (a stage is over in minutes); refusing
// them keeps every sum of a line within an int.
constexpr int kCountMax = 1000000;
// Scanner::Skip calls itself for each level, so this bounds the stack a deeply nested line can
// use.
constexpr int kNestingMax = 32;

// Builds the line piece by piece in a buffer of the caller's. Once a piece does not fit, ok stays
// false and later pieces are ignored, so FormatHistoryLine needs to check just once, at the end.
struct Writer {
  char* out;
  int size;
  int used = 0;
  bool ok = true;

  void Add(const char* format, int value) {
    if (!ok) return;
    const int n = std::snprintf(out + used, size - used, format, value);
    // snprintf needs a byte for its terminating zero: with 6 bytes left, 5 characters fit and 6 do
    // not, hence >= and not >.
    if (n < 0 || n >= size - used) {
      ok = false;
      return;
    }
    used += n;
  }
  void Text(const char* text) { AddString("%s", text); }
  void AddString(const char* format, const char* text) {
    if (!ok) return;
    const int n = std::snprintf(out + used, size - used, format, text);
    if (n < 0 || n >= size - used) {
      ok = false;
      return;
    }
    used += n;
  }
  template <int N>
  void Array(const char* name, const int (&values)[N]) {
    // The name is written with a comma before it, so an array can never be the first key of the
    // object.
    AddString(",\"%s\":[", name);
    for (int i = 0; i < N; ++i) Add(i == 0 ? "%d" : ",%d", values[i]);
    Text("]");
  }
  // The nonzero cells of a table as [row,column,value] triples.
  template <int R, int C>
  void Cells(const char* name, const int (&table)[R][C]) {
    AddString(",\"%s\":[", name);
    bool first = true;
    for (int r = 0; r < R; ++r) {
      for (int c = 0; c < C; ++c) {
        // Zero cells are left out to keep the line short; the reader starts from zeroed tables, so
        // they come back as zero. A table with 3 at row 2, column 5 and nothing else gives
        // [[2,5,3]].
        if (table[r][c] == 0) continue;
        Add(first ? "[%d" : ",[%d", r);
        Add(",%d", c);
        Add(",%d]", table[r][c]);
        first = false;
      }
    }
    Text("]");
  }
  void Long(const char* format, long long value) {
    if (!ok) return;
    const int n = std::snprintf(out + used, size - used, format, value);
    if (n < 0 || n >= size - used) {
      ok = false;
      return;
    }
    used += n;
  }
};

// A layout name goes into the line only as plain letters, digits, '-' and
// '_', so it can never break the JSON around it.
void CopyName(const char* name, char* out, int size) {
  // A null name gives an empty text, and a name too long is cut to size - 1 characters. "my keys"
  // becomes "my_keys".
  int n = 0;
  for (; name != nullptr && name[n] != '\0' && n < size - 1; ++n) {
    const char c = name[n];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_';
    out[n] = plain ? c : '_';
  }
  out[n] = '\0';
}

// A drill's keys go into the line as upper-case letters only.
void CopyLetters(const char* text, char* out, int size) {
  // Other characters are dropped, not replaced: "a;s" becomes "AS". Null gives an empty text.
  int n = 0;
  for (; text != nullptr && *text != '\0' && n < size - 1; ++text) {
    char c = *text;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') out[n++] = c;
  }
  out[n] = '\0';
}

// ---- Reading: a strict little JSON scanner over one line.

struct Scanner {
  const char* p;
  const char* end;

  void Space() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  }
  // The game writes no spaces: the common case costs one comparison.
  bool Take(char c) {
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    Space();
    if (p >= end || *p != c) return false;
    ++p;
    return true;
  }
  bool Peek(char c) {
    Space();
    return p < end && *p == c;
  }
  // Takes digits alone, so a minus sign is refused and no count is negative; the index checks
  // below rely on that and test just the upper bound. value is left as it was on failure.
  bool Count(int& value) {
    if (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) Space();
    if (p >= end || *p < '0' || *p > '9') return false;
    int v = 0;
    // Seven digits at most: more cannot be a count, and v stays an int.
    for (int digits = 0; p < end && *p >= '0' && *p <= '9'; ++digits, ++p) {
      if (digits == 7) return false;
      v = v * 10 + (*p - '0');
    }
    if (v > kCountMax) return false;
    // Without this, 12.5 would be read as 12 and 1e3 as 1, with the rest left to upset the next
    // step.
    if (p < end && (*p == '.' || *p == 'e' || *p == 'E')) return false;
    value = static_cast<int>(v);
    return true;
  }
  // A sum of squares of frames: up to 13 digits.
  bool LongCount(long long& value) {
    Space();
    if (p >= end || *p < '0' || *p > '9') return false;
    long long v = 0;
    for (int digits = 0; p < end && *p >= '0' && *p <= '9'; ++digits, ++p) {
      // Thirteen digits fit a long long with room to spare, so the multiplication cannot overflow.
      if (digits == 13) return false;
      v = v * 10 + (*p - '0');
    }
    if (p < end && (*p == '.' || *p == 'e' || *p == 'E')) return false;
    value = v;
    return true;
  }
  // A string's raw bytes between its quotes (escapes left as written).
  bool String(const char*& begin, int& length) {
    // begin points into the line itself, with no zero after the text: use it together with length,
    // and no longer than the line lives.
    if (!Take('"')) return false;
    begin = p;
    while (p < end && *p != '"') {
      if (static_cast<unsigned char>(*p) < 0x20) return false;
      // The byte after a backslash is stepped over unseen, so \" does not end the string.
      if (*p == '\\') {
        ++p;
        if (p >= end) return false;
      }
      ++p;
    }
    if (p >= end) return false;
    length = static_cast<int>(p - begin);
    ++p;
    return true;
  }
  // Any value, for keys of newer versions.
  bool Skip(int depth) {
    // The value is passed over, not kept. The callers start at depth 1, and a line nested deeper
    // than kNestingMax is refused as a whole.
    if (depth > kNestingMax) return false;
    Space();
    if (p >= end) return false;
    const char c = *p;
    if (c == '"') {
      const char* b;
      int n;
      return String(b, n);
    }
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++p;
      // The empty object or array is handled first, because the loop below wants at least one
      // value.
      if (Take(close)) return true;
      do {
        if (c == '{') {
          const char* b;
          int n;
          if (!String(b, n) || !Take(':')) return false;
        }
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Take(close);
    }
    // Numbers, true, false and null are passed over as a run of characters without checking their
    // form; an empty run is refused, so a missing value as in [1,,2] fails.
    const char* start = p;
    while (p < end &&
           (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9') ||
            (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) {
      ++p;
    }
    return p > start;
  }
  // At least N counts; a newer version's further entries are passed over.
  template <int N>
  bool Counts(int (&out)[N]) {
    if (!Take('[')) return false;
    // Fewer than N entries fail. With N = 3, [1,2] is refused, while [1,2,3,9] gives 1, 2, 3 and
    // skips the 9.
    for (int i = 0; i < N; ++i) {
      if ((i > 0 && !Take(',')) || !Count(out[i])) return false;
    }
    while (Take(',')) {
      if (!Skip(1)) return false;
    }
    return Take(']');
  }
  // [[N counts], ...]: each handed to store, which may refuse it.
  template <int N, typename Store>
  bool Tuples(Store store) {
    // Unlike Counts, each inner list must hold exactly N numbers, as its ']' has to follow the
    // last one. The outer list may be empty.
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      int v[N];
      if (!Take('[')) return false;
      for (int i = 0; i < N; ++i) {
        if ((i > 0 && !Take(',')) || !Count(v[i])) return false;
      }
      if (!Take(']') || !store(v)) return false;
    } while (Take(','));
    return Take(']');
  }
  // [[target, pressed, count], ...]
  bool Pairs(TypingCounts& counts) {
    return Tuples<3>([&](const int* v) {
      // The indexes come from the file, so they are checked before they reach the table. A letter
      // pressed for itself is a hit and has no place among the confusions.
      if (v[0] >= LETTER_COUNT || v[1] >= LETTER_COUNT || v[0] == v[1]) {
        return false;
      }
      // Assigned, not added: if a pair stands twice in the list, the later count holds.
      counts.Confused[v[0]][v[1]] = v[2];
      return true;
    });
  }
  // [[first, second, frames, count], ...]
  bool KeyPairs(TypingCounts& counts) {
    return Tuples<4>([&](const int* v) {
      // Equal letters are allowed here, unlike in Pairs, since the same letter can be typed twice
      // in a row.
      if (v[0] >= LETTER_COUNT || v[1] >= LETTER_COUNT) return false;
      counts.PairFrames[v[0]][v[1]] = v[2];
      counts.PairCount[v[0]][v[1]] = v[3];
      return true;
    });
  }
  // [[finger, frames in reach, hits], ...]
  bool FingerTimes(TypingCounts& counts) {
    return Tuples<3>([&](const int* v) {
      if (v[0] >= FINGER_COUNT || v[1] >= REACH_BINS) return false;
      counts.FingerReach[v[0]][v[1]] = v[2];
      return true;
    });
  }
  // [count, frames, squares]
  bool Gaps(TypingCounts& counts) {
    // The && chain reads the parts strictly in this order. The squares need LongCount, as they can
    // be larger than Count accepts.
    return Take('[') && Count(counts.GapCount) && Take(',') &&
           Count(counts.GapFrames) && Take(',') &&
           LongCount(counts.GapSquares) && Take(']');
  }
};

// A line written before the fingers were kept: its hits and misses go to
// the fingers that type their letters on the layout in force (an entry
// keeps its key on every built-in layout but for moved letters).
void FingersFromLetters(TypingCounts& counts) {
  // Adds to FingerCorrect and FingerMissed, which the parser has zeroed. A miss is charged to the
  // finger of the letter that was wanted, not of the one pressed; letters without a finger are
  // left out.
  for (int t = 0; t < LETTER_COUNT; ++t) {
    const int finger = FingerOfCode(Letters[t].Code);
    if (finger < 0) continue;
    counts.FingerCorrect[finger] += counts.Correct[t];
    for (int k = 0; k < LETTER_COUNT; ++k) {
      counts.FingerMissed[finger] += counts.Confused[t][k];
    }
  }
}

bool Is(const char* key, int length, const char* name) {
  // Comparing the lengths first keeps "v" from matching a longer key that starts with it. The
  // bytes are compared as written, so a name spelled with escapes does not match.
  return static_cast<int>(std::strlen(name)) == length &&
         std::memcmp(key, name, length) == 0;
}

void CopyRaw(const char* text, int length, char* out, int size) {
  // A text too long for its field is cut, not refused, and the result is always terminated.
  if (length > size - 1) length = size - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

const char* OutcomeName(int outcome) {
  // These names are read back by ParseHistoryLine and compared by the CSV import, so a changed
  // name would no longer match the lines and rows already written.
  return outcome == ATTEMPT_CLEAR       ? "clear"
         : outcome == ATTEMPT_GAME_OVER ? "game over"
                                        : "other";
}

// Returns the number of bytes written, with the newline counted, or -1 if the line did not fit;
// the buffer then holds a cut line that must not be used.
int FormatHistoryLine(const FinishedAttempt& attempt, const char* layout,
                      std::time_t when, char* out, int size,
                      const char* drillKeys) {
  char stamp[32];
  std::tm utc;
  // The time is written in UTC, as the Z says. A time that cannot be broken down or formatted gets
  // a fixed stamp, so the line keeps its usual form.
  if (gmtime_r(&when, &utc) == nullptr ||
      std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
    std::strcpy(stamp, "1970-01-01T00:00:00Z");
  }
  char name[16];
  CopyName(layout, name, sizeof name);
  const TypingCounts& counts = *attempt.Counts;

  Writer w{out, size};
  // The first key has no comma before it; each later piece brings its own.
  w.Add("{\"v\":%d", HISTORY_VERSION);
  w.AddString(",\"time\":\"%s\"", stamp);
  // Stages count from 0 in memory and from 1 in the file; ParseHistoryLine takes the 1 off again.
  w.Add(",\"stage\":%d", attempt.Stage + 1);
  w.AddString(",\"outcome\":\"%s\"", OutcomeName(attempt.Outcome));
  w.AddString(",\"layout\":\"%s\"", name);
  w.Add(",\"kills\":%d", attempt.Kills);
  w.Add(",\"hp\":%d", attempt.Hp);
  w.Add(",\"live_frames\":%d", counts.LiveFrames);
  // Only a slower attempt says so: full-speed lines stay as they were.
  if (SpeedPercent != 100) w.Add(",\"speed\":%d", SpeedPercent);
  w.Array("correct", counts.Correct);
  w.Array("reaction_frames", counts.ReactionFrames);
  w.Cells("confused", counts.Confused);
  w.Array("reach_frames", counts.ReachFrames);
  w.Text(",\"pairs\":[");
  bool first = true;
  for (int a = 0; a < LETTER_COUNT; ++a) {
    for (int b = 0; b < LETTER_COUNT; ++b) {
      // The count decides whether a pair is written. Cells cannot do this, as each entry joins two
      // tables: [first, second, frames, count].
      if (counts.PairCount[a][b] == 0) continue;
      w.Add(first ? "[%d" : ",[%d", a);
      w.Add(",%d", b);
      w.Add(",%d", counts.PairFrames[a][b]);
      w.Add(",%d]", counts.PairCount[a][b]);
      first = false;
    }
  }
  w.Text("]");
  w.Add(",\"gaps\":[%d", counts.GapCount);
  w.Add(",%d", counts.GapFrames);
  w.Long(",%lld]", counts.GapSquares);
  w.Array("finger_correct", counts.FingerCorrect);
  w.Array("finger_missed", counts.FingerMissed);
  w.Cells("finger_reach", counts.FingerReach);
  // Written just when there is something to say; a line without the key reads back as zeros.
  if (counts.UnletteredCorrect != 0 || counts.UnletteredMissed != 0) {
    w.Add(",\"unlettered\":[%d", counts.UnletteredCorrect);
    w.Add(",%d]", counts.UnletteredMissed);
  }
  if (drillKeys != nullptr) {
    // One place per letter and the terminating zero; CopyLetters cuts whatever goes beyond that.
    char keys[LETTER_COUNT + 1];
    CopyLetters(drillKeys, keys, sizeof keys);
    w.AddString(",\"mode\":\"drill\",\"keys\":\"%s\"", keys);
  }
  w.Text("}\n");
  // The one place where a piece that did not fit, anywhere above, shows up.
  return w.ok ? w.used : -1;
}

// Reads one line without its newline, the keys in any order. On false the entry may be partly
// filled and must not be used.
bool ParseHistoryLine(const char* begin, const char* end, HistoryEntry& entry) {
  // Keys missing from the line must read as zero, and FingersFromLetters and the sparse tables
  // build on that. Speed is the exception: a line without it was played at 100, so it is set after
  // the clearing.
  std::memset(&entry, 0, sizeof entry);
  entry.Speed = 100;
  Scanner s{begin, end};
  bool haveVersion = false, haveStage = false, haveLive = false;
  bool haveCorrect = false, haveReaction = false, haveConfused = false;
  bool haveFingers = false;
  if (!s.Take('{')) return false;
  if (!s.Peek('}')) {
    do {
      const char* key;
      int length;
      if (!s.String(key, length) || !s.Take(':')) return false;
      bool ok = true;
      if (Is(key, length, "v")) {
        ok = s.Count(entry.Version) && entry.Version >= 1;
        haveVersion = true;
      } else if (Is(key, length, "time")) {
        const char* text;
        int n;
        ok = s.String(text, n);
        if (ok) CopyRaw(text, n, entry.Time, sizeof entry.Time);
      } else if (Is(key, length, "stage")) {
        ok = s.Count(entry.Stage) && entry.Stage >= 1 &&
             entry.Stage <= STAGE_COUNT;
        // From the file's 1 to STAGE_COUNT to an index from 0, which callers use for arrays by
        // stage.
        entry.Stage -= 1;
        haveStage = true;
      } else if (Is(key, length, "outcome")) {
        const char* text = nullptr;
        int n = 0;
        ok = s.String(text, n);
        // Any other name, such as "other" or one not known here, is read as ATTEMPT_LEFT instead
        // of failing the line.
        entry.Outcome = ATTEMPT_LEFT;
        for (int outcome : {ATTEMPT_CLEAR, ATTEMPT_GAME_OVER}) {
          if (ok && Is(text, n, OutcomeName(outcome))) entry.Outcome = outcome;
        }
      } else if (Is(key, length, "layout")) {
        const char* text;
        int n;
        ok = s.String(text, n);
        if (ok) CopyRaw(text, n, entry.Layout, sizeof entry.Layout);
      } else if (Is(key, length, "kills")) {
        ok = s.Count(entry.Kills);
      } else if (Is(key, length, "hp")) {
        ok = s.Count(entry.Hp);
      } else if (Is(key, length, "speed")) {
        ok = s.Count(entry.Speed) && entry.Speed >= 50 && entry.Speed <= 100;
      } else if (Is(key, length, "live_frames")) {
        ok = s.Count(entry.Counts.LiveFrames);
        haveLive = true;
      } else if (Is(key, length, "correct")) {
        ok = s.Counts(entry.Counts.Correct);
        haveCorrect = true;
      } else if (Is(key, length, "reaction_frames")) {
        ok = s.Counts(entry.Counts.ReactionFrames);
        haveReaction = true;
      } else if (Is(key, length, "confused")) {
        ok = s.Pairs(entry.Counts);
        haveConfused = true;
      } else if (Is(key, length, "reach_frames")) {
        ok = s.Counts(entry.Counts.ReachFrames);
        // Tells a line that carried reach frames, even if all zero, from one that has none.
        entry.Counts.HasReach = 1;
      } else if (Is(key, length, "pairs")) {
        ok = s.KeyPairs(entry.Counts);
      } else if (Is(key, length, "gaps")) {
        ok = s.Gaps(entry.Counts);
      } else if (Is(key, length, "finger_correct")) {
        ok = s.Counts(entry.Counts.FingerCorrect);
        // finger_correct alone decides whether the finger counts are worked out from the letters
        // at the end.
        haveFingers = true;
      } else if (Is(key, length, "finger_missed")) {
        ok = s.Counts(entry.Counts.FingerMissed);
      } else if (Is(key, length, "finger_reach")) {
        ok = s.FingerTimes(entry.Counts);
      } else if (Is(key, length, "unlettered")) {
        ok = s.Take('[') && s.Count(entry.Counts.UnletteredCorrect) &&
             s.Take(',') && s.Count(entry.Counts.UnletteredMissed) &&
             s.Take(']');
      } else if (Is(key, length, "mode")) {
        const char* text = nullptr;
        int n = 0;
        ok = s.String(text, n);
        entry.Drill = ok && Is(text, n, "drill") ? 1 : 0;
      } else if (Is(key, length, "keys")) {
        const char* text = nullptr;
        int n = 0;
        ok = s.String(text, n);
        if (ok) {
          char raw[LETTER_COUNT + 1];
          // The text is first cut to the size of raw, then reduced to letters, so characters that
          // are dropped still use up room.
          CopyRaw(text, n, raw, sizeof raw);
          CopyLetters(raw, entry.DrillKeys, sizeof entry.DrillKeys);
        }
      } else {
        // An unknown key is no error, but its value must still be well-formed enough to step over.
        ok = s.Skip(1);
      }
      if (!ok) return false;
    } while (s.Take(','));
  }
  if (!s.Take('}')) return false;
  s.Space();
  // Anything after the closing brace refuses the line, so two objects run together are not taken
  // for one. Space does not skip a newline, so end must lie before it.
  if (s.p != s.end) return false;
  if (!haveVersion || !haveStage || !haveLive || !haveCorrect) return false;
  // What version 1 writes must all be there; a newer one is read for what
  // it shares.
  if (entry.Version == HISTORY_VERSION && (!haveReaction || !haveConfused)) {
    return false;
  }
  // Done after the loop because the letter counts it uses may stand anywhere in the line.
  if (!haveFingers) FingersFromLetters(entry.Counts);
  return true;
}
