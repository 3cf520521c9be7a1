/*
 * Resolves the fighter's blows against two lanes of enemies, one on each side. A strike looks up
 * the lane, checks that its head is in reach, hits it through TakeHit, and on a kill adds the
 * score before the enemy leaves the lane for the pool. A strike that finds nobody gives the
 * opposite head a chance to leap instead. Discs are launched into a list and moved once per
 * unpaused frame, meeting lane heads by the same TakeHit, score and Drop order. Lanes belong to
 * the spawner, so without one the lane lookups give null and strikes miss.
 */
#include "combat/lane_strikes.h"

#include <cmath>

#include "combat/blow_rules.h"
#include "combat/enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/fighter_place.h"
#include "level/run_clock.h"
#include "level/run_counts.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace bb {

namespace {

ReachResult Classify(const LaneEnemy* enemy) {
  // An empty lane's null head counts as out of reach, so callers may pass head() unchecked.
  if (!enemy || !StrikeZone::Instance) return ReachResult::NotReached;
  return StrikeZone::Instance->Classify(enemy->DistanceToPlayer());
}

bool Reached(const LaneEnemy* enemy) { return Classify(enemy) != ReachResult::NotReached; }

bool Inactive(const LaneEnemy& enemy) { return !enemy.gameObject().activeInHierarchy(); }

float LungeOffset() { return PlayerCharacter::Instance ? PlayerCharacter::Instance->lungeOffset : 0.0f; }

void AddScore(int amount) {
  if (PlayerCharacter::Instance) PlayerCharacter::Instance->AddScore(amount);
}

}  // namespace

float LaneStrikes::PierceFactor(int damage) {
  // Damage 2 gives 1.1, 4 gives 1.5 and 6 gives 3; the range check keeps the index within the
  // table.
  if (damage < 2 || damage > 6) return 1.0f;
  return kPierceFactors[damage - 2];
}

LaneStrikes::~LaneStrikes() {
  // Cleared only while it still points here, so a newer instance that took over in Awake is kept.
  if (Instance == this) Instance = nullptr;
}

void LaneStrikes::Awake() {
  Instance = this;
  if (!spawner) spawner = gameObject().GetComponent<EnemySpawner>();
}

// Forgets the pointers only; ClearDiscs is the one that also destroys the disc objects.
void LaneStrikes::OnDestroy() { discs.clear(); }

EnemySpawner* LaneStrikes::Spawner() const { return spawner ? spawner : EnemySpawner::Instance; }

Lane* LaneStrikes::OwnLane(bool isLeft) const {
  EnemySpawner* s = Spawner();
  if (!s) return nullptr;
  return isLeft ? &s->leftLane : &s->rightLane;
}

Lane* LaneStrikes::OppositeLane(bool isLeft) const { return OwnLane(!isLeft); }

bool LaneStrikes::InSync() const { return RunClock::InSyncPhase(); }

int LaneStrikes::Multiplier() const { return RunClock::Instance ? RunClock::Instance->multiplier : 1; }

float LaneStrikes::PlayerX() const { return FighterPlace::X(); }

// The enemy goes back to the pool here, so callers read its score first.
void LaneStrikes::Drop(Lane& lane, LaneEnemy& enemy) const {
  lane.Remove(enemy);
  if (EnemySpawner* s = Spawner()) s->ReturnToPool(enemy);
}

Enemy* LaneStrikes::CleanHead(Lane& lane) const {
  // Ends because each pass drops the head it looked at. An active head that is not an Enemy gives
  // null but stays in the lane.
  while (LaneEnemy* head = lane.head()) {
    if (!Inactive(*head)) return dynamic_cast<Enemy*>(head);
    Drop(lane, *head);
  }
  return nullptr;
}

// A blow into empty air: the enemy in reach on the other side leaps at the fighter.
void LaneStrikes::LeapFromOpposite(bool isLeft) const {
  Lane* opposite = OppositeLane(isLeft);
  LaneEnemy* head = opposite ? opposite->head() : nullptr;
  if (!Reached(head)) return;
  if (auto* enemy = dynamic_cast<Enemy*>(head)) enemy->TryLeapAttack();
}

// ---- strikes -----------------------------------------------------------------

