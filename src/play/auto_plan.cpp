#include "play/auto_plan.h"

#include <algorithm>
#include <limits>

#include "combat/blow_rules.h"

namespace bb {
namespace {

constexpr float kBounceBackUnits = 150;  // an enemy that struck, or survived a blow, is thrown this far back
constexpr float kFollowGapUnits = 8;     // the nearest a follower comes to the one ahead
constexpr float kBlowMarginUnits = 6;    // the model lets a head strike this much early: timing here is never exact
constexpr float kReachMarginBeats = 0.02f;  // after entering reach, before a strike lands
constexpr float kSafeUnits = 20, kSafeBeats = 0.25f;  // how near its blow a head may come before it is struck
constexpr float kPressFrames = 2;  // frames from a press to its blow
constexpr float kLastInBeatBeats = 0.1f;  // before the tick, by which a beat's strike is made
constexpr double kHitCost = 100, kMissCost = 8, kKillValue = 3;

// The blows the game lets through, for what the model knows of an enemy. The
// model knows nothing of the miniboss's phases: it lets the scythe through an
// armoured one, which the game does not.
blows::Guard GuardOf(const PlanEnemy& e) {
  blows::Guard guard = blows::kOpen;
  if (e.shielded) guard = blows::Both(guard, blows::kShield);
  if (e.armoured) guard = blows::Both(guard, blows::kArmour);
  if (e.chargeOnly) guard = blows::Both(guard, blows::kChargeOnly);
  if (e.discProof) guard.disc = false;
  return guard;
}

struct Sim {
  PlanState state;
  double hits = 0, misses = 0, removed = 0;

  void Walk(float beats) {
    for (auto& lane : state.lanes) {
      for (std::size_t i = 0; i < lane.size(); ++i) {
        PlanEnemy& e = lane[i];
        e.distance -= e.walk * beats;
        if (i > 0) e.distance = std::max(e.distance, lane[i - 1].distance + kFollowGapUnits);
      }
      // A head at its blow strikes: a charger for two and gone, anyone else bounces back.
      while (!lane.empty() && lane.front().distance <= state.attackDistance + kBlowMarginUnits) {
        PlanEnemy& head = lane.front();
        if (head.pickup) {
          lane.erase(lane.begin());
          continue;
        }
        hits += head.charger ? 2 : 1;
        if (head.charger) {
          lane.erase(lane.begin());
        } else {
          head.distance = state.attackDistance + kBounceBackUnits;
          break;
        }
      }
    }
  }

  bool InReach(int side) const {
    const auto& lane = state.lanes[static_cast<std::size_t>(side)];
    return !lane.empty() && lane.front().distance <= state.reach[static_cast<std::size_t>(side)];
  }

  // Beats until the side's head is in reach (0 if it is), or a large number.
  float UntilReach(int side) const {
    const auto& lane = state.lanes[static_cast<std::size_t>(side)];
    if (lane.empty()) return std::numeric_limits<float>::max();
    const float over = lane.front().distance - state.reach[static_cast<std::size_t>(side)];
    if (over <= 0) return 0;
    return lane.front().walk > 0 ? over / lane.front().walk : std::numeric_limits<float>::max();
  }

  // A landed blow dashes the fighter up to its enemy: nearer that lane, further from the other.
  void Lunge(int side, float distance) {
    const float slide = std::max(0.0f, distance + state.lungeOffset);
    for (PlanEnemy& e : state.lanes[static_cast<std::size_t>(side)]) e.distance -= slide;
    for (PlanEnemy& e : state.lanes[static_cast<std::size_t>(1 - side)]) e.distance += slide;
  }

