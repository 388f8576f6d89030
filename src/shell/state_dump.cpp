// The state dump of the headless harness: every global the tests compare,
// as one JSON object. Doubles use 17 significant digits so they read back
// exactly; field order is fixed so equal states give equal bytes.
#include <cstdio>

#include "battle/battle.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

struct JsonWriter {
  std::FILE* out;
  bool first = true;

  void Separator() {
    if (!first) std::fputc(',', out);
    first = false;
  }
  void Key(const char* name) {
    Separator();
    std::fprintf(out, "\"%s\":", name);
  }
  void Int(const char* name, long long value) {
    Key(name);
    std::fprintf(out, "%lld", value);
  }
  void Bool(const char* name, bool value) {
    Key(name);
    std::fputs(value ? "true" : "false", out);
  }
  void Double(const char* name, double value) {
    Key(name);
    std::fprintf(out, "%.17g", value);
  }
  void Open(const char* name, char bracket) {
    if (name != nullptr) {
      Key(name);
    } else {
      Separator();
    }
    std::fputc(bracket, out);
    first = true;
  }
  void Close(char bracket) {
    std::fputc(bracket, out);
    first = false;
  }
};

void WriteFireWave(JsonWriter& json) {
  json.Open("FireWave", '{');
  json.Int("X", FireWave.X);
  json.Int("Y", FireWave.Y);
  json.Int("Active", FireWave.Active);
  json.Int("Frame", FireWave.Frame);
  json.Close('}');
}

void WritePlayer(JsonWriter& json) {
  json.Open("Player", '{');
  json.Int("Hp", Player.Hp);
  json.Int("MaxHp", Player.MaxHp);
  json.Int("Gauge", Player.Gauge);
  json.Int("GaugeMax", Player.GaugeMax);
  json.Int("Kills", Player.Kills);
  json.Int("Pose", Player.Pose);
  json.Int("PoseFrame", Player.PoseFrame);
  json.Int("PoseTick", Player.PoseTick);
  json.Double("OffsetX", Player.OffsetX);
  json.Double("OffsetY", Player.OffsetY);
  json.Double("FallTime", Player.FallTime);
  json.Close('}');
}

void WriteEnemies(JsonWriter& json) {
  json.Open("Enemies", '[');
  for (const Enemy& e : Enemies) {
    json.Open(nullptr, '{');
    json.Double("X", e.X);
    json.Double("Y", e.Y);
    json.Double("Vx", e.Vx);
    json.Double("Vy", e.Vy);
    json.Double("FlightTime", e.FlightTime);
    json.Int("State", e.State);
    json.Int("Width", e.Width);
    json.Int("Height", e.Height);
    json.Int("BlastX", e.BlastX);
    json.Int("BlastY", e.BlastY);
    json.Int("BlastActive", e.BlastActive);
    json.Int("BlastFrame", e.BlastFrame);
    json.Close('}');
  }
  json.Close(']');
}

void WriteBosses(JsonWriter& json) {
  json.Open("Bosses", '[');
  for (const Boss& b : Bosses) {
    json.Open(nullptr, '{');
    json.Double("X", b.X);
    json.Double("Y", b.Y);
    json.Int("Width", b.Width);
    json.Int("Height", b.Height);
    json.Int("Hp", b.Hp);
    json.Int("MaxHp", b.MaxHp);
    json.Int("AttackDamage", b.AttackDamage);
    json.Int("AttackX", b.AttackX);
    json.Int("AttackY", b.AttackY);
    json.Int("AttackFrame", b.AttackFrame);
    json.Int("AttackLastFrame", b.AttackLastFrame);
    json.Int("Defeated", b.Defeated);
    json.Double("Vx", b.Vx);
    json.Double("Vy", b.Vy);
    json.Double("FlightTime", b.FlightTime);
    json.Close('}');
  }
  json.Close(']');
}

template <typename Effect, int N>
void WriteEffects(JsonWriter& json, const char* name, const Effect (&pool)[N]) {
  json.Open(name, '[');
  for (const Effect& effect : pool) {
    json.Open(nullptr, '{');
    json.Int("X", effect.X);
    json.Int("Y", effect.Y);
    json.Int("Active", effect.Active);
    json.Int("Frame", effect.Frame);
    json.Close('}');
  }
  json.Close(']');
}

void WriteShakeParticles(JsonWriter& json) {
  json.Open("ShakeParticles", '[');
  for (const ShakeParticle& p : ShakeParticles) {
    json.Open(nullptr, '{');
    json.Double("Dx", p.Dx);
    json.Double("Dy", p.Dy);
    json.Double("Time", p.Time);
    json.Int("Active", p.Active);
    json.Double("Kx", p.Kx);
    json.Double("Ky", p.Ky);
    json.Close('}');
  }
  json.Close(']');
}

template <int N>
void WriteCounts(JsonWriter& json, const char* name, const int (&counts)[N]) {
  json.Open(name, '[');
  for (int n : counts) {
    json.Separator();
    std::fprintf(json.out, "%d", n);
  }
  json.Close(']');
}

// Additions live under "extras", after everything older readers know.
void WriteExtras(JsonWriter& json) {
  json.Open("extras", '{');
  json.Open("typing", '{');
  json.Int("live_frames", Typing.LiveFrames);
  WriteCounts(json, "correct", Typing.Correct);
  WriteCounts(json, "reaction_frames", Typing.ReactionFrames);
  json.Open("confused", '[');
  for (const auto& row : Typing.Confused) WriteCounts(json, nullptr, row);
  json.Close(']');
  json.Close('}');
  json.Close('}');
}

}  // namespace

bool WriteStateDump(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return false;
  JsonWriter json{out};
  json.Open(nullptr, '{');
  json.Int("FrameCount", FrameCount);
  json.Int("Scene", Scene);
  json.Int("Stage", Stage);
  json.Int("TargetIndex", TargetIndex);
  json.Int("BossTurnTimer", BossTurnTimer);
  json.Int("GroundScroll", GroundScroll);
  json.Int("EndingCounter", EndingCounter);
  json.Int("Cursor", Cursor);
  json.Int("RingFlag", RingFlag);
  json.Int("HoldUp", HoldUp);
  json.Int("HoldDown", HoldDown);
  json.Bool("TitleMusicStarted", TitleMusicStarted);
  WriteFireWave(json);
  WritePlayer(json);
  WriteEnemies(json);
  WriteBosses(json);
  WriteEffects(json, "SlashEffects", SlashEffects);
  WriteEffects(json, "BurstEffects", BurstEffects);
  WriteShakeParticles(json);
  WriteExtras(json);
  json.Close('}');
  std::fputc('\n', out);
  const bool ok = std::ferror(out) == 0;
  return std::fclose(out) == 0 && ok;
}
