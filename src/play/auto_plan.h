#pragma once
// The built-in player's look-ahead: a small model of the two lanes (each
// enemy's distance, walk per beat, health and armour) is played forward over
// the next few beats for every sequence of one action a beat, and the first
// action of the sequence that costs the fighter least (hits taken first, then
// misses, then enemies left standing) is the one to make. Pure data: the
// autoplay fills it from the scene, tests fill it by hand.

#include <array>
#include <vector>

#include "combat/blow_rules.h"

namespace bb {

struct PlanEnemy {
  float distance = 0;  // from the fighter, always positive
  float walk = 0;      // units a beat towards the fighter
  int health = 1;
  bool shielded = false;  // only a charged strike gets through
  bool armoured = false;  // a charged strike is absorbed
  bool charger = false;   // strikes once for 2 and is gone
  bool pickup = false;    // a bonus pickup: worth taking, never strikes
  bool discProof = false;  // an armoured miniboss: only a charged strike hurts it
  bool chargeOnly = false;  // a stone Grolm: neither a disc nor the scythe gets through
};

// What a plain strike does with the weapon in hand: a disc flies to the lane's head wherever it
// stands (no dash, the charge is kept), the scythe fells any head in reach at one blow.
enum class PlanWeapon { None, Disc, Scythe };

struct PlanState {
  std::array<std::vector<PlanEnemy>, 2> lanes;  // 0 left, 1 right; from the head outwards
  std::array<float, 2> reach{150, 150};
  int charge = 0;
  int maxCharge = blows::kMaxCharge;  // what charging can build up to
  float attackDistance = 25;
  float lungeOffset = -30;  // a landed blow dashes the fighter to the enemy's distance plus this
  float restOfBeat = 1;  // beats until the next tick
  float frameBeats = 0;  // one frame: a press is read on the next one, so a beat's last frames are too late
  bool ticksOnly = false;  // every action on a tick (the strict judge wants them a beat apart)
  // As a player pressing on the beat: a slot's press is made within `pressWindow` beats of the
  // slot's start (0: at any moment of the slot), and a strike no later than `pressAim` beats in
  // (the beat itself) unless its head is not in reach by then. The first slot began `sinceBeat`
  // beats ago.
  float pressWindow = 0;
  float pressAim = 0;
  float sinceBeat = 0;
  PlanWeapon weapon = PlanWeapon::None;
};

enum class PlanAction { Wait, StrikeLeft, StrikeRight, Charge };

struct PlanChoice {
  PlanAction action = PlanAction::Wait;
  float delay = 0;  // beats from now at which to make it (a strike waits for its enemy to be in reach)
  double cost = 0;
  double chargeCost = 0;  // the best cost with a charge made now
};

class AutoPlan {
 public:
  static constexpr int kHorizon = 4;  // beats looked ahead, this one included

  static PlanChoice Choose(const PlanState& state);
  // The cost of making `actions` (one a beat, from this one) in `state`; exposed for tests.
  static double Cost(const PlanState& state, const std::vector<PlanAction>& actions);
};

}  // namespace bb
