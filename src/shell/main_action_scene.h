#pragma once
// The play scene "MainActionScene" put together from its parts: the game
// controller with its music player, song analyser and event hub, the spawner
// with its pools and lane strikes, the strike zone, the fighter and the
// tuning, each the scene's single instance of its kind. The level manager
// (which survives scene loads) must exist before the scene is built.

#include <memory>
#include <string>

#include "platform/engine.h"
#include "play/main_action_config.h"
#include "play/results_display.h"

namespace bb {

class EnemySpawner;
class GameController;
class GameTuning;
class LaneStrikes;
class PlayerCharacter;
class ResultsScreen;
class StrikeZone;

// The numbers a run ended with, as the controller reports them to the results screen.
struct RunOutcome {
  bool ended = false;
  bool victory = false;
  int score = 0, kills = 0, misses = 0, beatsPlayed = 0, damageTaken = 0, maxCombo = 0;
  std::string notice;  // shown under the numbers, e.g. experience not yet stored
};

// Passes the end of a run on to the results panel and keeps its numbers.
class RunOutcomeRecorder : public platform::Behaviour, public ResultsDisplay {
 public:
  ResultsDisplay* panel = nullptr;
  RunOutcome outcome;

  void ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                   int maxCombo) override;
  void AnimateExperience(int startExp, int endExp) override;
  void RefreshLocalScores() override;
  bool Typing() const override;
  void ShowNotice(const std::string& notice) override;
};

// The parts of a built scene, for the runner and the tests.
struct MainActionParts {
  GameController* controller = nullptr;
  EnemySpawner* spawner = nullptr;
  LaneStrikes* lanes = nullptr;
  StrikeZone* zone = nullptr;
  PlayerCharacter* fighter = nullptr;
  GameTuning* tuning = nullptr;
  RunOutcomeRecorder* outcome = nullptr;
  platform::GameObject* field = nullptr;
};

class MainActionScene {
 public:
  static constexpr const char* kName = "MainActionScene";
  // Design pixels per world unit of the fight's camera.
  static constexpr float kCameraZoom = 1.3f;

  // Registers the scene and the enemy and disc templates under `config`; with
  // `art` the figures, the camera and the field's pictures are made too.
  static void Register(platform::Engine& engine, const MainActionConfig& config, bool art = false);
  // The parts of the scene built last (empty before the first build).
  static const MainActionParts& Parts();
  // The templates (and with `art` the arenas) without the scene, for a scene
  // that is built on this one; Build then puts its objects into the scene being built.
  static void RegisterParts(platform::Engine& engine, const MainActionConfig& config, bool art);
  static void Build(platform::Engine& engine, const MainActionConfig& config);

 private:
  static void RegisterTemplates(platform::Engine& engine, const MainActionConfig& config);
};

}  // namespace bb
