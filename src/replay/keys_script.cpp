// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/keys_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/letters.h"
#include "platform/files/file_input.h"

namespace {

// Turns the text of a keys file into key events ordered by frame, and plays them into a key-state
// array. LoadKeyScript reads the file and hands it to ParseKeyScriptText, which splits it into
// lines, has ParseKeyScriptLine append the events of each, and sorts them at the end.
// ApplyKeyScript relies on that order, as it walks forward with a position its caller keeps
// between calls. KeyScriptCode and KeyScriptName translate between names and codes, so that what
// the recorder writes can be read back.
struct NamedKey {
  const char* name;
  unsigned char code;
};

// Names are in capitals because KeyScriptCode raises its input with Upper before comparing. Two
// names may share a code, as ESC and ESCAPE do.
constexpr NamedKey kNamedKeys[] = {
    {"SPACE", 0x39},  {"ESCAPE", 0x01}, {"ESC", 0x01},  {"ENTER", 0x1C},
    {"RETURN", 0x1C}, {"F1", 0x3B},     {"F2", 0x3C},   {"F3", 0x3D},
    {"F4", 0x3E},     {"F5", 0x3F},     {"F6", 0x40},   {"F7", 0x41},
    {"F8", 0x42},     {"F9", 0x43},     {"F10", 0x44},  {"F11", 0x57},
    {"F12", 0x58},    {"UP", 0xC8},     {"DOWN", 0xD0}, {"LEFT", 0xCB},
    {"RIGHT", 0xCD},
};

std::string Upper(std::string s) {
  // The cast is needed because toupper is undefined for a negative char, which bytes above 0x7F
  // can be.
  for (char& c : s) c = static_cast<char>(std::toupper((unsigned char)c));
  return s;
}

// A decimal number that fits 32 bits, nothing else.
bool ParseU32(const std::string& word, std::uint32_t& value) {
  // Ten digits are enough for 4294967295, and they keep strtoull far from its own limit, so the
  // range check below sees the true number. Leading zeros count toward the ten.
  if (word.empty() || word.size() > 10) return false;
  for (char c : word) {
    if (!std::isdigit((unsigned char)c)) return false;
  }
  const unsigned long long v = std::strtoull(word.c_str(), nullptr, 10);
  if (v > 0xFFFFFFFFull) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

int KeyScriptCode(const std::string& rawName) {
  const std::string name = Upper(rawName);
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    return LetterCode(name[0]);
  }
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
    // The codes of 1 to 9 run in a row from 0x02, so "5" gives 0x06. Zero comes after nine on the
    // keyboard, at 0x0B, and is handled apart.
    return 0x02 + (name[0] - '1');
  }
  if (name == "0") return 0x0B;
  for (const NamedKey& key : kNamedKeys) {
    if (name == key.name) return key.code;
  }
  // Upper has already turned "0x1c" into "0X1C", hence the capital X. Exactly two hex digits keep
  // the result within 0 to 255.
  if (name.size() == 4 && name[0] == '0' && name[1] == 'X' &&
      std::isxdigit((unsigned char)name[2]) &&
      std::isxdigit((unsigned char)name[3])) {
    return static_cast<int>(std::strtol(name.c_str() + 2, nullptr, 16));
  }
  return -1;
}

// out needs 8 bytes: the longest name, ESCAPE, takes 7 with its end mark. Keys without a name
// here, digits among them, are written in the 0xNN form, which KeyScriptCode reads back.
void KeyScriptName(unsigned char code, char* out) {
  if (const char letter = LetterOfCode(code)) {
    out[0] = letter;
    out[1] = '\0';
    return;
  }
  switch (code) {
    case 0x39:
      std::strcpy(out, "SPACE");
      return;
    case 0x01:
      std::strcpy(out, "ESCAPE");
      return;
    case 0x58:
      std::strcpy(out, "F12");
      return;
    default:
      std::snprintf(out, 8, "0x%02X", code);
  }
}

