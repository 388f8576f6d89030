// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "platform/files/file_output.h"

namespace {

// Past this a line is someone else's data, not a setting.
constexpr std::size_t kLongestLine = 4096;
// A settings file is a few hundred bytes; more is not read at all.
constexpr std::size_t kLargestFile = 1 << 20;

// Every setting has an entry in kKeys, and its text must match the same key in Apply and ValueOf.
// Known looks names up here, and SettingsText walks the table, so its order is the order in which
// missing keys are appended, each with its comment line above it.
struct Key {
  const char* name;
  const char* comment;
};

constexpr Key kKeys[] = {
    {"language",
     "# language: ja, en, or auto (English unless the locale is Japanese)"},
    {"music_volume", "# music_volume: 0 (silent) to 10 (full); F5/F6 in play"},
    {"effects_volume",
     "# effects_volume: 0 (silent) to 10 (full); F7/F8 in play"},
    {"mute", "# mute: yes or no; F9 in play"},
    {"fullscreen", "# fullscreen: ask (the question at start), window or full"},
    {"layout",
     "# layout: a keyboard layout to use instead of the system's; empty for "
     "none"},
    {"window_scale",
     "# window_scale: the window's size in 640x480s, 1 to 8; 0 fits it to "
     "the screen"},
    {"speed",
     "# speed: the game's pace in percent, 50 to 100 (every frame the same "
     "game, slower)"},
    {"reduce_motion",
     "# reduce_motion: yes or no; yes moves the picture at most a pixel when "
     "the boss is hit and softens the flashes"},
    {"drill", "# drill: yes drills the letters you miss most; D on the title"},
    {"speak_letters",
     "# speak_letters: yes or no; yes says each new letter's name as it "
     "appears"},
    {"bar_marks",
     "# bar_marks: yes or no; yes marks the bars' ends and writes the life "
     "bars' points"},
};

// Only spaces and tabs are cut, and only at the ends. Text of nothing but blanks gives an empty
// string. The length is last - first + 1 because both ends are kept: for "  ab " first is 2 and
// last is 3, so two characters remain.
std::string Trim(const std::string& text) {
  const char* space = " \t";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// A value ends where a comment starts: a # after a space.
std::string ValueText(const std::string& afterEquals) {
  // A # inside a word is part of the value: "a#b" stays whole, while "ja # mine" gives "ja". A #
  // at the very start leaves an empty value.
  std::string value = afterEquals;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '#' &&
        (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value.erase(i);
      break;
    }
  }
  return Trim(value);
}

// Takes plain digits only, so a sign, a dot or an inner space fails. Three characters at most keep
// value at 999 or below, which cannot overflow, and still let "100" through. out is written only
// after the range check, so a failed read leaves the setting as it was.
bool ReadLevel(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// The accepted words are case-sensitive: "Yes" is refused. ValueOf writes only yes and no, the
// first word of each group.
bool ReadYesNo(const std::string& text, bool& out) {
  if (text == "yes" || text == "true" || text == "on" || text == "1") {
    out = true;
    return true;
  }
  if (text == "no" || text == "false" || text == "off" || text == "0") {
    out = false;
    return true;
  }
  return false;
}

// An empty name passes, because the loop has nothing to refuse: that is how "layout =" says there
// is no override. Otherwise every byte must be printable ASCII without a space, so control
// characters and UTF-8 letters are refused.
bool ReadLayoutName(const std::string& text) {
  if (text.size() > 64) return false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= ' ' ||
        static_cast<unsigned char>(c) >= 0x7F) {
      return false;
    }
  }
  return true;
}

