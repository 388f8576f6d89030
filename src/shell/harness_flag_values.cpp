// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_flag_values.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the text of flag values into numbers and frame ranges, and prints the refusals.
// ParseFrameList cuts its list at commas, reads each bound with ParseUnsigned, then sorts and
// merges what it gathered. A refusal leaves through Fail, whose constant false the caller can
// return as its own result.
bool ParseUnsigned(const char* text, unsigned long long max,
                   unsigned long long& value) {
  // strtoull would skip leading blanks and take a sign, turning "-1" into a huge number, so the
  // first character must be a digit.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  // strtoull reports overflow through errno but never clears it.
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && value <= max;
}

bool Fail(const char* message, const char* detail) {
  // A value is echoed only as far as it helps: a long one is cut.
  const int shown = std::strlen(detail) > 60 ? 60 : -1;
  // A precision of -1 counts as none given, so a short detail prints whole.
  std::fprintf(stderr, "sorvelin: %s%.*s%s\nTry 'sorvelin --help'.\n", message,
               shown, detail, shown < 0 ? "" : "...");
  return false;
}

bool Fail(const std::string& message) { return Fail(message.c_str(), ""); }

// A list costs memory by its items, not by the frames it names.
bool ParseFrameList(const char* text, std::vector<FrameRange>& ranges) {
  const std::string list = text;
  const std::string limits =
      " (frames are numbers from 0 to 4294967295, ranges FIRST-LAST)";
  std::size_t start = 0;
  // With <=, the list "0," gets a last pass at its end, where the empty item is refused.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    unsigned long long from = 0;
    unsigned long long to = 0;
    if (item.empty()) {
      return Fail(
          "--capture-frames has an empty item (two commas in a row, "
          "or one at an end)" +
          limits);
    }
    if (dash == std::string::npos) {
      if (!ParseUnsigned(item.c_str(), kLastFrame, from)) {
        return Fail("--capture-frames: \"" + item + "\" is not a frame" +
                    limits);
      }
      to = from;
    } else if (!ParseUnsigned(item.substr(0, dash).c_str(), kLastFrame, from) ||
               !ParseUnsigned(item.substr(dash + 1).c_str(), kLastFrame, to)) {
      return Fail("--capture-frames: \"" + item + "\" is not a range" + limits);
    } else if (to < from) {
      return Fail("--capture-frames: the range " + item +
                  " ends before it starts" + limits);
    }
    ranges.push_back(
        {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)});
    start = comma + 1;
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const FrameRange& a, const FrameRange& b) {
              return a.first < b.first;
            });
  std::size_t kept = 0;
  for (const FrameRange& r : ranges) {
    // 64 bits keep last + 1 from wrapping to 0 at 4294967295. The + 1 joins touching ranges: 0-5
    // and 6-9 become 0-9.
    if (kept > 0 &&
        std::uint64_t(r.first) <= std::uint64_t(ranges[kept - 1].last) + 1) {
      ranges[kept - 1].last = std::max(ranges[kept - 1].last, r.last);
    } else {
      ranges[kept++] = r;
    }
  }
  ranges.resize(kept);
  return true;
}