bool ParseKeyScriptLine(const std::string& rawLine, KeyScript& script,
                        std::string& error) {
  // Without a # find gives npos, and substr then takes the whole line.
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::istringstream words(line);
  std::vector<std::string> w;
  for (std::string word; words >> word;) w.push_back(word);
  if (w.empty()) return true;

  if (Upper(w[0]) == "SEED") {
    std::uint32_t seed = 0;
    if (w.size() != 2 || !ParseU32(w[1], seed)) {
      error = "expected \"seed N\" with N from 0 to 4294967295";
      return false;
    }
    script.haveSeed = true;
    script.seed = seed;
    return true;
  }
  if (w.size() != 3) {
    error = "expected \"FRAME down|up|tap KEY\"";
    return false;
  }
  std::uint32_t frame = 0;
  if (!ParseU32(w[0], frame)) {
    error = "\"" + w[0] + "\" is not a frame number";
    return false;
  }
  const int code = KeyScriptCode(w[2]);
  if (code < 0) {
    error = "unknown key \"" + w[2] + "\"";
    return false;
  }
  const std::string action = Upper(w[1]);
  const unsigned char c = static_cast<unsigned char>(code);
  if (action == "DOWN") {
    script.events.push_back({frame, c, true});
  } else if (action == "UP") {
    script.events.push_back({frame, c, false});
  } else if (action == "TAP") {
    // FRAME + 1 would wrap round to 0 here and put the release before the press.
    if (frame == 0xFFFFFFFFu) {
      error = "a tap needs the frame after it";
      return false;
    }
    script.events.push_back({frame, c, true});
    // "5 tap A" adds a press at 5 and a release at 6. The release may land ahead of later lines
    // for frame 5, which the sort in ParseKeyScriptText puts right.
    script.events.push_back({frame + 1, c, false});
  } else {
    error = "\"" + w[1] + "\" is not down, up or tap";
    return false;
  }
  return true;
}

bool ParseKeyScriptText(const std::string& text, KeyScript& script,
                        std::string& error) {
  script = KeyScript();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    error =
        "1: the file starts with a UTF-8 byte-order mark; save it as "
        "plain text without one";
    return false;
  }
  // Lines end in LF, CR LF or a lone CR (as old Mac editors save them).
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ++number;
    if (line.find('\0') != std::string::npos) {
      error = std::to_string(number) +
              ": the line holds a NUL byte (this is not a text file)";
      return false;
    }
    std::string reason;
    if (!ParseKeyScriptLine(line, script, reason)) {
      error = std::to_string(number) + ": " + reason;
      return false;
    }
    start = end + 1;
    // Skips the LF of a CR LF pair, so the pair counts as one line and the numbers in errors stay
    // right. At the end of the text the size test comes first, so nothing past it is read.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
      ++start;
    }
  }
  // Events of one frame keep the file's order.
  std::stable_sort(
      script.events.begin(), script.events.end(),
      [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
  return true;
}

bool LoadKeyScript(const std::string& path, KeyScript& script,
                   std::string& error) {
  // A keys file a person could write is far below this; a larger one (or
  // /dev/zero) is refused before anything is read.
  constexpr std::size_t kMaxKeysFileBytes = 64u << 20;
  std::string text;
  std::string reason;
  if (!ReadWholeFile(path, kMaxKeysFileBytes, text, reason)) {
    error = path + ": cannot read keys file: " + reason;
    return false;
  }
  if (!ParseKeyScriptText(text, script, reason)) {
    // reason already begins with the line number, so the result reads "path:3: reason".
    error = path + ":" + reason;
    return false;
  }
  return true;
}

void ApplyKeyScript(const KeyScript& script, std::uint32_t frame,
                    std::size_t& next, unsigned char* state) {
  // Using <= also catches up on frames that were skipped. Only the keys named by events are
  // touched, so a key stays down in state until its release, and the caller must pass the same
  // state and next each time.
  while (next < script.events.size() && script.events[next].frame <= frame) {
    const KeyEvent& e = script.events[next++];
    state[e.code] = e.down ? 1 : 0;
  }
}