LaneBlow LaneStrikes::StrikeLane(bool isLeft) {
  // In the sync phase a blow touches no lane and still counts as landed, so it neither dashes nor
  // provokes a leap.
  if (InSync()) {
    RunClock::Instance->syncStrike.Invoke();
    return {.landed = true, .dashUnits = 0};
  }
  Lane* own = OwnLane(isLeft);
  if (!own) return {};
  Enemy* target = nullptr;
  if (Reached(own->head())) target = CleanHead(*own);
  if (!target) {
    LeapFromOpposite(isLeft);
    return {};
  }
  Lane* opposite = OppositeLane(isLeft);
  // Another enemy in reach, on the other side or next behind the target, slows the lanes. Opposite
  // needs no null check: both lanes come from the same spawner, and own was found.
  const bool otherInReach = Reached(opposite->head()) || Reached(Lane::Next(*target));
  if (otherInReach) Spawner()->SlowLanes();
  // Measured before the hit, which can kill the target or move it to the other lane.
  const float distance = std::fabs(target->DistanceToPlayer());
  const WeaponType weapon = PlayerCharacter::Instance ? PlayerCharacter::Instance->weapon : WeaponType::None;
  if (target->TakeHit(AttackType::Hit, blows::StrikeDamage(weapon))) {
    AddScore(platform::SaturatingMul(Multiplier(), target->scoreValue));
    Drop(*own, *target);
  }
  return {.landed = true, .dashUnits = LungeOffset() + distance};
}

LaneBlow LaneStrikes::PierceLane(bool isLeft, int damage) {
  if (InSync()) {
    RunClock::Instance->syncStrike.Invoke();
    return {.landed = true, .dashUnits = 0};
  }
  Lane* own = OwnLane(isLeft);
  if (!own) return {};
  const float factor = PierceFactor(damage);
  // The damage is a budget that each enemy's health uses up: damage 4 against healths 1, 2 and 1
  // leaves 3, then 1, and is spent on the third.
  int budget = damage;
  bool first = true;
  LaneBlow blow{.landed = true, .dashUnits = 0};
  bool dashSet = false;
  LaneEnemy* node = own->head();
  while (node) {
    if (!Reached(node)) break;
    if (Inactive(*node)) {
      // The next node is read before Drop takes this one out of the lane.
      LaneEnemy* next = Lane::Next(*node);
      Drop(*own, *node);
      node = next;
      continue;
    }
    auto* enemy = dynamic_cast<Enemy*>(node);
    if (!enemy) break;
    // The dash goes towards the first enemy struck.
    if (!dashSet) {
      blow.dashUnits = LungeOffset() + std::fabs(enemy->DistanceToPlayer());
      dashSet = true;
    }
    // A charge-proof enemy stops the blow unharmed and shields those behind it, yet the blow
    // counts as landed and the dash towards it stays.
    if (enemy->IsChargeProof()) return blow;
    // Health is read before the hit changes it. A bonus pickup counts as 0, so collecting one
    // leaves the whole budget for the enemies behind.
    const int before = enemy->IsBonusPickup() ? 0 : enemy->CurrentHealth();
    LaneEnemy* next = Lane::Next(*enemy);
    const bool died = enemy->TakeHit(AttackType::ChargedHit, budget);
    if (died) {
      // Rounded up after the multiplier: score 5 at multiplier 1 and factor 1.5 is 7.5, so 8 is
      // added.
      AddScore(platform::SaturatingInt(
          std::ceil(static_cast<double>(factor) * static_cast<double>(platform::SaturatingMul(enemy->scoreValue, Multiplier())))));
      Drop(*own, *enemy);
    }
    if (before >= budget) return blow;
    // A blow that neither killed nor took health (an enemy already dying)
    // cannot use up the budget: end here rather than strike it for ever.
    if (!died && before <= 0) return blow;
    first = false;
    budget -= before;
    // A survivor stays the current node and is struck again with what is left. This ends because
    // the budget shrinks by at least 1 each time.
    if (died) node = next;
  }
  // Still true only if no enemy was struck, which makes this a blow into empty air.
  if (!first) return blow;
  LeapFromOpposite(isLeft);
  return {};
}

// ---- thrown discs ------------------------------------------------------------

ThrownDisc* LaneStrikes::LaunchProjectile(bool isLeft, float speed) {
  EnemySpawner* s = Spawner();
  platform::GameObject* parent = s ? s->fieldRoot : nullptr;
  auto& engine = gameObject().engine();
  platform::GameObject* object = engine.HasTemplate(discTemplate) ? engine.Instantiate(discTemplate, parent) : nullptr;
  // Without a usable template the disc is a bare object, and the component is added below if
  // absent.
  if (!object) object = engine.CreateObject("ThrownDisc", parent);
  auto* disc = object->GetComponentInChildren<ThrownDisc>();
  if (!disc) disc = object->AddComponent<ThrownDisc>();
  object->transform().localPosition = {PlayerX(), 0, 0};
  object->transform().localScale = {1, 1, 1};
  disc->speed = speed;
  disc->isLeft = isLeft;
  // The visuals are laid out for a throw to the left; for the right each child's offset and scale
  // are mirrored, so 12 becomes -12.
  if (!isLeft) {
    for (platform::GameObject* visual : object->children()) {
      visual->transform().localPosition.x = -visual->transform().localPosition.x;
      visual->transform().localScale.x = -visual->transform().localScale.x;
    }
  }
  discs.push_back(disc);
  ++RunCounts::Current().discsThrown;
  return disc;
}

