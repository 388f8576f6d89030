// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>

#include "history/history.h"
#include "history/history_transfer.h"
#include "platform/files/stop_signals.h"

namespace {

// An attempt is the same attempt when its time, stage, live frames, hits
// and misses are: what a CSV row keeps of it too.
std::uint64_t AttemptKey(const HistoryEntry& e) {
  // The key is a 64-bit FNV-1a hash of the fields joined with '|', so neighbouring numbers cannot
  // run together: hits 12 and misses 3 give "12|3", hits 1 and misses 23 give "1|23".
  char text[96];
  const int n = std::snprintf(text, sizeof text, "%s|%d|%d|%d|%d", e.Time,
                              e.Stage, e.Counts.LiveFrames,
                              TotalCorrect(e.Counts), TotalConfused(e.Counts));
  std::uint64_t hash = 14695981039346656037ULL;
  // snprintf returns the length the text would have had, so the second bound keeps the loop inside
  // the buffer when the text was cut.
  for (int i = 0; i < n && i < static_cast<int>(sizeof text); ++i) {
    hash = (hash ^ static_cast<unsigned char>(text[i])) * 1099511628211ULL;
  }
  return hash;
}

// The state of one import. The known history fills seen first; then each candidate goes through
// Offer, which counts it as bad, as a duplicate, or hands it to Append.
struct Merge {
  Merge(const std::string& to, const std::string& from)
      : history(to), file(from) {}
  // Both paths are references, so the strings given to the constructor must outlive the Merge.
  const std::string& history;
  const std::string& file;
  std::unordered_set<std::uint64_t> seen;
  long long added = 0;
  long long duplicates = 0;
  long long bad = 0;
  // Set once an append is given up; from then on Offer returns at once, and the CSV and document
  // readers stop.
  bool failed = false;
  char line[HISTORY_LINE_MAX];

  void Bad(const char* where, const char* why) {
    bad += 1;
    std::fprintf(stderr, "sorvelin: %s: %s: %s, skipped\n", file.c_str(), where,
                 why);
  }

  // One attempt of the file, its text on one line (no newline).
  void Offer(const char* text, int length, const char* where) {
    // An attempt offered after a failed append is neither counted nor reported.
    if (failed) return;
    HistoryEntry entry;
    // The length is checked before the copy into line: HISTORY_LINE_MAX - 2 is the longest text
    // taken, which leaves room for the newline added below.
    if (length <= 0 || length >= HISTORY_LINE_MAX - 1 ||
        !ParseHistoryLine(text, text + length, entry)) {
      Bad(where, "not an attempt of the typing history");
      return;
    }
    // The insert tests and records in one step, so an attempt that stands twice in the imported
    // file is also added once and then counted as a duplicate.
    if (!seen.insert(AttemptKey(entry)).second) {
      duplicates += 1;
      return;
    }
    // The text is copied as it stands rather than formatted anew, so keys the parser merely skips
    // are kept in the history.
    std::memmove(line, text, length);
    line[length] = '\n';
    Append(length + 1);
  }

  // Another program's append holds the lock a moment at most: a few
  // seconds' tries, then the import stops (what it added stays).
  void Append(int length) {
    std::string error;
    // 300 tries with 10 ms between them make about 3 seconds. A result that is neither written nor
    // failed means try again; a stop signal ends the wait early.
    for (int tries = 0; tries < 300; ++tries) {
      const HistoryAppend result =
          TryAppendHistoryLine(history, line, length, error);
      if (result == HISTORY_APPEND_WRITTEN) {
        added += 1;
        return;
      }
      if (result == HISTORY_APPEND_FAILED || StopSignal() != 0) break;
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    // No error text means the loop ended without a failed write, so the lock is named as the
    // reason.
    if (error.empty()) error = "another program kept it locked";
    std::fprintf(stderr, "sorvelin: cannot add to %s: %s\n", history.c_str(),
                 error.c_str());
    failed = true;
  }
};

// ReadHistory's callback for the history being added to: it records keys and writes nothing.
void NoteKnown(const HistoryEntry& entry, void* context) {
  static_cast<Merge*>(context)->seen.insert(AttemptKey(entry));
}

// ReadHistory's callback for an imported history file. It passes the raw line on, so such a file
// gets the same duplicate and length checks as the other kinds.
void OfferLine(const HistoryEntry& entry, void* context) {
  static_cast<Merge*>(context)->Offer(entry.Line, entry.LineLength,
                                      "a line too long to add");
}

// ---- A file read a piece at a time.

struct Pieces {
  int fd = -1;
  char buffer[64 * 1024];
  int used = 0;
  int at = 0;
  bool error = false;