// Sets key from value; false (values untouched) when the value is bad.
// meaning says what the key takes, for the message.
bool Apply(Settings& values, const std::string& key, const std::string& value,
           const char*& meaning) {
  // meaning is set before the value is checked, so the caller has it for its message when the
  // check fails. A key that matches no branch falls through to true with nothing changed;
  // ParseSettings calls Known first, so it never gets that far with one.
  if (key == "language") {
    meaning = "ja, en or auto";
    if (value != "ja" && value != "en" && value != "auto") return false;
    values.language = value;
  } else if (key == "music_volume") {
    meaning = "0 to 10";
    return ReadLevel(value, 0, 10, values.musicVolume);
  } else if (key == "effects_volume") {
    meaning = "0 to 10";
    return ReadLevel(value, 0, 10, values.effectsVolume);
  } else if (key == "mute") {
    meaning = "yes or no";
    return ReadYesNo(value, values.mute);
  } else if (key == "fullscreen") {
    meaning = "ask, window or full";
    if (value != "ask" && value != "window" && value != "full") return false;
    values.fullscreen = value;
  } else if (key == "layout") {
    meaning = "a layout name without spaces";
    if (!ReadLayoutName(value)) return false;
    values.layout = value;
  } else if (key == "window_scale") {
    meaning = "0 to 8";
    return ReadLevel(value, 0, 8, values.windowScale);
  } else if (key == "speed") {
    meaning = "50 to 100";
    return ReadLevel(value, 50, 100, values.speed);
  } else if (key == "reduce_motion") {
    meaning = "yes or no";
    return ReadYesNo(value, values.reduceMotion);
  } else if (key == "drill") {
    meaning = "yes or no";
    return ReadYesNo(value, values.drill);
  } else if (key == "speak_letters") {
    meaning = "yes or no";
    return ReadYesNo(value, values.speakLetters);
  } else if (key == "bar_marks") {
    meaning = "yes or no";
    return ReadYesNo(value, values.barMarks);
  }
  return true;
}

// The inverse of Apply: what it returns for a setting must be text Apply accepts, since
// ParseSettings feeds the defaults back through Apply and SettingsText writes this into the file.
// An empty result for a known key means no layout is chosen.
std::string ValueOf(const Settings& values, const std::string& key) {
  if (key == "language") return values.language;
  if (key == "music_volume") return std::to_string(values.musicVolume);
  if (key == "effects_volume") return std::to_string(values.effectsVolume);
  if (key == "mute") return values.mute ? "yes" : "no";
  if (key == "fullscreen") return values.fullscreen;
  if (key == "layout") return values.layout;
  if (key == "window_scale") return std::to_string(values.windowScale);
  if (key == "speed") return std::to_string(values.speed);
  if (key == "reduce_motion") return values.reduceMotion ? "yes" : "no";
  if (key == "drill") return values.drill ? "yes" : "no";
  if (key == "speak_letters") return values.speakLetters ? "yes" : "no";
  if (key == "bar_marks") return values.barMarks ? "yes" : "no";
  return std::string();
}

bool Known(const std::string& key) {
  for (const Key& k : kKeys) {
    if (key == k.name) return true;
  }
  return false;
}

// The key a line sets, or "" for comments, blanks and lines read as nothing.
std::string KeyOfLine(const std::string& line) {
  // The same lines are skipped here as in ParseSettings. If the two differed, SettingsText could
  // rewrite a line that reading ignores, and the saved value would not take effect.
  if (line.size() > kLongestLine) return std::string();
  const std::string text = Trim(line);
  if (text.empty() || text[0] == '#' || text[0] == ';') return std::string();
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::string();
  return Trim(text.substr(0, equals));
}

// A file of thousands of faults is named in a few lines, not thousands.
constexpr std::size_t kMessagesMax = 20;

// Messages past the limit are only counted in unsaid; ParseSettings adds one closing line with
// that count. With 25 faults the list holds 20 messages and then "5 more faults like these are not
// listed".
void Say(SettingsFile& file, std::size_t& unsaid, std::string message) {
  if (file.messages.size() < kMessagesMax) {
    file.messages.push_back(std::move(message));
  } else {
    ++unsaid;
  }
}

}  // namespace

std::string DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative XDG_CONFIG_HOME is treated as unset, as the XDG base directory rules ask, and HOME
  // is tried instead.
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    folder = std::string(home) + "/.config";
  }
  return folder + "/sorvelin/settings.ini";
}

