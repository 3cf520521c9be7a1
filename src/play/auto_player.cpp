#include "play/auto_player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/charge_only_enemy.h"
#include "combat/enemy.h"
#include "combat/miniboss_enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "platform/engine.h"
#include "play/game_controller.h"
#include "play/level_manager.h"

namespace bb {
namespace {

// Charges an idle beat always builds up to.
constexpr int kChargeKept = 1;
constexpr double kSameCost = 0.01;

PlanEnemy Model(const Enemy& enemy, float beatSeconds, float laneScale) {
  PlanEnemy e;
  e.distance = std::fabs(enemy.DistanceToPlayer());
  e.walk = enemy.speed * laneScale * beatSeconds;
  e.health = enemy.CurrentHealth();
  const auto* boss = dynamic_cast<const MinibossEnemy*>(&enemy);
  // A stone Grolm wants a charge as a shield does; a ghost soaks a charged blow as armour does.
  const bool chargeOnly = dynamic_cast<const ChargeOnlyEnemy*>(&enemy) != nullptr;
  e.shielded = enemy.armour == ArmourType::Shielded || (boss && boss->IsArmoured()) || chargeOnly;
  e.discProof = boss && boss->IsArmoured();
  e.chargeOnly = chargeOnly;
  e.armoured = enemy.armour == ArmourType::Armored || enemy.IsChargeProof();
  e.charger = enemy.IsCharger();
  e.pickup = enemy.IsBonusPickup();
  return e;
}

}  // namespace

void AutoPlayer::Awake() { platform::DontDestroyOnLoad(&gameObject()); }

PlanState AutoPlayer::Observe() const {
  const GameController& controller = *GameController::Instance;
  const EnemySpawner& spawner = *EnemySpawner::Instance;
  PlanState state;
  // The model walks at least at the normal pace: a slow-down ends sooner than it assumes.
  const float laneSpeed = spawner.laneSpeed <= 0 ? 0.0f : std::max(1.0f, spawner.laneSpeed);
  const float scale = spawner.LaneSpeedScale() * laneSpeed * (controller.IsDoubleTempo() ? 2.0f : 1.0f);
  const Lane* lanes[2] = {&spawner.leftLane, &spawner.rightLane};
  for (std::size_t side = 0; side < 2; ++side) {
    for (const LaneEnemy* item = lanes[side]->head(); item; item = Lane::Next(*item)) {
      const auto* enemy = dynamic_cast<const Enemy*>(item);
      if (!enemy || !enemy->gameObject().activeInHierarchy() || enemy->dying) continue;
      state.lanes[side].push_back(Model(*enemy, controller.beatDuration, scale));
    }
  }
  if (StrikeZone::Instance) state.reach = {StrikeZone::Instance->reachLeft, StrikeZone::Instance->reachRight};
  if (const PlayerCharacter* fighter = PlayerCharacter::Instance) {
    state.charge = fighter->charge;
    state.maxCharge = PlayerCharacter::kMaxCharge;
    state.lungeOffset = fighter->lungeOffset;
    if (fighter->weapon == WeaponType::WeaponDisc) state.weapon = PlanWeapon::Disc;
    if (fighter->weapon == WeaponType::WeaponScythe) state.weapon = PlanWeapon::Scythe;
    // A dash under way ends within a few frames: the model starts where it ends.
    if (fighter->dashing) {
      // Distances are measured from where the fighter stood when the frame began.
      const float ahead = fighter->dashTarget.x - fighter->x;
      for (PlanEnemy& e : state.lanes[0]) e.distance += ahead;
      for (PlanEnemy& e : state.lanes[1]) e.distance -= ahead;
    }
  }
  state.frameBeats = controller.beatDuration > 0 ? platform::Time::deltaTime() / controller.beatDuration : 0;
  // A press counts for its nearest beat: the slot a press can still take runs to
  // the end of the judging period open now, half a beat after its beat.
  const BeatClock& clock = controller.beatClock();
  const double meant = clock.position() - controller.inputDelay;
  const double periodEnd = clock.BeatPosition(clock.NearestBeat(meant)) + 0.5 * controller.beatDuration;
  state.restOfBeat = controller.beatDuration > 0
                         ? std::clamp(static_cast<float>((periodEnd - meant) / controller.beatDuration), 0.0f, 1.0f)
                         : 1.0f;
  return state;
}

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
  // The planner's beats are the judge's periods; a new one opened this frame.
  const BeatClock& clock = controller->beatClock();
  const long long period = clock.NearestBeat(clock.position() - controller->inputDelay);
  const bool opened = period != lastPeriod_;
  lastPeriod_ = period;
  const LevelManager* level = LevelManager::Instance;
  if (!level || !EnemySpawner::Instance || !PlayerCharacter::Instance) return;
  // One press a beat, read the frame after it is made; Hard also wants most of a beat between two,
  // so there every press is made on a tick.
  if (slipPending_ && controller->actionsThisBeat > 0 && sincePress_ >= 2.5f * platform::Time::deltaTime()) {
    slipPending_ = false;
    // A boost: off the beat it costs the combo, and nothing lands on the lanes.
    gameObject().engine().input().Tap(level->downKey);
    sincePress_ = 0;
    return;
  }
  const bool hard = level->difficulty == Difficulty::Hard || level->difficulty == Difficulty::Terror;
  const float spacing = hard ? 0.85f * controller->beatDuration : 2.5f * platform::Time::deltaTime();
  if (controller->actionsThisBeat > 0 || sincePress_ < spacing) return;
  if (controller->syncPhase) {
    if (ticked) {
      Press(nextLeft_ ? level->leftKey : level->rightKey);
      nextLeft_ = !nextLeft_;
    }
    return;
  }
  if (hard && !ticked) return;
  PlanState state = Observe();
  state.ticksOnly = hard;
  const bool slotBegins = hard ? ticked : opened;
  // A press in a period's last frames would be read in the next one.
  if (!slotBegins && state.restOfBeat < 3 * state.frameBeats) return;
  const PlanChoice choice = AutoPlan::Choose(state);
  switch (choice.action) {
    case PlanAction::StrikeLeft:
    case PlanAction::StrikeRight:
      if (choice.delay <= 0) Press(choice.action == PlanAction::StrikeLeft ? level->leftKey : level->rightKey);
      break;
    case PlanAction::Charge:
      Press(level->upKey);
      break;
    case PlanAction::Wait:
      // As a period opens, or in its last frames if a blow planned for it came to nothing.
      if (slotBegins || state.restOfBeat < 4 * state.frameBeats) OnIdleTick(state, choice);
      break;
  }
}

// Nothing needs this beat, but a beat let by without a press breaks the combo: a charge
// when it costs nothing later (none is held or it is as good as waiting), else a boost.
void AutoPlayer::OnIdleTick(const PlanState& state, const PlanChoice& choice) {
  const LevelManager* level = LevelManager::Instance;
  const bool chargeIsFree = choice.chargeCost <= choice.cost + kSameCost;
  if (state.charge < state.maxCharge && chargeIsFree && (state.charge < kChargeKept || random_.Range(0, 10) < 5)) {
    Press(level->upKey);
  } else {
    Press(level->downKey);
  }
}

void AutoPlayer::Press(const std::string& key) {
  if (key.empty() || key == "None") return;
  gameObject().engine().input().Tap(key);
  sincePress_ = 0;
  ++presses_;
  if (slips_ > 0 && random_.Range(0, 100) < slips_) slipPending_ = true;
}

}  // namespace bb
