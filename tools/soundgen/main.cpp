// SPDX-License-Identifier: GPL-3.0-or-later
// soundgen OUTDIR [KBPS]: writes the game's sound effects and letter voices
// (OUTDIR/SE) and music (OUTDIR/BGM), the same bytes on every run; KBPS
// encodes the music at another bit rate (the web build's lighter copy).
#include <fluidsynth.h>
#include <lame/lame.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "band_levels.h"
#include "dsp.h"
#include "effects.h"
#include "letter_voices.h"
#include "manifest/material.h"
#include "mp3.h"
#include "render.h"
#include "tunes.h"
#include "wav.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// Makes the effects and letter voices one after another, then renders and encodes the tunes in
// parallel, one thread each. The names to be made are compared with the manifest before the sounds
// of that folder are produced, and the tunes are also checked for length and settings before a
// thread starts. Each thread reports through its own Job, which is read once all have been joined.
// Failures are gathered into one exit status.
bool WriteEffect(const fs::path& dir, const char* name,
                 const std::vector<float>& samples, std::string* error) {
  return WriteWav((dir / name).string(), samples, kSampleRate, error);
}

// The synthesiser and the encoder fill some shared tables on first use; do
// that once here before the tunes are rendered in parallel.
void WarmUpLibraries() {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = new_fluid_synth(settings);
  // The synthesiser was built on these settings, so it has to go before them.
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, kSampleRate);
  lame_set_num_channels(lame, 2);
  lame_set_brate(lame, 160);
  lame_set_quality(lame, 2);
  lame_set_write_id3tag_automatic(lame, 0);
  // The encoder may only be fed once it has accepted its parameters; one frame of 1152 silent
  // samples is enough to run it.
  if (lame_init_params(lame) >= 0) {
    std::vector<float> silence(1152, 0.f);
    std::vector<unsigned char> out(16384);
    lame_encode_buffer_ieee_float(lame, silence.data(), silence.data(), 1152,
                                  out.data(), static_cast<int>(out.size()));
    lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
  }
  lame_close(lame);
}

bool CheckTune(const Tune& tune, std::string* error) {
  // A bar lasts TicksPerBar * rate * 60 / (bpm * kTicksPerBeat) samples. Testing the remainder in
  // integers avoids rounding: at 44.1 kHz, four beats at 120 bpm give exactly 88200, while at 130
  // bpm they give 81415.38 and the tune is refused.
  const int64_t bar_num = tune.TicksPerBar() * kSampleRate * 60;
  const int64_t bar_den = int64_t{tune.bpm} * kTicksPerBeat;
  const double seconds = static_cast<double>(tune.LoopSamples()) / kSampleRate;
  if (bar_num % bar_den != 0) {
    *error = tune.file + ": a bar is not a whole number of samples";
    return false;
  }
  if (seconds < 45 || seconds > 90) {
    *error = tune.file + ": loop of " + std::to_string(seconds) +
             " s is outside 45-90 s";
    return false;
  }
  const size_t balance = tune.mastering.balance.size();
  // An empty balance is accepted; otherwise its length has to match the octaves exactly.
  if (balance != 0 && balance != static_cast<size_t>(kOctaves)) {
    *error = tune.file + ": a balance needs one level for each of the " +
             std::to_string(kOctaves) + " octaves";
    return false;
  }
  return true;
}

// What this program writes and what the manifest lists must be the same
// files: a tune or effect missing from either would be silently absent from
// the build's Material or never rebuilt.
bool MatchesManifest(const char* folder, const std::vector<std::string>& made,
                     std::string* error) {
  for (const manifest::MaterialFile& f : manifest::kMaterial) {
    // Entries of other folders are passed over, so each folder needs a call of its own.
    if (!manifest::InFolder(f, folder)) continue;
    bool found = false;
    for (const std::string& name : made) found |= name == manifest::FileName(f);
    if (!found) {
      *error = std::string(f.path) + " is in the manifest but nothing makes it";
      return false;
    }
  }
  // The opposite direction: a name the manifest lists under a different folder is refused as well.
  for (const std::string& name : made) {
    const manifest::MaterialFile* f = manifest::FindMaterial(name.c_str());
    if (!f || !manifest::InFolder(*f, folder)) {
      *error = std::string(folder) + "/" + name + " is not in the manifest";
      return false;
    }
  }
  return true;
}

// The result of one tune. A single thread writes it, so it needs no lock, and ok stays false until
// the MP3 is written, so that an early return counts as a failure.
struct Job {
  const Tune* tune;
  std::string error;
  double rms_db = 0, peak_db = 0;
  bool ok = false;
};

void RunJob(Job* job, const std::string& soundfont, const fs::path& dir,
            int kbps) {
  StereoLoop loop;
  if (!RenderLoop(*job->tune, soundfont, &loop, &job->error)) return;
  double sum = 0, peak = 0;
  // Both channels share one sum, hence the division by twice the length below, while the peak is
  // that of the louder side.
  for (const std::vector<float>* side : {&loop.left, &loop.right}) {
    for (float v : *side) sum += static_cast<double>(v) * v;
    peak = std::max(peak, Peak(*side));
  }
  job->rms_db =
      GainToDb(std::sqrt(sum / static_cast<double>(2 * loop.left.size())));
  job->peak_db = GainToDb(peak);
  job->ok = WriteMp3((dir / job->tune->file).string(), loop, &job->error, kbps);
}

}  // namespace

