#pragma once
// A headless play scene around a game controller: the level manager and the
// experience store, the controller's object with its music player, song
// analyser and event hub, its displays, and stand-ins for the spawner and the
// fighter that record what the controller asks of them.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_events.h"
#include "analysis/song_analyzer.h"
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
  std::vector<IntensityLevel> levels = std::vector<IntensityLevel>(5);
};

struct FighterStandIn {
  int score = 0;
  int damageTaken = 0;
  bool locked = false;
  int victories = 0;
  int idles = 0;
  int killStats = 0;
  float animationSpeed = 0;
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

  // The controller's object and its displays; Start runs on the first step.
  GameController* MakeController() {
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
    WireHooks(c.hooks);
    return controller;
  }

  void WireHooks(ControllerHooks& h) {
    h.setSpawnPaused = [this](bool paused, bool onlySpawn) {
      spawner.pauseCalls.emplace_back(paused, onlySpawn);
      spawner.spawnPaused = paused;
      spawner.lanesStopped = paused && !onlySpawn;
    };
    h.spawnerOnBeat = [this] {
      calls.push_back("OnBeat");
      ++spawner.beats;
      if (!spawner.spawnPaused) spawner.spawnTimes.push_back(controller->songTime);
    };
    h.nextChunkFromSequence = [this] { ++spawner.sequenceChoices; };
    h.chooseChunkByMagnitude = [this] { ++spawner.magnitudeChoices; };
    h.clearAll = [this] { ++spawner.clears; };
    h.intensityLevels = [this] { return &spawner.levels; };
    h.playerScore = [this] { return fighter.score; };
    h.damageTaken = [this] { return fighter.damageTaken; };
    h.playVictory = [this] { ++fighter.victories; };
    h.playIdle = [this] { ++fighter.idles; };
    h.lockUpDown = [this](bool locked) { fighter.locked = locked; };
    h.reportKillStats = [this] { ++fighter.killStats; };
    h.setAnimationSpeed = [this](float speed) { fighter.animationSpeed = speed; };
    h.countDownBonus = [this] { calls.push_back("CountDownBonus"); };
    h.tickTimedAbilities = [this] { calls.push_back("TickTimedAbilities"); };
  }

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
