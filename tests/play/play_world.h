#pragma once
// A headless play scene around a game controller: the level manager and the
// experience store, the controller's object with its music player, song
// analyser and event hub, its displays, and stand-ins for the spawner, the
// fighter, the strike zone and the ability manager: their scene's single
// instances, recording what the controller asks of them.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/analysis_events.h"
#include "analysis/song_analyzer.h"
#include "combat/ability_manager.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "progress/experience_store.h"
#include "platform/audio_clip.h"
#include "platform/audio_mixer.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/prefs.h"
#include "platform/ui/input_field.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "meta/results_screen.h"
#include "support/temp_folder.h"

namespace bb::test {

// Noise bursts of 400 samples on every beat over quiet noise.
inline std::shared_ptr<platform::AudioClip> ClickTrack(const std::string& name, float seconds, float bpm) {
  constexpr int kRate = 44100;
  const int frames = static_cast<int>(seconds * kRate);
  auto clip = platform::AudioClip::Create(name, frames, 2, kRate);
  auto samples = clip->MutableSamples();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double period = 60.0 / bpm * kRate;
  for (int f = 0; f < frames; ++f) {
    const float level = std::fmod(f, period) < 400 ? 0.6f : 0.01f;
    samples[static_cast<size_t>(f) * 2] = level * noise(rng);
    samples[static_cast<size_t>(f) * 2 + 1] = level * noise(rng);
  }
  return clip;
}

// What the spawner would do with the controller's calls: no spawn while paused.
struct SpawnerStandIn {
  bool spawnPaused = false;
  bool lanesStopped = false;
  std::vector<float> spawnTimes;  // songTime of every spawned beat
  int beats = 0;
  int sequenceChoices = 0;
  int magnitudeChoices = 0;
  int clears = 0;
  std::vector<std::pair<bool, bool>> pauseCalls;
  std::function<void()> onBeat;  // besides the counting
};

struct FighterStandIn {
  bool locked = false;
  int victories = 0;
  int idles = 0;
  int killStats = 0;
  float animationSpeed = 0;
};

// The scene's spawner, fighter, zone and ability manager: the controller
// reaches them through their Instance; these count the calls instead of
// spawning, fighting or applying abilities.
class RecordingSpawner : public EnemySpawner {
 public:
  SpawnerStandIn* record = nullptr;
  std::vector<std::string>* calls = nullptr;
  GameController** controller = nullptr;

  void SetSpawnPaused(bool paused, bool onlySpawn) override {
    record->pauseCalls.emplace_back(paused, onlySpawn);
    record->spawnPaused = paused;
    record->lanesStopped = paused && !onlySpawn;
  }
  void OnBeat() override {
    if (record->onBeat) record->onBeat();
    calls->push_back("OnBeat");
    ++record->beats;
    if (!record->spawnPaused) record->spawnTimes.push_back((*controller)->songTime);
  }
  void NextChunkFromSequence() override { ++record->sequenceChoices; }
  void ChooseChunkByMagnitude() override { ++record->magnitudeChoices; }
  void ClearAll() override { ++record->clears; }

 protected:
  void OnEnable() override {}
  void Start() override { Instance = this; }
  void Update() override {}
};

class RecordingFighter : public PlayerCharacter {
 public:
  FighterStandIn* record = nullptr;

  void PlayVictory() override { ++record->victories; }
  void PlayIdle() override { ++record->idles; }
  void SetLockUp(bool locked) override { record->locked = locked; }
  void SetLockDown(bool locked) override { record->locked = locked; }
  void ReportKillStats() override { ++record->killStats; }
  void SetAnimationSpeed(float speed) override { record->animationSpeed = speed; }

 protected:
  void Awake() override { Instance = this; }
  void Start() override {}
  void Update() override {}
  void FixedUpdate() override {}
};

class RecordingZone : public StrikeZone {
 public:
  std::vector<std::string>* calls = nullptr;
  void CountDownBonus() override { calls->push_back("CountDownBonus"); }

 protected:
  void Start() override {}
  void Update() override {}
};

class RecordingAbilities : public AbilityManager {
 public:
  std::vector<std::string>* calls = nullptr;
  std::function<void(std::string_view event, int count)> onGameEvent;

  using AbilityManager::OnGameEvent;
  void TickTimedAbilities() override { calls->push_back("TickTimedAbilities"); }
  void OnGameEvent(std::string_view event, int count) override {
    if (onGameEvent) onGameEvent(event, count);
  }