// Returns 0 when everything was written, 1 when something failed and 2 for a wrong command line.
int main(int argc, char** argv) {
  // The bit rates LAME takes for 44.1 kHz.
  constexpr int kRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192};
  int kbps = kMp3Kbps;
  bool known = argc == 2;
  if (argc == 3) {
    char* end = nullptr;
    const long asked = std::strtol(argv[2], &end, 10);
    // The whole argument has to be a number from the list: "128k" stops at the k and is refused,
    // and an empty argument reads as 0, which matches no rate.
    for (int rate : kRates) known |= *end == '\0' && asked == rate;
    kbps = static_cast<int>(asked);
  }
  if (!known) {
    std::fprintf(stderr,
                 "usage: soundgen OUTDIR [KBPS]\n"
                 "Writes OUTDIR/SE/*.wav and OUTDIR/BGM/*.mp3 (KBPS: 32 to "
                 "192, default %d).\n",
                 kMp3Kbps);
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const fs::path out = argv[1];
  std::error_code ec;
  // With an error code passed in, a failure is reported below instead of thrown as an exception.
  fs::create_directories(out / "SE", ec);
  if (!ec) fs::create_directories(out / "BGM", ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n",
                 out.string().c_str(), ec.message().c_str());
    return 1;
  }

  // One failure does not stop the rest: write everything that can be made,
  // report each problem, and fail at the end.
  int status = 0;
  std::string error;
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "soundgen: %s\n", what.c_str());
    status = 1;
  };
  const struct {
    const char* name;
    std::vector<float> (*make)();
  } effects[] = {{"tm2_switch000.wav", CursorTick},
                 {"tm2_slash000.wav", BladeWhoosh},
                 {"tm2_slash003.wav", HeavySlash}};
  const char* const shout_file = "voice014.wav";
  std::vector<std::string> effect_names = {shout_file};
  for (const auto& effect : effects) effect_names.push_back(effect.name);
  for (const char* language : kLetterVoiceLanguages) {
    for (char c = 'a'; c <= 'z'; ++c) {
      effect_names.push_back(LetterVoiceFile(language, c));
    }
  }
  // Checked before any sound is made, so a mismatch ends the run with no effect written.
  if (!MatchesManifest("SE", effect_names, &error)) {
    fail(error);
    return status;
  }
  for (const auto& effect : effects) {
    if (!WriteEffect(out / "SE", effect.name, effect.make(), &error)) {
      fail(error);
    }
  }
  std::vector<float> shout;
  // The write is skipped when the shout fails, so error still holds the message from the speech
  // step.
  if (!BattleShout(&shout, &error) ||
      !WriteEffect(out / "SE", shout_file, shout, &error)) {
    fail(error);
  }
  for (const char* language : kLetterVoiceLanguages) {
    std::vector<std::vector<float>> names;
    if (!SpeakLetterNames(language, &names, &error)) {
      fail(error);
      // The other language still gets its turn.
      continue;
    }
    for (size_t k = 0; k < names.size(); ++k) {
      const std::string file =
          LetterVoiceFile(language, static_cast<char>('a' + k));
      if (!WriteEffect(out / "SE", file.c_str(), names[k], &error)) {
        fail(error);
      }
    }
  }

  const std::string soundfont = SoundfontPath();
  // The effects are already on disk here; without a soundfont only the music is missing, but the
  // run still counts as failed.
  if (!fs::is_regular_file(soundfont)) {
    fail("soundfont " + soundfont + " not found (install " + kSoundfontPackage +
         " or set SORVELIN_SOUNDFONT); no music written");
    return status;
  }

  const std::vector<Tune> tunes = ComposeAllTunes();
  std::vector<std::string> tune_names;
  for (const Tune& tune : tunes) tune_names.push_back(tune.file);
  if (!MatchesManifest("BGM", tune_names, &error)) {
    fail(error);
    return status;
  }
  // All tunes are checked before the first is rendered, so one bad tune means that no music is
  // written.
  for (const Tune& tune : tunes) {
    if (!CheckTune(tune, &error)) {
      fail(error);
      return status;
    }
  }
  WarmUpLibraries();
  // Sized once, before the threads start: each thread keeps a pointer to its element, and growing
  // the vector could move them.
  std::vector<Job> jobs(tunes.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < tunes.size(); ++i) {
    jobs[i].tune = &tunes[i];
    // The thread gets its own copies of the soundfont path, folder and bit rate, but shares the
    // Job through the pointer.
    threads.emplace_back(RunJob, &jobs[i], soundfont, out / "BGM", kbps);
  }
  // Results may be read only after this, and a thread still joinable when destroyed would end the
  // program.
  for (std::thread& t : threads) t.join();
  // Reports follow the order of the tunes, whichever thread finished first.
  for (const Job& job : jobs) {
    if (!job.ok) {
      fail(job.tune->file + ": " + job.error);
      continue;
    }
    std::printf("%-28s %6.2f s  RMS %6.2f dBFS  peak %6.2f dBFS  %s\n",
                job.tune->file.c_str(),
                static_cast<double>(job.tune->LoopSamples()) / kSampleRate,
                job.rms_db, job.peak_db, job.tune->summary.c_str());
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  std::printf("soundgen: %s in %.2f s\n", status ? "failed" : "done", took);
  return status;
}
