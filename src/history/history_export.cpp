// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "history/history.h"
#include "history/history_transfer.h"
#include "platform/files/file_output.h"

namespace {

// Writes the typing history as one JSON document, with the history's good lines copied into its
// attempts array. ReadHistory drives the visitors WriteAttempt and NoteLayout, which keep their
// state between lines in the struct passed as context. ExportHistory reads the history once to
// copy it, and once before that if the caller names no layout. The output is committed only after
// the reading and the writes have succeeded.
struct Export {
  std::FILE* out;
  long long attempts = 0;
  bool ok = true;
};

void WriteAttempt(const HistoryEntry& entry, void* context) {
  Export& e = *static_cast<Export*>(context);
  // A visitor cannot stop the reading, so after a failed write the remaining lines are passed over
  // here.
  if (!e.ok) return;
  // Each line as it stands: keys this version does not know go along too.
  if (std::fputs(e.attempts == 0 ? "\n" : ",\n", e.out) < 0 ||
      std::fwrite(entry.Line, 1, entry.LineLength, e.out) !=
          static_cast<std::size_t>(entry.LineLength)) {
    e.ok = false;
  }
  // Goes up after the write because the separator depends on it: 0 gives a bare newline, later
  // counts a comma first, so no comma trails.
  e.attempts += 1;
}

struct Newest {
  char layout[16] = "";
};

// Each call overwrites the last, so the layout of the newest good line is left at the end.
void NoteLayout(const HistoryEntry& entry, void* context) {
  Newest& n = *static_cast<Newest*>(context);
  std::snprintf(n.layout, sizeof n.layout, "%s", entry.Layout);
}

// The layout as a plain name, so it cannot break the document.
std::string PlainName(const char* name) {
  std::string plain;
  for (const char* p = name; *p != '\0' && plain.size() < 15; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    plain += ok ? c : '_';
  }
  // A history without attempts leaves the layout empty, and it is then written as "us".
  return plain.empty() ? "us" : plain;
}

}  // namespace

bool ExportHistory(const std::string& path, const std::string& file,
                   const char* layout, const char* version) {
  std::string error;
  Newest newest;
  if (layout == nullptr || layout[0] == '\0') {
    if (!ReadHistory(path, NoteLayout, &newest, error)) {
      std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
      return false;
    }
    layout = newest.layout;
  }
  AtomicFile document;
  if (!document.Begin(file, error)) {
    std::fprintf(stderr, "sorvelin: cannot write %s: %s\n", file.c_str(),
                 error.c_str());
    return false;
  }
  Export e{document.Stream()};
  std::fprintf(e.out,
               "{\"format\":\"sorvelin-history\",\"version\":\"%s\","
               "\"layout\":\"%s\",\"attempts\":[",
               PlainName(version).c_str(), PlainName(layout).c_str());
  if (!ReadHistory(path, WriteAttempt, &e, error)) {
    std::fprintf(stderr, "sorvelin: %s\n", error.c_str());
    return false;
  }
  // With no attempts the array closes on the same line, as "attempts":[]}.
  if (std::fputs(e.attempts > 0 ? "\n]}\n" : "]}\n", e.out) < 0) e.ok = false;
  if (!e.ok) error = std::strerror(errno);
  if (!e.ok || !document.Commit(error)) {
    std::fprintf(stderr, "sorvelin: cannot write %s: %s\n", file.c_str(),
                 error.c_str());
    return false;
  }
  return true;
}