void LaneStrikes::UpdateProjectiles() {
  const float playerX = PlayerX();
  const float scale = Spawner() ? Spawner()->LaneSpeedScale() : 1.0f;
  const float dt = platform::Time::deltaTime();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < discs.size(); ++i) {
    ThrownDisc* disc = discs[i];
    float& discX = disc->gameObject().transform().localPosition.x;
    // Taken before this frame's move, so the range and hit tests below use where the disc stood at
    // the start of the frame.
    const float r = discX - playerX;
    // Discs share the lanes' speed scale, so they slow down and speed up together with the
    // enemies. Speed carries no direction; the side gives the sign.
    discX += dt * disc->speed * scale * (disc->isLeft ? -1.0f : 1.0f);
    bool gone = false;
    if (std::fabs(r) > ThrownDisc::kRangeUnits) {
      disc->Impact();
      gone = true;
    } else if (Lane* lane = OwnLane(disc->isLeft)) {
      Enemy* head = CleanHead(*lane);
      const float d = head ? head->DistanceToPlayer() : 0.0f;
      // Left of the fighter distances are negative: a disc at -300 hits a head at -290, which it
      // has reached or passed, but not one at -320.
      if (head && (disc->isLeft ? d >= r : d <= r)) {
        disc->Impact();
        if (head->TakeHit(AttackType::Distant, blows::kDiscDamage)) {
          AddScore(platform::SaturatingMul(Multiplier(), head->scoreValue));
          Drop(*lane, *head);
        }
        gone = true;
      }
    }
    // Kept discs are packed to the front in launch order, and the resize below cuts off the rest.
    if (!gone) discs[kept++] = disc;
  }
  discs.resize(kept);
}

// ---- lane heads --------------------------------------------------------------

void LaneStrikes::PushBackLaneHead(bool isLeft) {
  Lane* lane = OwnLane(isLeft);
  auto* head = lane ? dynamic_cast<Enemy*>(lane->head()) : nullptr;
  if (!head || !Reached(head) || !StrikeZone::Instance) return;
  const float d = std::fabs(head->DistanceToPlayer());
  // Slides the head out to the border of the reach: at distance 80 with a reach of 200 it moves
  // -120 on the left, +120 on the right.
  const float delta = isLeft ? d - StrikeZone::Instance->reachLeft : StrikeZone::Instance->reachRight - d;
  const float beat = RunClock::BeatDuration();
  head->SlideBy(delta, Spawner()->knockbackBeats * beat);
}

void LaneStrikes::SwapLaneHead(bool isLeft, float endPosition) {
  (void)endPosition;
  Lane* from = OwnLane(isLeft);
  Lane* to = OppositeLane(isLeft);
  LaneEnemy* head = from ? from->PopHead() : nullptr;
  // A head was popped only if there is a spawner, so the other lane exists too.
  if (head) to->PushFront(*head);
}

void LaneStrikes::MoveAcross(LaneEnemy& enemy, bool toLeft) {
  Lane* to = OwnLane(toLeft);
  // Without the Contains check a repeated call would push an enemy into a lane that already holds
  // it.
  if (!to || to->Contains(enemy)) return;
  // Out of the lane it stands in (if any), then first of the other.
  if (Lane* from = OppositeLane(toLeft)) from->Remove(enemy);
  to->PushFront(enemy);
}

void LaneStrikes::ClearDiscs() {
  for (ThrownDisc* disc : discs) gameObject().engine().Destroy(&disc->gameObject());
  discs.clear();
}

void LaneStrikes::UpdateZoneHighlights() {
  StrikeZone* zone = StrikeZone::Instance;
  EnemySpawner* s = Spawner();
  if (!zone || !s) return;
  // True names the left half here and in the calls below. An empty lane classifies as not reached,
  // so its half goes dark.
  if (Classify(s->leftLane.head()) == ReachResult::ReachLeft) {
    zone->HighlightOn(true);
  } else {
    zone->HighlightOff(true);
  }
  if (Classify(s->rightLane.head()) == ReachResult::ReachRight) {
    zone->HighlightOn(false);
  } else {
    zone->HighlightOff(false);
  }
}

void LaneStrikes::GrantForce() {
  if (PlayerCharacter::Instance) PlayerCharacter::Instance->AddCharge(1, false);
}

// ---- every frame, after the lane walk ----------------------------------------

void LaneStrikes::Update() {
  // While paused, discs hang where they are and the highlights keep their last state.
  if (RunClock::Paused()) return;
  UpdateProjectiles();
  UpdateZoneHighlights();
}

}  // namespace bb
