/*
 * Turns a RunRequest into a playable level inside an engine and, for a run without a window, steps
 * it to the end and reports the numbers. SetUp resolves which level, song and documents apply,
 * fills the LevelManager, and only then registers and loads the play scene. Play calls SetUp on an
 * engine of its own, steps frames until the outcome says ended or a frame limit is reached, then
 * gathers the report through OfCurrentRun and writes the requested files. The scene's parts are
 * reached through MainActionScene::Parts(), so the report has to be taken while that engine is
 * still alive.
 */
#include "shell/headless_run.h"

#include "play/clock_report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "audio/builtin_audio.h"
#include "combat/ability_manager.h"
#include "meta/builtin_levels.h"
#include "progress/experience_store.h"
#include "meta/replay_run.h"
#include "meta/tournament.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/random.h"
#include "play/auto_player.h"
#include "play/custom_song.h"
#include "play/game_controller.h"
#include "play/level_manager.h"

namespace bb {
namespace {

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

// Built by hand with a fixed key order. The "notice" and "abilities" keys are left out when empty,
// and abilitiesJson is inserted as it stands, so it must already be valid JSON.
std::string RunReport::ToJson() const {
  const RunOutcome& o = outcome;
  return std::string("{\n") + "  \"victory\": " + (o.victory ? "true" : "false") + ",\n" +
         "  \"score\": " + std::to_string(o.score) + ",\n" + "  \"kills\": " + std::to_string(o.kills) + ",\n" +
         "  \"misses\": " + std::to_string(o.misses) + ",\n" +
         "  \"beatsPlayed\": " + std::to_string(o.beatsPlayed) + ",\n" +
         "  \"damageTaken\": " + std::to_string(o.damageTaken) + ",\n" +
         "  \"maxCombo\": " + std::to_string(o.maxCombo) + ",\n" +
         (o.notice.empty() ? std::string() : "  \"notice\": \"" + o.notice + "\",\n") + "  \"songTime\": " + Fixed(songTime, 3) +
         ",\n" + "  \"frames\": " + std::to_string(frames) + ",\n" + "  \"frameMicros\": {\"median\": " +
         Fixed(frameMicrosMedian, 1) + ", \"p99\": " + Fixed(frameMicrosP99, 1) + "},\n" +
         "  \"counts\": " + counts.ToJson(2) + ",\n" +
         "  \"timing\": " + timing.ToJson() +
         (abilitiesJson.empty() ? "" : ",\n  \"abilities\": " + abilitiesJson) + "\n}\n";
}

// The match is exact and case-sensitive; for an unknown word *difficulty keeps its old value.
bool HeadlessRun::ParseDifficulty(const std::string& word, Difficulty* difficulty) {
  static constexpr std::pair<const char*, Difficulty> kWords[] = {
      {"relax", Difficulty::Relax}, {"normal", Difficulty::Normal}, {"hard", Difficulty::Hard},
      {"terror", Difficulty::Terror}};
  for (const auto& [name, value] : kWords) {
    if (word == name) {
      *difficulty = value;
      return true;
    }
  }
  return false;
}

// Each source is checked on its own, so a part that is absent leaves its fields at their defaults
// instead of failing the report. The caller must fill in the frame numbers after this call.
RunReport RunReport::OfCurrentRun() {
  RunReport report;
  const MainActionParts& parts = MainActionScene::Parts();
  if (parts.outcome) report.outcome = parts.outcome->outcome;
  if (parts.controller) {
    report.songTime = parts.controller->songTime;
    report.timing = parts.controller->timing;
  }
  report.counts = RunCounts::Current();
  if (AbilityManager::Instance) report.abilitiesJson = AbilityManager::Instance->RunJson();
  return report;
}

// Uses the nearest rank without interpolating: with 10 samples the median is index ceil(5) - 1 =
// 4, the fifth smallest, and the 99th percentile is index ceil(9.9) - 1 = 9, the largest. The
// samples come by value, so sorting leaves the caller's order alone.
void HeadlessRun::Percentiles(std::vector<double> samples, double* median, double* p99) {
  *median = *p99 = 0;
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) {
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
    return samples[std::min(index, samples.size() - 1)];
  };
  *median = at(0.5);
  *p99 = at(0.99);
}

namespace {

// While a player's song is analysed in a window: a line saying how far it has got.
platform::Label* ShowAnalysisScreen(platform::Engine& engine, const std::string& songName) {
  // The analysis runs before the play scene is loaded, so the progress line brings a camera of its
  // own.
  engine.CreateObject("AnalysisCamera")->AddComponent<platform::Camera>()->backgroundColor = {0.12f, 0.09f, 0.22f, 1};
  platform::GameObject* object = engine.CreateObject("AnalysisProgress");
  object->transform().localPosition = {0, 480, 0};
  auto* label = object->AddComponent<platform::Label>("", 48);
  label->rect = {0, 0, 1920, 120};
  label->style.hAlign = platform::HAlign::Center;
  label->text = "Listening to " + songName;
  return label;
}

// The event's own documents and settings replace the custom track's.
void PlayTournament(LevelManager& level, const TournamentEvent& event, bool art) {
  // Called once the song is prepared, so these values override the analysed or chosen tempo and
  // the "custom" level name set before. The reward is zeroed, and the arena changes only when
  // there is art and the event names one.
  level.tournamentMode = true;
  level.enemySet = event.enemySet;
  level.chunkSet = event.chunkSet;
  level.currentTrack.bpm = event.info.bpm;
  level.levelName = event.info.trackName;
  level.leaderboardName = event.info.leaderboardName;
  level.difficulty = event.info.difficulty;
  level.expReward = 0;
  if (art && !event.info.arenaName.empty()) level.arenaName = event.info.arenaName;
  platform::Log::Info("Tournament run: " + event.info.title);
}

}  // namespace

// The return value doubles as the success flag: a length of 0 means failure. The level list, the
// level number and the config are checked before anything is added to the engine; later failures
// return with some objects already created.
double HeadlessRun::SetUp(platform::Engine& engine, const RunRequest& request, bool art, std::string* why) {
  const auto list = BuiltinLevelList::Load();
  if (!list) return 0;
  int levelNumber = request.level;
  if (request.replay) {
    const std::string wanted = request.replay->levelName.value_or("");
    levelNumber = 0;
    for (std::size_t i = 0; i < list->levels.size(); ++i) {
      // A replay names its level by leaderboard name, which is turned back into a number counted
      // from 1. A custom replay never matches, so levelNumber stays 0 and the run is refused.
      if (!request.replay->isCustom && list->levels[i].leaderboardName == wanted) levelNumber = static_cast<int>(i) + 1;
    }
    if (levelNumber == 0) {
      const std::string reason = request.replay->isCustom
                                     ? std::string("The replay of a custom run holds no run to watch")
                                     : "The replay's level \"" + wanted + "\" is not a built-in level";
      platform::Log::Error(reason);
      if (why) *why = reason;
      return 0;
    }
  }
  // A replay takes precedence over a song: with both given, the built-in level is set up.
  const bool custom = (!request.songPath.empty() || !request.customBuiltinSong.empty()) && !request.replay;
  // A player's own song fights the custom track's enemies, chosen by its loudness.
  const BuiltinLevel* entry = custom ? &list->customTrack : nullptr;
  if (!custom) {
    if (levelNumber < 1 || static_cast<std::size_t>(levelNumber) > list->levels.size()) {
      const std::string reason = "There is no level " + std::to_string(levelNumber);
      platform::Log::Error(reason);
      if (why) *why = reason;
      return 0;
    }
    entry = &list->levels[static_cast<std::size_t>(levelNumber - 1)];
  }
  const auto config = MainActionConfig::Load();
  if (!config) return 0;

  // Seeded before the level objects are created, so that whatever they draw from the shared
  // generator follows the request's seed.
  platform::Random::Shared().Seed(request.seed);
  auto* level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
  engine.CreateObject("ExperienceStore")->AddComponent<ExperienceStore>();
  // A replay is watched, not played: it adds nothing to the player's statistics.
  if (ExperienceStore::Instance) ExperienceStore::Instance->recordsStats = !request.replay;
  // A manager from an earlier screen (the shop) stays; the new copy removes itself.
  engine.CreateObject("AbilityManager")->AddComponent<AbilityManager>();
  // Assigned even when the list is empty, which clears the abilities of an earlier run from a
  // manager that stayed.
  if (AbilityManager::Instance) AbilityManager::Instance->sessionAbilities = request.abilities;
  level->LoadBindings();
  const bool autoplay = request.autoplay && !request.replay;
  level->autoplayMode = autoplay;
  level->autoplayNamed = autoplay && request.keepProgress;
  level->fromLevelList = request.fromStartScreen;
  level->difficulty = request.difficulty;
  if (request.replay) ReplayRun::Watch(*level, request.replay);
  // Read from the level, not the request, and after Watch, because a replay brings its own
  // difficulty. Hard and Terror share one enemy file.
  const bool hard = level->difficulty == Difficulty::Hard || level->difficulty == Difficulty::Terror;
  level->enemySetPath = entry->enemySetFile;
  level->enemySetPathHard = entry->enemySetFileHard;
  level->enemySet = LevelEnemySet::Load(hard ? entry->enemySetFileHard : entry->enemySetFile);
  if (!level->enemySet) return 0;
  if (art) level->arenaName = request.arenaName.empty() ? entry->arenaName : request.arenaName;
  double seconds = 0;
  if (custom) {
    int shown = -1;
    const bool builtin = request.songPath.empty();
    const std::string name =
        builtin ? list->customTrack.name : std::filesystem::path(request.songPath).filename().string();
    platform::Label* screen = art ? ShowAnalysisScreen(engine, name) : nullptr;
    // The label follows every call, but the console gets a line only when the tens change: after
    // 31, 37 prints nothing and 40 does. It holds references to locals, so it must not be called
    // once this block ends.
    const auto progress = [&shown, screen, &name](float done) {
      const int percent = static_cast<int>(done * 100);
      if (screen) screen->text = "Listening to " + name + ": " + std::to_string(percent) + "%";
      if (percent / 10 == shown / 10) return;
      shown = percent;
      std::fprintf(stderr, "Analysing the song: %d%%\n", percent);
    };
    const bool ready =
        builtin ? CustomSong::PrepareClip(engine, BuiltinAudio::LoadSongClip(request.customBuiltinSong), name, {},
                                          false, progress, why)
                : CustomSong::Prepare(engine, request.songPath, progress, why);
    if (!ready) return 0;
    if (builtin) level->customTrackName = name;
    // A chosen tempo replaces the analysed one, so this has to follow the preparation. Zero,
    // negative and non-finite values leave the analysed tempo in force.
    if (request.customBpm > 0 && std::isfinite(request.customBpm)) level->currentTrack.bpm = request.customBpm;
    level->levelName = "custom";
    level->currentTrack.waveform = request.waveform;
    seconds = level->currentTrack.clip->length();
    if (request.tournament) PlayTournament(*level, *request.tournament, art);
  } else {
    level->chunkSetPath = entry->chunkSetFile;
    level->chunkSet = LevelChunkSet::Load(entry->chunkSetFile);
    if (!level->chunkSet) return 0;
    auto clip = BuiltinAudio::LoadSongClip(entry->song);
    if (!clip) return 0;
    level->levelName = entry->leaderboardName;
    level->leaderboardName = entry->leaderboardName;
    level->description = entry->description;
    level->nextLevelKey = entry->nextLevelKey;
    level->expReward = entry->expReward;
    level->SetSong(clip, entry->bpm);
    seconds = clip->length();
  }
  if (autoplay) {
    auto* player = engine.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    // The autoplayer gets the same seed as the shared generator, so one number in the request
    // fixes both.
    player->Seed(request.seed);
    player->SetSlips(request.slips);
  }
  if (!request.clockReportPath.empty()) {
    auto* report = engine.CreateObject("ClockReport")->AddComponent<ClockReport>();
    if (!report->Open(request.clockReportPath)) {
      if (why) *why = "Cannot write " + request.clockReportPath;
      return 0;
    }
  }
  // The scene must be registered before it is loaded by name, and the level manager is complete by
  // this point. A missing controller after loading means the scene was not built, which is
  // reported as 0.
  MainActionScene::Register(engine, *config, art);
  engine.LoadScene(MainActionScene::kName);
  return MainActionScene::Parts().controller ? seconds : 0;
}

// Also returns false when the song's analysis fails or a requested file cannot be written; in the
// latter case *report is already filled.
bool HeadlessRun::Play(const RunRequest& request, RunReport* report) {
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(request.frameSeconds));
  const double songSeconds = SetUp(engine, request, false);
  if (songSeconds <= 0) return false;
  const MainActionParts& parts = MainActionScene::Parts();
  // The song, the start pause, the end banner and some room for a slow death.
  const auto limit = static_cast<std::int64_t>((songSeconds + 30.0) / request.frameSeconds);
  // A 180 s song at 60 frames a second gives a limit of 210 x 60 = 12600 frames. Reserving that
  // many keeps the vector from reallocating during the run.
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(limit));
  std::int64_t frames = 0;
  while (!parts.outcome->outcome.ended && frames < limit) {
    // The analyser's worker takes wall-clock time; frames of no game time wait
    // for it, so the run's frames do not depend on the machine's speed.
    const analysis::SongAnalyzer* analyzer = parts.controller->analyzer();
    // Checked before the wait below, so a failed analysis ends the run instead of being waited
    // for.
    if (analyzer && analyzer->songFailed()) {
      platform::Log::Error("The run cannot start: " + analyzer->failure());
      return false;
    }
    // The first frame is stepped normally even if the song is not ready. Later waiting steps pass
    // zero time and are neither counted nor timed, so they affect neither the limit nor the
    // percentiles.
    if (frames > 0 && analyzer && !analyzer->songReady()) {
      engine.StepWithDelta(0);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      continue;
    }
    ++frames;
    const auto start = std::chrono::steady_clock::now();
    engine.Step();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  *report = RunReport::OfCurrentRun();
  // Set after the assignment above, which replaces the whole report.
  report->frames = frames;
  Percentiles(std::move(micros), &report->frameMicrosMedian, &report->frameMicrosP99);
  // Reaching the frame limit is only a warning: the files are still written and the run counts as
  // played.
  if (!report->outcome.ended) platform::Log::Warning("The run did not end within the song");
  // The replay goes first, so if it cannot be written, no results file is written either.
  if (!request.saveReplayPath.empty()) {
    std::string error;
    if (!ReplayRun::WriteCurrentRun(request.saveReplayPath, &error)) {
      platform::Log::Error("Cannot write the replay " + request.saveReplayPath + ": " + error);
      return false;
    }
  }
  if (!request.resultsPath.empty()) {
    std::string error;
    if (!platform::Files::WriteAtomic(request.resultsPath, report->ToJson(), &error)) {
      platform::Log::Error("Cannot write " + request.resultsPath + ": " + error);
      return false;
    }
  }
  return true;
}

}  // namespace bb