  // Gives the next byte as 0 to 255, or -1 at the end or on a read error, which the error field
  // tells apart. The unsigned cast keeps a 0xFF byte from looking like -1.
  int Next() {
    if (at == used) {
      ssize_t n;
      do {
        n = read(fd, buffer, sizeof buffer);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        error = n < 0;
        return -1;
      }
      used = static_cast<int>(n);
      at = 0;
    }
    return static_cast<unsigned char>(buffer[at++]);
  }
};

bool IsPlain(char c) {
  // None of these characters needs escaping in a JSON string, so LineOfRow can put a text made of
  // them between quotes unchanged.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
         c == '.' || c == '+';
}

bool WholeNumber(const std::string& text, int& value) {
  // Seven digits at most keep atoi within an int. This is looser than the history parser: 1000001
  // passes here, but Offer then refuses the line because Scanner::Count stops at 1000000.
  if (text.empty() || text.size() > 7) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return true;
}

// One CSV row as --stats-csv writes it, turned into a history line with its
// hits and misses kept as totals (the row has no letters). Rows written
// before the speed column are attempts at full speed.
bool LineOfRow(const std::string& row, std::string& out) {
  std::string field[13];
  int count = 0;
  for (char c : row) {
    if (c == ',') {
      // count is the number of commas so far and also the index of the current field, so the
      // thirteenth comma must be refused before it indexes past field[12].
      if (++count == 13) return false;
    } else if (c != '\r') {
      field[count] += c;
    }
  }
  // 11 commas are the 12 columns without speed, 12 commas the 13 with it. Columns 9 to 11
  // (accuracy, kpm, wpm) are not read, as they follow from the others.
  if (count != 11 && count != 12) return false;
  int speed = 100;
  if (count == 12 &&
      (!WholeNumber(field[12], speed) || speed < 50 || speed > 100)) {
    return false;
  }
  // Time and layout go into the JSON as they are, so both must be plain; the limit of 31
  // characters also bounds what head has to hold.
  for (const std::string* f : {&field[0], &field[3]}) {
    if (f->empty() || f->size() > 31) return false;
    for (char c : *f) {
      if (!IsPlain(c)) return false;
    }
  }
  if (field[2] != OutcomeName(ATTEMPT_CLEAR) &&
      field[2] != OutcomeName(ATTEMPT_GAME_OVER)) {
    return false;
  }
  int stage, kills, hp, live, correct, missed;
  if (!WholeNumber(field[1], stage) || stage < 1 || stage > STAGE_COUNT ||
      !WholeNumber(field[4], kills) || !WholeNumber(field[5], hp) ||
      !WholeNumber(field[6], live) || !WholeNumber(field[7], correct) ||
      !WholeNumber(field[8], missed)) {
    return false;
  }
  // ParseHistoryLine wants one count per letter, so the arrays are written in full as zeros; with
  // three letters this would be [0,0,0].
  std::string zeros = "[0";
  for (int i = 1; i < LETTER_COUNT; ++i) zeros += ",0";
  zeros += "]";
  char head[256];
  std::snprintf(head, sizeof head,
                "{\"v\":1,\"time\":\"%s\",\"stage\":%d,\"outcome\":\"%s\","
                "\"layout\":\"%s\",\"kills\":%d,\"hp\":%d,\"live_frames\":%d,",
                field[0].c_str(), stage, field[2].c_str(), field[3].c_str(),
                kills, hp, live);
  // As the game writes a slower attempt's line.
  char pace[24] = "";
  // With no speed key the parser takes 100, so a full-speed row needs none.
  if (speed != 100) std::snprintf(pace, sizeof pace, "\"speed\":%d,", speed);
  char tail[64];
  std::snprintf(tail, sizeof tail, ",\"confused\":[],\"unlettered\":[%d,%d]}",
                correct, missed);
  out = std::string(head) + pace + "\"correct\":" + zeros +
        ",\"reaction_frames\":" + zeros + tail;
  return true;
}

constexpr const char* kCsvHeader = "time,stage,outcome,layout,kills,hp";

void MergeCsv(Merge& m, Pieces& in) {
  std::string row;
  long long number = 1;
  bool tooLong = false;
  for (;;) {
    const int c = in.Next();
    if (c >= 0 && c != '\n') {
      // A row past 1024 bytes is read on to its newline but no longer stored, so one endless line
      // cannot fill the memory and the next row starts cleanly.
      if (row.size() < 1024) {
        row += static_cast<char>(c);
      } else {
        tooLong = true;
      }
      continue;
    }
    if (number > 1 && (!row.empty() || tooLong)) {
      char where[32];
      std::snprintf(where, sizeof where, "line %lld", number);
      std::string line;
      if (tooLong || !LineOfRow(row, line)) {
        m.Bad(where, "not a row of --stats-csv");
      } else {
        m.Offer(line.data(), static_cast<int>(line.size()), where);
      }
    }
    if (c < 0 || m.failed) return;
    row.clear();
    tooLong = false;
    number += 1;
  }
}

// The document: each element of its "attempts" array is offered, its
// line breaks made spaces; the rest of the document is passed over.
void MergeDocument(Merge& m, Pieces& in) {
  int depth = 0;
  bool inString = false, escaped = false;
  std::string key;        // the last string at the top level
  bool keyDone = false;   // and its colon seen
  int attemptsDepth = 0;  // the attempts array's depth once open
  std::string element;
  bool tooLong = false;
  long long number = 0;
  long long lineNumber = 1;
  long long elementLine = 1;
  for (int c; (c = in.Next()) >= 0;) {
    const char ch = static_cast<char>(c);
    if (ch == '\n') lineNumber += 1;
    // Taken before this byte changes the depth: an element's closing bracket is therefore stored
    // here, while its opening one is not and is put in by element.assign below.
    const bool inElement = attemptsDepth > 0 && depth > attemptsDepth;
    if (inElement) {
      if (element.size() < static_cast<std::size_t>(HISTORY_LINE_MAX)) {
        element += ch == '\n' || ch == '\r' ? ' ' : ch;
      } else {
        tooLong = true;
      }
    }
    // Inside a string, brackets, commas and colons are text, so nothing below may see them; an
    // escaped quote does not end the string.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        inString = false;
      } else if (depth == 1 && !keyDone && key.size() < 32) {
        key += ch;
      }
      continue;
    }
    if (ch == '"') {
      inString = true;
      if (depth == 1 && !keyDone) key.clear();
      // A bare string in the array is a bad entry too; it is counted here because the quote never
      // reaches the branch for other stray values.
      if (attemptsDepth > 0 && depth == attemptsDepth) {
        number += 1;
        char where[64];
        std::snprintf(where, sizeof where, "attempt %lld (line %lld)", number,
                      lineNumber);
        m.Bad(where, "not an object");
      }
    } else if (ch == ':' && depth == 1) {
      // From the colon to the next top-level comma the key is held, so a string value such as the
      // "x" in "format":"x" does not replace it.
      keyDone = true;
    } else if (ch == ',' && depth == 1) {
      keyDone = false;
    } else if (ch == '{' || ch == '[') {
      depth += 1;
      if (depth == 2 && ch == '[' && keyDone && key == "attempts") {
        attemptsDepth = 2;
      } else if (attemptsDepth > 0 && depth == attemptsDepth + 1) {
        element.assign(1, ch);
        tooLong = false;
        elementLine = lineNumber;
      }
    } else if (ch == '}' || ch == ']') {
      // The depth is still that of the element here, since it is lowered after this block. An
      // inner array as an element also arrives here, and the parser refuses it for not starting
      // with '{'.
      if (attemptsDepth > 0 && depth == attemptsDepth + 1) {
        number += 1;
        char where[64];
        std::snprintf(where, sizeof where, "attempt %lld (line %lld)", number,
                      elementLine);
        if (tooLong) {
          m.Bad(where, "longer than any attempt");
        } else {
          m.Offer(element.data(), static_cast<int>(element.size()), where);
        }
        if (m.failed) return;
      }
      if (depth == attemptsDepth) attemptsDepth = 0;
      depth -= 1;
      // The outermost bracket has closed; whatever follows it is not read.
      if (depth <= 0) return;
    } else if (attemptsDepth > 0 && depth == attemptsDepth && ch != ',' &&
               ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t') {
      // Something in the array that is not an object: one bad entry each.
      number += 1;
      char where[64];
      std::snprintf(where, sizeof where, "attempt %lld (line %lld)", number,
                    lineNumber);
      m.Bad(where, "not an object");
      // Pass over the rest of it up to the next comma or the array's end.
      int d;
      while ((d = in.Next()) >= 0 && d != ',' && d != ']') {
        if (d == '\n') lineNumber += 1;
      }
      // The inner loop has taken the ']' itself, so the main loop will not see it and the array
      // has to be closed here.
      if (d == ']') {
        attemptsDepth = 0;
        depth -= 1;
      }
      if (d < 0) return;
    }
  }
}

}  // namespace