  void Strike(int side) {
    auto& lane = state.lanes[static_cast<std::size_t>(side)];
    if (state.weapon == PlanWeapon::Disc) {
      // A disc gets past shields and armour; a stone Grolm and an armoured miniboss shrug it off.
      if (!lane.empty() && blows::Admits(GuardOf(lane.front()), AttackType::Distant, blows::kDiscDamage)) {
        removed += lane.front().health;
        lane.erase(lane.begin());
      }
      return;
    }
    const int charge = state.charge;
    state.charge = 0;
    if (!InReach(side)) {
      misses += 1;
      // A blow into empty air makes the head in reach on the other side leap at the fighter.
      if (InReach(1 - side)) hits += state.lanes[static_cast<std::size_t>(1 - side)].front().charger ? 2 : 1;
      return;
    }
    Lunge(side, lane.front().distance);
    if (charge == 0) {
      PlanEnemy& head = lane.front();
      const bool scythe = state.weapon == PlanWeapon::Scythe;
      const int damage = scythe ? blows::kScytheDamage : blows::kStrikeDamage;
      if (!blows::Admits(GuardOf(head), AttackType::Hit, damage)) return;
      // The scythe fells any head at one blow.
      if (scythe) {
        removed += head.health;
        lane.erase(lane.begin());
        return;
      }
      head.health -= damage;
      if (head.health <= 0) {
        lane.erase(lane.begin());
        removed += 1;
      } else {
        head.distance += kBounceBackUnits;
      }
      return;
    }
    int budget = blows::ChargedDamage(charge);
    while (!lane.empty() && lane.front().distance <= state.reach[static_cast<std::size_t>(side)]) {
      PlanEnemy& e = lane.front();
      const int before = e.pickup ? 0 : e.health;
      if (!blows::Admits(GuardOf(e), AttackType::ChargedHit, budget)) return;  // it soaks up the whole blow
      e.health -= budget;
      if (e.health > 0) {
        e.distance += kBounceBackUnits;
        return;
      }
      lane.erase(lane.begin());
      removed += std::max(1, before);
      if (before >= budget) return;
      budget -= before;
    }
  }

  // The latest moment of a slot at which a press still counts for its beat; with a press window
  // (`window` > 0), the end of that window.
  float LastMoment(float length, float window) const {
    const float last = length - std::max(kLastInBeatBeats, 3 * state.frameBeats);
    return window > 0 ? std::min(last, window) : last;
  }

  // Whether the side's head is in reach early enough in a slot of `length` to be struck.
  bool Strikable(int side, float length, float window) const {
    return EarliestStrike(side) <= LastMoment(length, window);
  }

  float EarliestStrike(int side) const {
    const float until = UntilReach(side);
    return until > 0 ? until + kReachMarginBeats : 0.0f;
  }

  // A strike at a lane that stays out of reach all beat is a miss: only worth looking at to
  // throw away a charge before armour (which soaks a charged blow) comes into reach.
  bool Worth(PlanAction action, float length, float window) const {
    if (action != PlanAction::StrikeLeft && action != PlanAction::StrikeRight) return true;
    const int side = action == PlanAction::StrikeLeft ? 0 : 1;
    if (Strikable(side, length, window)) return true;
    if (state.weapon == PlanWeapon::Disc) return !state.lanes[static_cast<std::size_t>(side)].empty();
    if (state.charge == 0) return false;
    for (const auto& lane : state.lanes) {
      for (const PlanEnemy& e : lane) {
        if (!GuardOf(e).charged) return true;
      }
    }
    return false;
  }

  // A strike lands as late in the beat as is safe, so the dash up to the enemy is short and
  // whoever follows it has walked into reach too; never before the head is in reach.
  float StrikeDelay(int side, float length, float window, float aim) const {
    const auto& lane = state.lanes[static_cast<std::size_t>(side)];
    if (lane.empty() || lane.front().walk <= 0) return 0;
    const PlanEnemy& head = lane.front();
    const float safe = state.attackDistance + std::max(kSafeUnits, kSafeBeats * head.walk);
    float latest = std::min((head.distance - safe) / head.walk, LastMoment(length, window));
    // Pressing on the beat: no later than the beat unless the head is not in reach by then.
    if (window > 0) latest = std::min(latest, aim);
    const float delay = std::max(EarliestStrike(side), latest);
    // Within a frame of now is now.
    return delay < state.frameBeats ? 0.0f : delay;
  }

