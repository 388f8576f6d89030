// SPDX-License-Identifier: GPL-3.0-or-later
// The player's settings file: plain "key = value" lines with # comments,
// read at start and written back only when a setting changed. What the file
// says is advice: a missing, unreadable or odd file costs at most a line on
// the terminal each, never the game.
#pragma once

#include <string>
#include <vector>

struct Settings {
  std::string language = "ja";  // ja, en, or auto (English unless the
                                // locale is Japanese)
  int musicVolume = 10;         // 0-10
  int effectsVolume = 10;       // 0-10
  bool mute = false;
  std::string fullscreen = "ask";  // ask, window or full
  std::string layout;              // keyboard layout override; "" = none
  int windowScale = 0;             // 1-8 whole 640x480s; 0 picks one
  int speed = 100;                 // 50-100: the share of 60 frames a second
  bool reduceMotion = false;       // the hit shake within a pixel
  bool drill = false;              // the drill on from the start
  bool speakLetters = false;       // each new target letter's name spoken
  bool barMarks = false;           // bars marked and numbered, not colour only
};

// A file as read: the settings in force, its lines as they were (so that a
// rewrite keeps comments and keys this version does not know) and the
// messages reading it gave, one line each, without the program's name.
struct SettingsFile {
  Settings values;
  std::vector<std::string> lines;
  std::vector<std::string> messages;
  bool bom = false;
  bool crlf = false;
  bool tooLarge = false;  // not a settings file (huge, a folder): never
                          // written over
};

// $XDG_CONFIG_HOME/sorvelin/settings.ini, or ~/.config/sorvelin/...; "" if
// neither is known.
std::string DefaultSettingsPath();

// Reads path; a missing file gives the defaults and no message.
SettingsFile ReadSettingsFile(const std::string& path);
// The same over the file's bytes.
SettingsFile ParseSettings(const std::string& text);

// The file's text with values in place of what it held: known keys
// rewritten where they stand, the missing ones added at the end.
std::string SettingsText(const SettingsFile& file, const Settings& values);

bool SameSettings(const Settings& a, const Settings& b);

// Writes text whole or not at all through the shared atomic writer: a
// temporary file of this process's own in the same folder, flushed to the
// disk, renamed over the old file (through a symbolic link, over the file it
// names), keeping the old file's mode. The folder is made if missing. False
// with the reason in error. beforeRename, if given, runs between the sync
// and the rename (the tests stop the process there).
bool WriteSettingsFile(const std::string& path, const std::string& text,
                       std::string& error, void (*beforeRename)() = nullptr);

// Saves into path, as it is on disk now, only the keys whose value went
// from `before` to `after` in this run: another copy's changes since are
// kept. Nothing is written when the file already says it all.
bool SaveChangedSettings(const std::string& path, const Settings& before,
                         const Settings& after, std::string& error);
