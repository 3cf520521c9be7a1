#pragma once
// A play scene reduced to what the spawner needs: a level manager, a field
// root, pools of stand-in enemies named after their kinds, and the run clock,
// the fighter's place and the lane field whose values the fixture sets.

#include <map>
#include <string>
#include <vector>

#include "level/enemy_spawner.h"
#include "level/fighter_place.h"
#include "level/lane_enemy.h"
#include "level/lane_field.h"
#include "level/run_clock.h"
#include "platform/engine.h"
#include "play/level_manager.h"

namespace bb::test {

// Records what the spawner asks of it; walks only when the lanes move it.
class StandInEnemy : public LaneEnemy {
 public:
  static inline const float* playerX = nullptr;

  float startSpeed = 30;
  bool miniboss = false;
  std::string chargerId;
  MinibossSteps ownSteps{{MinibossStep::None, MinibossStep::Jump, MinibossStep::Armor}};

  int spawns = 0;
  int retreats = 0;
  ArmourType armour = ArmourType::Normal;
  BonusType bonusType = BonusType::None;
  int bonusAmount = 0;
  MinibossSteps steps;
  bool appliedSnapshot = false;

  void Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType armourType) override {
    ++spawns;
    isLeft = left;
    boxForward = forward;
    boxBack = back;
    bonusType = bonus;
    bonusAmount = amount;
    armour = armourType;
    inGroup = false;
    sliding = false;
    speed = startSpeed;
    if (miniboss) steps = ownSteps;
    appliedSnapshot = false;
  }
  void Retreat() override { ++retreats; }
  float DistanceToPlayer() const override { return x() - (playerX ? *playerX : 0.0f); }
  bool IsMiniboss() const override { return miniboss; }
  MinibossSteps TakeSnapshot() const override { return steps; }
  void ApplySnapshot(const MinibossSteps& recorded) override {
    steps = recorded;
    appliedSnapshot = true;
  }
  std::string_view ChargerId() const override { return chargerId; }
};

inline StandInEnemy* AsStandIn(LaneEnemy* enemy) { return static_cast<StandInEnemy*>(enemy); }

struct SpawnerScene {
  platform::Engine engine;
  RunClock* clock = engine.CreateObject("RunClock")->AddComponent<RunClock>();
  FighterPlace* place = engine.CreateObject("Fighter")->AddComponent<FighterPlace>();
  LaneField* laneField = engine.CreateObject("LaneField")->AddComponent<LaneField>();
  float& playerX = place->x;
  float& songTime = clock->songTime;
  float& bpm = clock->bpm;
  float& fieldWidth = laneField->fieldWidth;
  bool& doubleTempo = clock->doubleTempo;
  bool& paused = clock->paused;
  float magnitude = 0;
  int doubleTempoCalls = 0;
  std::vector<RecordedBeatSpawn> replaySpawns;
  std::vector<MinibossSteps> replaySteps;
  LevelManager* manager = nullptr;
  EnemySpawner* spawner = nullptr;
  platform::GameObject* field = nullptr;

  SpawnerScene() {
    StandInEnemy::playerX = &playerX;
    bpm = 100;
    fieldWidth = 100;
    clock->doubleTempoWanted.Add([this] { ++doubleTempoCalls; });
    clock->averageMagnitudeWanted.Add([this](float& m) { m = magnitude; });
    manager = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    for (const char* kind : {"Kappa", "Kappa_fast", "Grolm", "Jumper", "Miniboss", "Kappa_ghost", "Grolm_stone"}) {
      const std::string name = kind;
      engine.RegisterTemplate(name, [name](platform::Engine& e, platform::GameObject* parent) {
        platform::GameObject* object = e.CreateObject(name, parent);
        auto* enemy = object->AddComponent<StandInEnemy>();
        enemy->miniboss = name == "Miniboss";
        return object;
      });
    }
  }
  ~SpawnerScene() { StandInEnemy::playerX = nullptr; }

  // Builds the spawner (pool counts by kind) and runs its scene start.
  EnemySpawner& Start(std::map<std::string, int> counts = {{"Kappa", 4}, {"Kappa_fast", 2}, {"Grolm", 4},
                                                          {"Jumper", 2}, {"Miniboss", 1}}) {
    field = engine.CreateObject("Field");
    platform::GameObject* object = engine.CreateObject("EnemySpawner");
    spawner = object->AddComponent<EnemySpawner>();
    spawner->fieldRoot = field;
    for (const auto& [kind, count] : counts) spawner->poolSpecs.push_back({kind, kind, count});
    spawner->replayBeatSpawns = [this] { return replaySpawns; };
    spawner->replayMinibossSteps = [this] { return replaySteps; };
    engine.StepWithDelta(0);     // Start: the pools are filled
    engine.StepWithDelta(0.1);  // the pooled enemies have started and wait inactive
    return *spawner;
  }

  // A free-standing enemy for the lane walk, at x in the given lane.
  StandInEnemy& PutInLane(Lane& lane, float x, float speed = 30) {
    platform::GameObject* object = engine.CreateObject("Walker", field);
    auto* enemy = object->AddComponent<StandInEnemy>();
    enemy->speed = speed;
    enemy->SetX(x);
    lane.PushBack(*enemy);
    return *enemy;
  }
};

inline SpawnInfo Entry(std::string path, bool left, float front = 0, float back = 0) {
  SpawnInfo info;
  info.prefabPath = std::move(path);
  info.isLeft = left;
  info.frontBox = front;
  info.backBox = back;
  return info;
}

inline BeatSpawnInfo Beat(std::vector<SpawnInfo> enemies) { return BeatSpawnInfo{std::move(enemies)}; }

// A level of one chunk.
inline IntensityLevel Level(int difficulty, std::vector<BeatSpawnInfo> beats, bool doubleTempo = false) {
  IntensityLevel level;
  level.difficulty = difficulty;
  level.doubleTempo = doubleTempo;
  level.enemyChunkList.push_back(EnemyChunk{std::move(beats)});
  return level;
}

// The object names (kinds) of a lane, head first.
inline std::vector<std::string> LaneKinds(const Lane& lane) {
  std::vector<std::string> kinds;
  for (const LaneEnemy* enemy : lane) kinds.push_back(enemy->gameObject().name());
  return kinds;
}

}  // namespace bb::test
