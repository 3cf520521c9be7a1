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
  const float beat = controller.beatDuration;
  state.frameBeats = beat > 0 ? platform::Time::deltaTime() / beat : 0;
  if (beat <= 0) return state;
  // The player's slots run from just before one heard beat to just before the next, and each
  // slot's press is made within a little of its beat: the first slot runs from now to the next.
  const double sinceStart = SinceHeardBeat() + kEarlySeconds;
  state.sinceBeat = static_cast<float>(sinceStart / beat);
  state.restOfBeat = std::clamp(1.0f - state.sinceBeat, 0.0f, 1.0f);
  state.pressWindow = static_cast<float>((kEarlySeconds + kLateSeconds) / beat);
  state.pressAim = static_cast<float>(kEarlySeconds / beat);
  return state;
}

// Seconds from the beat nearest to when a press made now is judged (two frames on, less the
// input delay) to that moment: negative before the beat, positive after it.
double AutoPlayer::SinceHeardBeat() const {
  const GameController& controller = *GameController::Instance;
  const BeatClock& clock = controller.beatClock();
  const double judged = clock.position() + kPressFrames * platform::Time::deltaTime() - controller.inputDelay;
  return judged - clock.BeatPosition(clock.NearestBeat(judged));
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
  // A press is made on the beat as it is heard: a strike in the few frames either side of it
  // (a head about to strike is struck a little early, one not yet in reach a little late),
  // a charge or a boost on the beat itself.
  const double since = SinceHeardBeat();
  if (!hard && (since < -kEarlySeconds || since > kLateSeconds)) return;
  const bool lastChance = hard || since + platform::Time::deltaTime() > kLateSeconds;
  const bool onBeat = hard || since >= 0;
  PlanState state = Observe();
  state.ticksOnly = hard;
  const PlanChoice choice = AutoPlan::Choose(state);
  switch (choice.action) {
    case PlanAction::StrikeLeft:
    case PlanAction::StrikeRight:
      if (choice.delay <= 0 || lastChance) {
        Press(choice.action == PlanAction::StrikeLeft ? level->leftKey : level->rightKey);
      }
      break;
    case PlanAction::Charge:
      if (onBeat) Press(level->upKey);
      break;
    case PlanAction::Wait:
      // Nothing to strike in this beat's window: the beat still gets its press.
      if (onBeat) OnIdleTick(state, choice);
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
