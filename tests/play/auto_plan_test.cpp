#include "play/auto_plan.h"

#include <gtest/gtest.h>

namespace bb {
namespace {

PlanEnemy Kappa(float distance) {
  PlanEnemy e;
  e.distance = distance;
  e.walk = 96;
  return e;
}

PlanEnemy With(PlanEnemy e, bool shielded, bool armoured) {
  e.shielded = shielded;
  e.armoured = armoured;
  return e;
}

PlanState Lanes(std::vector<PlanEnemy> left, std::vector<PlanEnemy> right, int charge = 0) {
  PlanState state;
  state.lanes = {std::move(left), std::move(right)};
  state.charge = charge;
  state.frameBeats = 0.03f;
  return state;
}

// A stone Grolm: two health, and only a charged strike gets through.
PlanEnemy Stone(float distance) {
  PlanEnemy e = With(Kappa(distance), true, false);
  e.health = 2;
  e.chargeOnly = true;
  return e;
}

PlanState Holding(PlanWeapon weapon, PlanState state) {
  state.weapon = weapon;
  return state;
}

TEST(AutoPlan, PicksTheActionTheLanesNeed) {
  struct Case {
    const char* what;
    PlanState state;
    PlanAction expected;
  };
  const Case cases[] = {
      {"a head about to strike is struck now", Lanes({}, {Kappa(60)}), PlanAction::StrikeRight},
      {"a shield two beats out wants a charge first", Lanes({With(Kappa(200), true, false)}, {}), PlanAction::Charge},
      {"a held charge breaks the shield", Lanes({With(Kappa(90), true, false)}, {}, 1), PlanAction::StrikeLeft},
      {"nothing near: no blow into empty air", Lanes({Kappa(600)}, {}), PlanAction::Wait},
      {"a charge held as armour walks in is thrown away first", Lanes({}, {With(Kappa(330), false, true)}, 2),
       PlanAction::StrikeLeft},
      {"the scythe does not fell a stone Grolm: a charge first",
       Holding(PlanWeapon::Scythe, Lanes({Stone(200)}, {})), PlanAction::Charge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoPlan::Choose(c.state).action, c.expected) << c.what;
  }
}

TEST(AutoPlan, StrikesLateInTheBeatSoTheDashStaysShort) {
  // In reach but still 120 units out: the blow waits until the head has walked in.
  const PlanChoice choice = AutoPlan::Choose(Lanes({Kappa(120)}, {}));
  EXPECT_EQ(choice.action, PlanAction::StrikeLeft);
  EXPECT_GT(choice.delay, 0.3f);
  EXPECT_LT(choice.delay, 1.0f);
  // The strict judge of Hard wants presses on the tick: no delay there.
  PlanState hard = Lanes({Kappa(120)}, {});
  hard.ticksOnly = true;
  EXPECT_EQ(AutoPlan::Choose(hard).delay, 0.0f);
}

// Pressing on the beat: each slot opens 0.1 beat before its beat and a press is made within 0.2
// beats of that. A strike lands on the beat, earlier only for a head about to strike, later only
// for one coming into reach within the window; one out of reach all window long waits a beat.
TEST(AutoPlan, OnTheBeatAStrikeComesAtTheBeatOrWaitsForTheNext) {
  struct Case {
    const char* what;
    float distance;
    float sinceBeat;  // beats since the first slot opened
    bool strikes;
    float minDelay, maxDelay;
  };
  const Case cases[] = {
      {"in reach with room: on the beat", 120, 0, true, 0.099f, 0.101f},
      {"about to strike: a little early", 55, 0, true, 0.0f, 0.07f},
      {"into reach within the window: a little late", 165, 0, true, 0.15f, 0.2f},
      {"out of reach all window long: not this beat", 175, 0, false, 0, 0},
      {"the window mostly gone: not this beat", 165, 0.15f, false, 0, 0},
  };
  for (const Case& c : cases) {
    PlanState state = Lanes({Kappa(c.distance)}, {});
    state.pressWindow = 0.2f;
    state.pressAim = 0.1f;
    state.sinceBeat = c.sinceBeat;
    state.restOfBeat = 1 - c.sinceBeat;
    const PlanChoice choice = AutoPlan::Choose(state);
    EXPECT_EQ(choice.action == PlanAction::StrikeLeft, c.strikes) << c.what;
    if (c.strikes) {
      EXPECT_GE(choice.delay, c.minDelay) << c.what;
      EXPECT_LE(choice.delay, c.maxDelay) << c.what;
    }
  }
}

TEST(AutoPlan, CostsCountHitsTheFighterTakes) {
  // Two shields arriving together with no charge: whatever is done, one gets through.
  const PlanState both = Lanes({With(Kappa(80), true, false)}, {With(Kappa(80), true, false)});
  EXPECT_GE(AutoPlan::Choose(both).cost, 100);
  // Letting a head walk in untouched costs a hit; striking it costs none.
  const PlanState one = Lanes({Kappa(60)}, {});
  EXPECT_GE(AutoPlan::Cost(one, {PlanAction::Wait, PlanAction::Wait}), 100);
  EXPECT_LT(AutoPlan::Cost(one, {PlanAction::StrikeLeft, PlanAction::Wait}), 0);
}

}  // namespace
}  // namespace bb