bool ImportHistory(const std::string& path, const std::string& file,
                   std::FILE* out) {
  // Loading the known attempts comes before any offer; otherwise attempts already in the history
  // would be added again.
  Merge m(path, file);
  std::string error;
  if (!ReadHistory(path, NoteKnown, &m, error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return false;
  }
  // Taken now because seen grows during the import. It counts distinct keys, so two equal lines in
  // the history count once.
  const long long known = static_cast<long long>(m.seen.size());
  // Static storage lasts from one call to the next, so the assignment below resets position,
  // descriptor and error for each import.
  static Pieces in;
  in = Pieces{};
  // O_NONBLOCK keeps the open from waiting on a pipe with no writer; the S_ISREG check then turns
  // away whatever is not a regular file.
  in.fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat info;
  if (in.fd < 0 || fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "sorvelin: cannot import %s: %s\n", file.c_str(),
                 in.fd < 0 ? std::strerror(errno) : "not a file");
    if (in.fd >= 0) close(in.fd);
    return false;
  }
  // What kind of file: the first bytes tell.
  char head[64] = {};
  // pread leaves the file offset at 0, so the readers below still start at the first byte. One
  // byte less than head holds is read, so the text stays zero-terminated for the string functions.
  const ssize_t n = pread(in.fd, head, sizeof head - 1, 0);
  const char* p = head;
  if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  const char* kind = "history";
  // The CSV header is tried first. A '{' with no "v" key within the bytes read is taken for a
  // document, since history lines start with "v"; everything else goes to the history reader.
  if (std::strncmp(p, kCsvHeader, std::strlen(kCsvHeader)) == 0) {
    kind = "CSV";
    MergeCsv(m, in);
  } else if (std::strncmp(p, "{\"format\":", 10) == 0 ||
             (p[0] == '{' && std::strstr(p, "\"v\"") == nullptr)) {
    kind = "document";
    MergeDocument(m, in);
  } else {
    // ReadHistory opens the file by its path, so this descriptor is done with; -1 makes the error
    // check and the close below pass it by.
    close(in.fd);
    in.fd = -1;
    // A history file: its own reader names damaged lines.
    if (!ReadHistory(file, OfferLine, &m, error)) {
      std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
      return false;
    }
  }
  // A read error looks like the end of the file to the CSV and document readers, so it is asked
  // for here. Attempts added before it stay in the history.
  const bool readError = in.fd >= 0 && in.error;
  if (in.fd >= 0) close(in.fd);
  if (readError) {
    std::fprintf(stderr, "sorvelin: cannot read %s\n", file.c_str());
    return false;
  }
  std::fprintf(out,
               "Imported %lld attempt%s from %s (%s) into %s, which had "
               "%lld; %lld already there, %lld bad entr%s skipped\n",
               m.added, m.added == 1 ? "" : "s", file.c_str(), kind,
               path.c_str(), known, m.duplicates, m.bad,
               m.bad == 1 ? "y" : "ies");
  // The counts are printed even when an append failed, as some attempts may have been added before
  // it; the result still says the import did not finish.
  return !m.failed;
}