  // One beat's slot of `length` beats with `action` in it; the delay it was made at.
  float Play(PlanAction action, float length, float window, float aim) {
    float delay = 0;
    // A blow at a head that stays out of reach (a disc, or a charge thrown away) is made at once.
    if (!state.ticksOnly && (action == PlanAction::StrikeLeft || action == PlanAction::StrikeRight)) {
      const int side = action == PlanAction::StrikeLeft ? 0 : 1;
      if (Strikable(side, length, window)) delay = StrikeDelay(side, length, window, aim);
    }
    // A press is read on a later frame, and the blow lands then.
    const float late = action == PlanAction::Wait ? 0.0f : std::min(length - delay, kPressFrames * state.frameBeats);
    Walk(delay + late);
    switch (action) {
      case PlanAction::StrikeLeft: Strike(0); break;
      case PlanAction::StrikeRight: Strike(1); break;
      case PlanAction::Charge: state.charge = std::min(state.maxCharge, state.charge + 1); break;
      case PlanAction::Wait: break;
    }
    Walk(length - delay - late);
    return delay;
  }

  // What is still standing weighs by how near it is.
  double Cost() const {
    double threat = 0;
    for (const auto& lane : state.lanes) {
      for (const PlanEnemy& e : lane) {
        if (e.pickup) continue;
        const double near = std::clamp(1.0 - (e.distance - state.attackDistance) / 400.0, 0.0, 1.0);
        threat += near * e.health * (e.shielded && state.charge == 0 ? 1.5 : 1.0);
      }
    }
    return hits * kHitCost + misses * kMissCost - removed * kKillValue + threat;
  }
};

// On equal costs the earlier wins: a blow before waiting, waiting before a charge that may not be needed.
constexpr PlanAction kActions[] = {PlanAction::StrikeLeft, PlanAction::StrikeRight, PlanAction::Wait,
                                   PlanAction::Charge};

float SlotLength(const PlanState& state, int slot) { return slot == 0 ? state.restOfBeat : 1.0f; }

// What is left of a slot's press window from now or the slot's start (0: no window). A window
// already over leaves the least a press can take, one frame.
float SlotWindow(const PlanState& state, int slot) {
  if (state.pressWindow <= 0) return 0;
  const float left = slot == 0 ? state.pressWindow - state.sinceBeat : state.pressWindow;
  return std::max(left, std::max(state.frameBeats, 1e-4f));
}

// Beats from now or the slot's start to the beat a press is aimed at.
float SlotAim(const PlanState& state, int slot) {
  return std::max(0.0f, slot == 0 ? state.pressAim - state.sinceBeat : state.pressAim);
}

double Search(const Sim& sim, int slot) {
  if (slot == AutoPlan::kHorizon) return sim.Cost();
  double best = std::numeric_limits<double>::max();
  for (const PlanAction action : kActions) {
    if (!sim.Worth(action, SlotLength(sim.state, slot), SlotWindow(sim.state, slot))) continue;
    Sim next = sim;
    next.Play(action, SlotLength(sim.state, slot), SlotWindow(sim.state, slot), SlotAim(sim.state, slot));
    best = std::min(best, Search(next, slot + 1));
  }
  return best;
}

}  // namespace

double AutoPlan::Cost(const PlanState& state, const std::vector<PlanAction>& actions) {
  Sim sim{state};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const int slot = static_cast<int>(i);
    sim.Play(actions[i], SlotLength(state, slot), SlotWindow(state, slot), SlotAim(state, slot));
  }
  return sim.Cost();
}

PlanChoice AutoPlan::Choose(const PlanState& state) {
  const Sim start{state};
  PlanChoice best;
  best.cost = std::numeric_limits<double>::max();
  double chargeCost = std::numeric_limits<double>::max();
  for (const PlanAction action : kActions) {
    if (!start.Worth(action, state.restOfBeat, SlotWindow(state, 0))) continue;
    Sim next = start;
    const float delay = next.Play(action, state.restOfBeat, SlotWindow(state, 0), SlotAim(state, 0));
    const double cost = Search(next, 1);
    if (action == PlanAction::Charge) chargeCost = cost;
    if (cost < best.cost) best = {action, delay, cost, 0};
  }
  best.chargeCost = chargeCost;
  return best;
}

}  // namespace bb