 protected:
  void Awake() override { ClaimInstance(); }
  void Update() override {}
};

class PlayWorld {
 public:
  TempFolder folder{"play"};
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 30.0)};
  platform::AudioMixer mixer;
  LevelManager* level = nullptr;
  ExperienceStore* store = nullptr;
  platform::GameObject* game = nullptr;
  platform::AudioSource* music = nullptr;
  analysis::SongAnalyzer* analyzer = nullptr;
  analysis::AnalysisEvents* events = nullptr;
  GameController* controller = nullptr;
  platform::AudioSource* metronome = nullptr;
  platform::Image* comboBar = nullptr;
  platform::Image* progressBar = nullptr;
  platform::Image* syncMeter = nullptr;
  platform::Label* multiplierText = nullptr;
  platform::Label* beatCounter = nullptr;
  ResultsScreen* results = nullptr;
  platform::InputField* nameField = nullptr;
  SpawnerStandIn spawner;
  FighterStandIn fighter;
  std::vector<std::string> calls;  // the order of the beat tick's calls
  // The stand-ins themselves (null with MakeController(false)).
  RecordingSpawner* spawnerScript = nullptr;
  RecordingFighter* fighterScript = nullptr;
  RecordingAbilities* abilities = nullptr;

  PlayWorld() {
    platform::Prefs::Open(folder / "prefs.db");
    mixer.ExposeParameter("Hit1");
    mixer.ExposeParameter("Music");
    level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    store = engine.CreateObject("ExperienceStore")->AddComponent<ExperienceStore>();
    level->difficulty = Difficulty::Normal;
    level->levelName = "level1";
    level->leaderboardName = "Level1Board";
    level->nextLevelKey = "level2";
    level->expReward = 100;
  }
  ~PlayWorld() { platform::Prefs::Close(); }

  // The controller's object and its displays, and unless the test puts in the
  // real ones, the stand-ins; Start runs on the first step.
  GameController* MakeController(bool standIns = true) {
    game = engine.CreateObject("GameController");
    music = game->AddComponent<platform::AudioSource>();
    analyzer = game->AddComponent<analysis::SongAnalyzer>();
    events = game->AddComponent<analysis::AnalysisEvents>();
    controller = game->AddComponent<GameController>();
    auto& c = *controller;
    metronome = engine.CreateObject("Metronome", game)->AddComponent<platform::AudioSource>();
    metronome->SetClip(platform::AudioClip::Create("click", 2000, 1, 44100));
    c.metronome = metronome;
    c.mixer = &mixer;
    c.comboBar = comboBar = Ui<platform::Image>("ComboBar");
    c.songProgressBar = progressBar = Ui<platform::Image>("SongProgress");
    c.syncMeter = syncMeter = Ui<platform::Image>("SyncMeter");
    multiplierText = Ui<platform::Label>("Multiplier");
    c.multiplierTexts = {multiplierText};
    c.beatCounterText = beatCounter = Ui<platform::Label>("BeatCounter");
    c.syncIndicator = Hidden("SyncIndicator");
    c.pauseMenu = Hidden("PauseMenu");
    c.gamepadResultsNavigation = Hidden("GamepadResults");
    c.gamepadUI = Hidden("GamepadUI");
    c.touchUI = engine.CreateObject("TouchUI", game);
    c.replayOverlay = Hidden("ReplayOverlay");
    c.doubleTempoIndicator = Hidden("DoubleTempo");
    c.endBanner = Hidden("EndBanner");
    c.nameDialog = Hidden("NameDialog");
    c.missedBeatPopup = Hidden("MissedBeat");
    c.resultsScreen = Hidden("Results");
    results = ResultsScreen::Build(engine, c.resultsScreen, "");
    c.results = results;
    nameField = c.nameDialog->AddComponent<platform::InputField>();
    c.nameField = nameField;
    if (standIns) MakeStandIns();
    return controller;
  }

  void MakeStandIns() {
    spawnerScript = engine.CreateObject("EnemySpawner")->AddComponent<RecordingSpawner>();
    spawnerScript->record = &spawner;
    spawnerScript->calls = &calls;
    spawnerScript->controller = &controller;
    spawnerScript->enemySet.intesityLevelList = std::vector<IntensityLevel>(5);
    fighterScript = engine.CreateObject("Fighter")->AddComponent<RecordingFighter>();
    fighterScript->record = &fighter;
    engine.CreateObject("StrikeZone")->AddComponent<RecordingZone>()->calls = &calls;
    abilities = engine.CreateObject("AbilityManager")->AddComponent<RecordingAbilities>();
    abilities->calls = &calls;
  }

  // The intensity levels of the spawner's enemy set, as the controller sets their windows.
  std::vector<IntensityLevel>& SpawnerLevels() { return spawnerScript->enemySet.intesityLevelList; }

  // The fighter's beat check for a strike into a lane: on the beat it feeds
  // the combo (and the sync meter while the sync phase is on), off the beat
  // it counts a miss and breaks the combo.
  bool Strike() {
    if (!controller->CheckActionOnBeat()) {
      ++controller->misses;
      controller->ComboBreak(false);
      return false;
    }
    controller->ComboHit();
    if (controller->syncPhase) controller->SyncStrike();
    return true;
  }

  // Steps until the run's beat clock runs (the song analysed, prepared and
  // started); the analysis worker gets up to 60 s of real time.
  bool StepUntilRunning() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!controller->timerRunning && std::chrono::steady_clock::now() < until) {
      engine.Step();
      if (!controller->timerRunning) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return controller->timerRunning;
  }

  // A controller whose clock runs at `bpm` without a song, the start pause over.
  void RunBareClock(float bpm) {
    if (!controller) MakeController();
    engine.Step();  // Start
    controller->bpm = bpm;
    controller->beatDuration = 60.0f / bpm;
    controller->songLength = 100000;
    controller->initialising = false;
    controller->timerRunning = true;
    controller->beatTimer = 0;
  }

  // Steps frames until the next beat tick has happened (at most two beats).
  void StepToTick() {
    const int before = TickCount();
    for (int i = 0; i < 200 && TickCount() == before; ++i) engine.Step();
  }
  int TickCount() const { return static_cast<int>(std::count(calls.begin(), calls.end(), "CountDownBonus")); }

 private:
  template <class T>
  T* Ui(const char* name) {
    return engine.CreateObject(name, game)->AddComponent<T>();
  }
  platform::GameObject* Hidden(const char* name) {
    auto* object = engine.CreateObject(name, game);
    object->SetActive(false);
    return object;
  }
};

}  // namespace bb::test