SettingsFile ParseSettings(const std::string& bytes) {
  SettingsFile file;
  std::string text = bytes;
  // The mark is taken off so that it does not become part of the first key, and remembered so that
  // SettingsText can put it back. On text shorter than three bytes compare just reports a
  // difference.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    file.bom = true;
    text.erase(0, 3);
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // One line ending in CR LF marks the whole file, and a rewrite then ends every line that way.
    if (!line.empty() && line.back() == '\r') {
      file.crlf = true;
      line.pop_back();
    }
    file.lines.push_back(line);
    // Stepping past the newline means a final one adds no empty line: "a\n" gives one line,
    // "a\n\nb" gives three.
    start = end + 1;
  }

  // Sets, so a file of many keys costs no more than its length.
  std::set<std::string> set;
  // Holds both unknown keys and repeated known ones. A key is one or the other, so the two uses
  // cannot hide each other's message.
  std::set<std::string> warned;
  std::size_t unsaid = 0;
  const Settings defaults;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    const std::string where = "line " + std::to_string(i + 1);
    if (line.size() > kLongestLine) {
      Say(file, unsaid, where + " is too long to be a setting; ignored");
      continue;
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
      Say(file, unsaid, where + " is not \"key = value\"; ignored");
      continue;
    }
    const std::string key = Trim(trimmed.substr(0, equals));
    const std::string value = ValueText(trimmed.substr(equals + 1));
    if (!Known(key)) {
      // insert reports true only the first time, so an unknown key on many lines is named once.
      // The line itself stays in file.lines, which is how a rewrite keeps it.
      if (warned.insert(key).second) {
        Say(file, unsaid,
            "unknown key \"" + key.substr(0, 40) + "\" is kept but not used");
      }
      continue;
    }
    // The order of the two tests matters: warned is touched only when the key was already in set.
    // With three mute lines the first fills set, the second gives the message and the third is
    // silent.
    if (!set.insert(key).second && warned.insert(key).second) {
      Say(file, unsaid, key + " is set more than once; the last one counts");
    }
    const char* meaning = "";
    Settings tried = file.values;
    if (Apply(tried, key, value, meaning)) {
      file.values = tried;
    } else {
      // The default, not an earlier line: a bad value means "not set".
      Settings fallback = file.values;
      // The default goes through Apply as text, so no second list of fields is needed here. With
      // "speed = 80" followed by "speed = 40", 40 is below 50 and the speed becomes 100.
      Apply(fallback, key, ValueOf(defaults, key), meaning);
      file.values = fallback;
      Say(file, unsaid,
          key + " = " + value.substr(0, 40) + " is not valid (" + meaning +
              "); using " +
              (ValueOf(defaults, key).empty() ? std::string("none")
                                              : ValueOf(defaults, key)));
    }
  }
  if (unsaid > 0) {
    file.messages.push_back(std::to_string(unsaid) +
                            " more faults like these are not listed");
  }
  return file;
}

SettingsFile ReadSettingsFile(const std::string& path) {
  struct stat info {};
  // Checked before opening, because opening a named pipe for reading would wait for a writer. When
  // stat itself fails, the open below decides what is reported.
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    SettingsFile none;
    none.messages.push_back("is not a file; using the defaults");
    none.tooLarge = true;  // and nothing is written in its place
    return none;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SettingsFile none;
    // A missing file, or a path that runs through something that is not a folder, is the normal
    // first start and gives no message. Other failures are named, and the defaults are used either
    // way.
    if (errno != ENOENT && errno != ENOTDIR) {
      none.messages.push_back(std::string("cannot read it (") +
                              std::strerror(errno) + "); using the defaults");
    }
    return none;
  }
  std::string bytes;
  char chunk[65536];
  // The last chunk is usually short, which makes read fail although bytes arrived; gcount catches
  // them. A file of 70000 bytes comes as 65536 and then 4464, and the next turn gets 0 and ends
  // the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Tested after each chunk, so at most one chunk beyond the limit is ever held in memory.
    if (bytes.size() > kLargestFile) {
      SettingsFile none;
      none.messages.push_back(
          "larger than a settings file can be; using the defaults");
      none.tooLarge = true;  // what is in it is not ours to lose
      return none;
    }
  }
  return ParseSettings(bytes);
}

