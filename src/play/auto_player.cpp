#include "play/auto_player.h"

#include <cmath>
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

constexpr int kChargeKept = 2;
constexpr float kCloseGap = 40;
constexpr float kStrikeBeats = 2.5f;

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

// Lanes walk speed x bpm / 100 a second, so speed x 0.6 a beat whatever the tempo.
float WalkPerBeat(const LaneEnemy& enemy) { return enemy.speed * 0.6f; }

// Beats the head needs to reach its blow.
float BeatsToBlow(const Lane& lane) {
  const Enemy* head = Head(lane);
  if (!head || head->speed <= 0) return 0;
  return (std::fabs(head->DistanceToPlayer()) - head->attackDistance) / WalkPerBeat(*head);
}

// In reach and near enough that the ones close behind it are in reach too, so a charged
// strike pierces them and the lunge does not land the fighter right in front of them.
bool Due(const Lane& lane) { return InReach(lane) && BeatsToBlow(lane) < kStrikeBeats; }

// A strike lunges the fighter up to its enemy, so whoever walks close behind is at once near
// the fighter: a shield or a second health there wants the strike charged, to pierce both.
bool TougherOneClose(const Lane& lane) {
  const LaneEnemy* head = lane.head();
  const auto* next = head ? dynamic_cast<const Enemy*>(Lane::Next(*head)) : nullptr;
  if (!next || std::fabs(next->DistanceToPlayer() - head->DistanceToPlayer()) > kCloseGap) return false;
  return next->armour == ArmourType::Shielded || next->CurrentHealth() > 1;
}

// Whether the head is still more than a beat's walk from its blow, so a beat can go to charging.
bool HeadHasABeat(const Lane& lane) { return BeatsToBlow(lane) > 1.5f; }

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
  const bool left = Due(spawner->leftLane);
  const bool right = Due(spawner->rightLane);
  if (!left && !right) return false;
  // Both in reach: the nearer head first, so the other one is next beat's.
  bool strikeLeft = left;
  if (left && right) {
    strikeLeft = -spawner->leftLane.head()->DistanceToPlayer() <= spawner->rightLane.head()->DistanceToPlayer();
  }
  const Lane& lane = strikeLeft ? spawner->leftLane : spawner->rightLane;
  const PlayerCharacter* fighter = PlayerCharacter::Instance;
  const int charge = fighter ? fighter->charge : 0;
  // A shield only gives way to a charged strike, armour only to a plain one: charge up first.
  // Against armour a charge is spent on the other lane's head when that one is in reach;
  // otherwise the strike itself throws the charge away and the next plain one lands. (A
  // boost keeps the charge, so boosting here would let the armour walk in.)
  if (Shielded(lane) && charge == 0) {
    Press(level->upKey);
  } else if (Armored(lane) && charge > 0) {
    const bool otherInReach = strikeLeft ? right : left;
    const Lane& other = strikeLeft ? spawner->rightLane : spawner->leftLane;
    const bool spendOnOther = otherInReach && !Armored(other);
    Press((strikeLeft != spendOnOther) ? level->leftKey : level->rightKey);
  } else if (charge == 0 && !Armored(lane) && TougherOneClose(lane) && HeadHasABeat(lane)) {
    Press(level->upKey);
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
  // A strike lunges the fighter up to the struck enemy, so the next one of its lane is often
  // only a step away: a charge kept in hand lets a shield there be struck at once.
  if (coming && (shield || !armour) && fighter->charge < kChargeKept) {
    Press(level->upKey);
  } else if (coming && roll < 2) {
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
