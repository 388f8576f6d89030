// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/battle.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "results/results.h"
#include "shell/shell.h"

namespace {

std::string Path;
SettingsFile File;
Settings InForce;
// The volumes as the run began: only a change from these is the player's.
Settings AtStart;
// No file was there when the run began: the player's first start.
bool FileIsNew = false;
bool WriteEvenUnchanged = false;

std::string Bytes(int id) {
  return std::string(GameText(id),
                     static_cast<std::size_t>(GameTextLength(id)));
}

}  // namespace

const Settings& SettingsInForce() { return InForce; }

std::string ResolveLanguage(const std::string& setting) {
  if (setting == "ja" || setting == "en") return setting;
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return std::strncmp(value, "ja", 2) == 0 ? "ja" : "en";
  }
  return "en";
}

bool ApplySettings(const SettingsFlags& flags, PlatformOptions& platform) {
  if (!flags.language.empty() && flags.language != "ja" &&
      flags.language != "en" && flags.language != "auto") {
    // Echoed only as far as it helps: a long value is cut.
    std::fprintf(stderr,
                 "sorvelin: --lang takes ja, en or auto, not %.40s%s\n"
                 "Try 'sorvelin --help'.\n",
                 flags.language.c_str(),
                 flags.language.size() > 40 ? "..." : "");
    return false;
  }
  // A headless run is a test or a replay: no player's settings may steer it.
  Path = !flags.file.empty() ? flags.file
         : platform.headless ? std::string()
                             : DefaultSettingsPath();
  struct stat st;
  FileIsNew = !Path.empty() && stat(Path.c_str(), &st) != 0 && errno == ENOENT;
  WriteEvenUnchanged = false;
  File = Path.empty() ? SettingsFile() : ReadSettingsFile(Path);
  for (const std::string& message : File.messages) {
    std::fprintf(stderr, "sorvelin: %s: %s\n", Path.c_str(), message.c_str());
  }
  InForce = File.values;
  if (!flags.language.empty()) InForce.language = flags.language;
  if (flags.musicVolume >= 0) InForce.musicVolume = flags.musicVolume;
  if (flags.effectsVolume >= 0) InForce.effectsVolume = flags.effectsVolume;
  if (flags.mute) InForce.mute = true;
  if (flags.speed >= 0) InForce.speed = flags.speed;
  if (flags.speak) InForce.speakLetters = true;
  if (flags.barMarks) InForce.barMarks = true;
  // A browser that asks for less motion gets it whatever the file says;
  // it is the visitor's system setting, never written to the file.
  if (BrowserAsksForLessMotion()) InForce.reduceMotion = true;
  AtStart = InForce;

  SetTextLanguage(ResolveLanguage(InForce.language) == "en"
                      ? LANGUAGE_ENGLISH
                      : LANGUAGE_JAPANESE);
  platform.musicVolume = InForce.musicVolume;
  platform.effectsVolume = InForce.effectsVolume;
  platform.muted = InForce.mute;
  platform.windowScale = InForce.windowScale;
  platform.speedPercent = InForce.speed;
  SpeedPercent = InForce.speed;
  ReduceMotion = InForce.reduceMotion ? 1 : 0;
  SpeakLetters = InForce.speakLetters ? 1 : 0;
  BarMarks = InForce.barMarks ? 1 : 0;
  if (platform.startupAnswer == 0) {
    if (InForce.fullscreen == "full") platform.startupAnswer = IDYES;
    if (InForce.fullscreen == "window") platform.startupAnswer = IDNO;
  }
  platform.yesLabel = Bytes(TEXT_ANSWER_YES);
  platform.noLabel = Bytes(TEXT_ANSWER_NO);
  platform.alreadyRunningText = Bytes(TEXT_ALREADY_RUNNING);
  platform.alreadyRunningCaption = Bytes(TEXT_ALREADY_RUNNING_CAPTION);
  return true;
}

bool FirstStart() { return FileIsNew; }

void KeepSettingsFileAnyway() { WriteEvenUnchanged = FileIsNew; }

bool KeepChangedSettings() {
  if (Path.empty() || File.tooLarge) return true;
  const PlatformVolumes now = CurrentVolumes();
  if (now.music == AtStart.musicVolume &&
      now.effects == AtStart.effectsVolume && now.muted == AtStart.mute &&
      !WriteEvenUnchanged) {
    return true;
  }
  // Only what changed in play is kept; a flag's one-off value is not.
  Settings changed = AtStart;
  changed.musicVolume = now.music;
  changed.effectsVolume = now.effects;
  changed.mute = now.muted;
  std::string error;
  // The first start's file: the settings as they were, every key named.
  struct stat st;
  if (WriteEvenUnchanged && stat(Path.c_str(), &st) != 0 && errno == ENOENT) {
    WriteEvenUnchanged = false;
    if (!WriteSettingsFile(Path, SettingsText(File, File.values), error)) {
      std::fprintf(stderr, "sorvelin: the settings were not saved: %s\n",
                   error.c_str());
      return false;
    }
  }
  if (!SaveChangedSettings(Path, AtStart, changed, error)) {
    std::fprintf(stderr, "sorvelin: the settings were not saved: %s\n",
                 error.c_str());
    return false;
  }
  return true;
}