std::string SettingsText(const SettingsFile& file, const Settings& values) {
  const char* newline = file.crlf ? "\r\n" : "\n";
  std::vector<std::string> lines = file.lines;
  if (lines.empty()) {
    lines.push_back(
        "# SorvelinⅢ settings: \"key = value\" lines; # starts a "
        "comment.");
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  // The loop above stops at one line, so a file of blank lines only still has one here. Dropping
  // it lets the settings start at the top.
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  for (const Key& key : kKeys) {
    const std::string value = ValueOf(values, key.name);
    // lines.size() stands for "not found". It is taken anew for each key because the pushes below
    // make the list longer.
    std::size_t last = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // No early exit: the last matching line is wanted, since that is the one ParseSettings lets
      // count. Changing an earlier one would have no effect on the next read.
      if (KeyOfLine(lines[i]) == key.name) last = i;
    }
    const std::string line = value.empty()
                                 ? std::string(key.name) + " ="
                                 : std::string(key.name) + " = " + value;
    if (last == lines.size()) {
      lines.push_back(key.comment);
      lines.push_back(line);
    } else {
      // A line that already says it keeps its own spacing.
      const std::string old = Trim(lines[last]);
      // KeyOfLine matched this line, so it does hold an equals sign.
      const std::string said = ValueText(old.substr(old.find('=') + 1));
      // The comparison is of text, not meaning: "mute = on" with mute set becomes "mute = yes". A
      // line that is replaced loses any comment after its value.
      if (said != value) lines[last] = line;
    }
  }
  std::string text = file.bom ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : lines) text += line + newline;
  return text;
}

// Every field of Settings is compared. SaveChangedSettings skips the write when this returns true,
// so a new field must be added here too.
bool SameSettings(const Settings& a, const Settings& b) {
  return a.language == b.language && a.musicVolume == b.musicVolume &&
         a.effectsVolume == b.effectsVolume && a.mute == b.mute &&
         a.fullscreen == b.fullscreen && a.layout == b.layout &&
         a.windowScale == b.windowScale && a.speed == b.speed &&
         a.reduceMotion == b.reduceMotion && a.drill == b.drill &&
         a.speakLetters == b.speakLetters && a.barMarks == b.barMarks;
}

namespace {

bool MakeFolders(const std::string& folder) {
  // Makes each parent before its child: for "/a/b" it tries "/a" and then "/a/b". Starting at 1
  // keeps the leading slash from giving an empty name. A folder that already exists is no failure.
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      const std::string part = folder.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

bool WriteSettingsFile(const std::string& path, const std::string& text,
                       std::string& error, void (*beforeRename)()) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  // A bare file name belongs to the current folder and "/x.ini" to the root, so neither has a
  // folder to make.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder)) {
    error = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  // The shared writer: a temporary of this process's own beside the file
  // (through a symbolic link, beside the file it names), the old file's
  // mode, then the rename.
  AtomicFile file;
  // Begin puts its bare reason in error, and the path is then set in front of it; Commit below is
  // handled the same way.
  if (!file.Begin(path, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  if (!text.empty() &&
      std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!file.Commit(error, beforeRename)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  return true;
}

bool SaveChangedSettings(const std::string& path, const Settings& before,
                         const Settings& after, std::string& error) {
  // The file as it is now: another copy may have saved since this one read
  // it, and what it changed stays.
  SettingsFile now = ReadSettingsFile(path);
  // Leaving such a file alone counts as success, so the caller has no error to show.
  if (now.tooLarge) return true;
  // Starts from the disk's values, and only what this run changed is laid over them. If music went
  // from 10 to 7 here while another copy saved effects at 3, the file ends with 7 and 3.
  Settings kept = now.values;
  if (after.language != before.language) kept.language = after.language;
  if (after.musicVolume != before.musicVolume) {
    kept.musicVolume = after.musicVolume;
  }
  if (after.effectsVolume != before.effectsVolume) {
    kept.effectsVolume = after.effectsVolume;
  }
  if (after.mute != before.mute) kept.mute = after.mute;
  if (after.fullscreen != before.fullscreen) kept.fullscreen = after.fullscreen;
  if (after.layout != before.layout) kept.layout = after.layout;
  if (after.windowScale != before.windowScale) {
    kept.windowScale = after.windowScale;
  }
  // Compared with the disk, not with before: if another copy already saved the same change,
  // nothing is written. A missing file is not created either while the values equal the defaults.
  if (SameSettings(kept, now.values)) return true;
  return WriteSettingsFile(path, SettingsText(now, kept), error);
}
