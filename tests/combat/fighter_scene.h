#pragma once
// A play scene around the fighter: the level manager, a game controller whose
// beat clock is held still (each test says when an action is on the beat), a
// spawner without pools whose lanes the test fills, its lane strikes, a
// strike zone with base reaches 100 and the controller's hooks wired as the
// play scene wires them.

#include <string>
#include <utility>

#include "analysis/analysis_events.h"
#include "analysis/song_analyzer.h"
#include "combat/enemy.h"
#include "combat/lane_strikes.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "play/game_controller.h"
#include "play/level_manager.h"

namespace bb::test {

struct FighterScene {
  static constexpr double kFrame = 1.0 / 30.0;

  platform::Engine engine;
  platform::LogCapture log;
  LevelManager* manager = nullptr;
  GameController* controller = nullptr;
  EnemySpawner* spawner = nullptr;
  LaneStrikes* strikes = nullptr;
  StrikeZone* zone = nullptr;
  PlayerCharacter* fighter = nullptr;
  platform::GameObject* field = nullptr;

  explicit FighterScene(Difficulty difficulty = Difficulty::Normal, bool replay = false) {
    manager = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    manager->difficulty = difficulty;
    manager->replayMode = replay;

    platform::GameObject* game = engine.CreateObject("GameController");
    game->AddComponent<platform::AudioSource>();
    game->AddComponent<analysis::SongAnalyzer>();
    game->AddComponent<analysis::AnalysisEvents>();
    controller = game->AddComponent<GameController>();

    field = engine.CreateObject("Field");
    platform::GameObject* spawnerObject = engine.CreateObject("EnemySpawner");
    spawner = spawnerObject->AddComponent<EnemySpawner>();
    spawner->fieldRoot = field;
    strikes = spawnerObject->AddComponent<LaneStrikes>();

    zone = engine.CreateObject("StrikeZone")->AddComponent<StrikeZone>();
    zone->fieldWidth = 1000;
    zone->zoneMaxWidth = 300;
    zone->baseReachLeft = zone->baseReachRight = 100;
    zone->reachStep = 20;

    platform::GameObject* body = engine.CreateObject("Fighter");
    fighter = body->AddComponent<PlayerCharacter>();
    fighter->maxHealth = 5;
    fighter->lungeOffset = -20;
    fighter->dashDuration = 0.1f;
    fighter->chargeFill = {0, 0.1f, 0.3f, 0.5f, 0.7f, 0.95f, 1, 1, 1, 1};
    fighter->chargeGauge = engine.CreateObject("ChargeGauge")->AddComponent<platform::Image>();
    fighter->healthBar = engine.CreateObject("HealthBar")->AddComponent<platform::Image>();

    engine.StepWithDelta(0);  // scene start
    // The clock at 100 bpm, the start pause over, held still: no beat ticks.
    controller->bpm = 100;
    controller->beatDuration = 0.6f;
    controller->songLength = 100000;
    controller->initialising = false;
    controller->timerRunning = false;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.StepWithDelta(kFrame);
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.999)); }

  // The next action is the beat's first: on the beat.
  void NewBeat() { controller->actionsThisBeat = 0; }

  // An enemy built the way its template builds it, spawned at distance d and
  // put at the back of its side's lane.
  Enemy& Add(float d, int health = 1, ArmourType armour = ArmourType::Normal, int scoreValue = 10) {
    platform::GameObject* object = engine.CreateObject("Kappa", field);
    auto* enemy = object->AddComponent<Enemy>();
    enemy->startHealth = health;
    enemy->scoreValue = scoreValue;
    enemy->speed = 0;  // stands still unless a slide moves it
    enemy->body = engine.CreateObject("body", object);
    enemy->shieldObject = engine.CreateObject("shield", object);
    enemy->armourObject = engine.CreateObject("armour", object);
    enemy->Spawn(d < 0, 0, 0, BonusType::None, 0, armour);
    enemy->SetX(fighter->x + d);
    (d < 0 ? spawner->leftLane : spawner->rightLane).PushBack(*enemy);
    return *enemy;
  }

  // Keys go down on the next frame.
  void Press(std::initializer_list<const char*> keys) {
    for (const char* key : keys) engine.input().QueueKeyDown(key);
    engine.StepWithDelta(kFrame);
    for (const char* key : keys) engine.input().QueueKeyUp(key);
  }
};

}  // namespace bb::test
