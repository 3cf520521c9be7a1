#include "play/auto_player.h"

#include <string>

#include "combat/enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "platform/engine.h"
#include "play/game_controller.h"
#include "play/level_manager.h"

namespace bb {
namespace {

const Enemy* Head(const Lane& lane) { return dynamic_cast<const Enemy*>(lane.head()); }

bool Shielded(const Lane& lane) {
  const Enemy* head = Head(lane);
  return head && head->armour == ArmourType::Shielded;
}

bool Armored(const Lane& lane) {
  const Enemy* head = Head(lane);
  return head && head->armour == ArmourType::Armored;
}

bool InReach(const Lane& lane) {
  const LaneEnemy* head = lane.head();
  if (!head || !StrikeZone::Instance || !head->gameObject().activeInHierarchy()) return false;
  return StrikeZone::Instance->Classify(head->DistanceToPlayer()) != ReachResult::NotReached;
}

}  // namespace

void AutoPlayer::Awake() { platform::DontDestroyOnLoad(&gameObject()); }

void AutoPlayer::Update() {
  const GameController* controller = GameController::Instance;
  sincePress_ += platform::Time::deltaTime();
  if (!controller || !controller->timerRunning || controller->paused || controller->runEnded() ||
      controller->initialising) {
    lastTimer_ = 0;
    return;
  }
  const bool ticked = controller->beatTimer < lastTimer_;
  lastTimer_ = controller->beatTimer;
  // One press a beat, read the frame after it is made; Hard also wants most of a beat between two.
  const LevelManager* level = LevelManager::Instance;
  const bool hard = level && (level->difficulty == Difficulty::Hard || level->difficulty == Difficulty::Terror);
  const float spacing = hard ? 0.85f * controller->beatDuration : 2.5f * platform::Time::deltaTime();
  if (controller->actionsThisBeat > 0 || sincePress_ < spacing) return;
  if (!controller->syncPhase && StrikeInReach()) return;
  if (ticked) OnTick();
}

bool AutoPlayer::StrikeInReach() {
  const LevelManager* level = LevelManager::Instance;
  const EnemySpawner* spawner = EnemySpawner::Instance;
  if (!level || !spawner) return false;
  const bool left = InReach(spawner->leftLane);
  const bool right = InReach(spawner->rightLane);
  if (!left && !right) return false;
  // Both in reach: the nearer head first, so the other one is next beat's.
  bool strikeLeft = left;
  if (left && right) {
    strikeLeft = -spawner->leftLane.head()->DistanceToPlayer() <= spawner->rightLane.head()->DistanceToPlayer();
  }
  const Lane& lane = strikeLeft ? spawner->leftLane : spawner->rightLane;
  const PlayerCharacter* fighter = PlayerCharacter::Instance;
  const int charge = fighter ? fighter->charge : 0;
  // A shield only gives way to a charged strike, armour only to a plain one: charge up first,
  // or boost to widen the zone and let the charge be spent on something else.
  if (Shielded(lane) && charge == 0) {
    Press(level->upKey);
  } else if (Armored(lane) && charge > 0) {
    Press(level->downKey);
  } else {
    Press(strikeLeft ? level->leftKey : level->rightKey);
  }
  return true;
}

void AutoPlayer::OnTick() {
  const LevelManager* level = LevelManager::Instance;
  const EnemySpawner* spawner = EnemySpawner::Instance;
  const PlayerCharacter* fighter = PlayerCharacter::Instance;
  if (!level || !spawner || !fighter) return;
  if (GameController::Instance->syncPhase) {
    Press(nextLeft_ ? level->leftKey : level->rightKey);
    nextLeft_ = !nextLeft_;
    return;
  }
  const bool coming = !spawner->leftLane.empty() || !spawner->rightLane.empty();
  const bool shield = Shielded(spawner->leftLane) || Shielded(spawner->rightLane);
  const bool armour = Armored(spawner->leftLane) || Armored(spawner->rightLane);
  const int roll = random_.Range(0, 10);
  if (shield && fighter->charge == 0) {
    Press(level->upKey);
  } else if (coming && !armour && fighter->charge < 2 && roll < 3) {
    Press(level->upKey);
  } else if (coming && roll == 3) {
    Press(level->downKey);
  }
}

void AutoPlayer::Press(const std::string& key) {
  if (key.empty() || key == "None") return;
  gameObject().engine().input().Tap(key);
  sincePress_ = 0;
  ++presses_;
}

}  // namespace bb
