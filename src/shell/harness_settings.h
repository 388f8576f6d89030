// SPDX-License-Identifier: GPL-3.0-or-later
// The player's settings between the command line and the game: read from
// the settings file (a headless run reads none unless named), overridden by
// flags, and written back when the player changed one in play.
#pragma once

#include <string>

#include "platform/harness.h"
#include "platform/settings/settings_file.h"

// What the command line said about the player's settings; unset fields
// leave the file's value.
struct SettingsFlags {
  std::string file;      // --settings
  std::string language;  // --lang
  int musicVolume = -1;
  int effectsVolume = -1;
  bool mute = false;
  int speed = -1;         // --speed
  bool speak = false;     // --speak
  bool barMarks = false;  // --bar-marks
};

// The settings in force this run, for those who need more than the platform
// does (the keyboard layout override reads layout from here).
const Settings& SettingsInForce();

// Reads the file (reporting its messages), lays the flags over it, chooses
// the texts' language and fills what the platform needs of it. False when
// a flag's value is wrong (reported).
bool ApplySettings(const SettingsFlags& flags, PlatformOptions& platform);

// True when the run began with no settings file where it is kept: the
// player's first start.
bool FirstStart();
// Makes KeepChangedSettings write the file even when nothing changed, if
// there was none (so the first start is seen only once).
void KeepSettingsFileAnyway();

// After the game: writes the file if the player changed a setting in play.
// False (reported) when that failed.
bool KeepChangedSettings();

// "ja" or "en" for a "language" setting of ja, en or auto; auto reads the
// locale (LC_ALL, LC_MESSAGES, LANG) and picks English unless it is Japanese.
std::string ResolveLanguage(const std::string& setting);
