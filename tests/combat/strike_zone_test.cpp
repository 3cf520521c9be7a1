// The strike zone: reaches, boosts and strikes, collapse, bonus beats,
// classification, highlights and reset; the bonus pickup and marker.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/bonus_marker.h"
#include "combat/bonus_pickup.h"
#include "combat_scene.h"

namespace bb {
namespace {

using test::CombatScene;

// The cap limits the reach, not the stored extra: three boosts of 20 store 60, while 100 + 60
// shows as 150. The first strike therefore takes the reach from 150 to 140, not to 130.
TEST(StrikeZone, BoostsStopAtTheCapAndAStrikeTakesOneStep) {
  CombatScene scene;
  StrikeZone& zone = *scene.zone;
  std::vector<float> reaches;
  for (int i = 0; i < 3; ++i) {
    zone.Widen();
    reaches.push_back(zone.reachLeft);
  }
  EXPECT_EQ(reaches, (std::vector<float>{120, 140, 150}));
  EXPECT_EQ(zone.extraReachLeft, 60);
  zone.Widen();  // refused: the left reach is at the cap already
  EXPECT_EQ(zone.extraReachLeft, 60);
  EXPECT_EQ(zone.extraReachRight, 60);
  zone.ShrinkStep();
  EXPECT_EQ(zone.extraReachLeft, 40);
  EXPECT_EQ(zone.reachLeft, 140);
  EXPECT_EQ(zone.reachRight, 140);
  // Two steps use up the remaining 40; the other two must leave the extra at 0 and the edge at the
  // base of 100.
  for (int i = 0; i < 4; ++i) zone.ShrinkStep();
  EXPECT_EQ(zone.extraReachRight, 0) << "never below nothing";
  EXPECT_EQ(zone.OuterRightEdge(), 100);
}

TEST(StrikeZone, ClassifiesStrictlyInsideEachReach) {
  CombatScene scene;
  StrikeZone& zone = *scene.zone;
  zone.Widen();  // reaches 120; the base stays 100
  struct Case {
    float x;
    ReachResult reach, base;
  };
  // The cases sit on the limits: exactly 120 is out and 119.9 is in, while -100 is inside the
  // widened reach but exactly on the base, so only Classify accepts it. An enemy at 0 counts as
  // left.
  for (const Case c : {Case{-120, ReachResult::NotReached, ReachResult::NotReached},
                       Case{-100, ReachResult::ReachLeft, ReachResult::NotReached},
                       Case{-0.5f, ReachResult::ReachLeft, ReachResult::ReachLeft},
                       Case{0, ReachResult::ReachLeft, ReachResult::ReachLeft},
                       Case{0.5f, ReachResult::ReachRight, ReachResult::ReachRight},
                       Case{119.9f, ReachResult::ReachRight, ReachResult::NotReached},
                       Case{120, ReachResult::NotReached, ReachResult::NotReached}}) {
    EXPECT_EQ(zone.Classify(c.x), c.reach) << c.x;
    EXPECT_EQ(zone.ClassifyBase(c.x), c.base) << c.x;
  }
}

// The bonus width and its beat count are separate: Collapse clears the width but leaves the 5
// beats, which go on falling to 0 and stay there.
TEST(StrikeZone, AHitDuringABonusTakesTheWidthAtOnceWhileTheBeatsCountOn) {
  CombatScene scene;
  StrikeZone& zone = *scene.zone;
  platform::Label* label = scene.engine.CreateObject("beats")->AddComponent<platform::Label>();
  zone.bonusLabels[0] = label;
  auto* border = scene.engine.CreateObject("leftBorder");
  zone.leftBorder = border;
  zone.Widen();
  zone.Widen();  // extra 40
  zone.GrantBonusReach(30, 5);
  scene.Frames(1);
  EXPECT_EQ(zone.reachLeft, 150) << "100 + 40 + 30, capped";
  EXPECT_EQ(border->transform().localPosition, (platform::Vec3{-150, 0, -662}));
  EXPECT_EQ(label->text, "5");

  zone.Collapse();
  EXPECT_EQ(zone.bonusReachLeft, 0);
  EXPECT_EQ(zone.reachLeft, 140) << "the extra reach fades, the bonus is gone at once";
  zone.CountDownBonus();
  EXPECT_EQ(label->text, "4");
  // The fade is still running after 0.1 s and is over by 0.25 s, so the second Collapse falls in
  // the middle of it.
  scene.Seconds(0.1);
  EXPECT_GT(zone.extraReachLeft, 0);
  EXPECT_LT(zone.extraReachLeft, 40);
  zone.Collapse();  // ignored while collapsing
  scene.Seconds(0.15);
  EXPECT_FALSE(zone.collapsing);
  EXPECT_EQ(zone.reachLeft, 100);
  for (int i = 0; i < 4; ++i) zone.CountDownBonus();
  EXPECT_EQ(zone.bonusBeats, 0);
  EXPECT_EQ(label->text, "0");
  zone.CountDownBonus();
  EXPECT_EQ(zone.bonusBeats, 0);
}

// The first countdown leaves one beat and the full 100 + 20; the second reaches 0 and takes the
// bonus away.
TEST(StrikeZone, BonusReachEndsWithItsLastBeat) {
  CombatScene scene;
  StrikeZone& zone = *scene.zone;
  zone.GrantBonusReach(20, 2);
  zone.CountDownBonus();
  scene.Frames(1);
  EXPECT_EQ(zone.reachRight, 120);
  zone.CountDownBonus();
  scene.Frames(1);
  EXPECT_EQ(zone.reachRight, 100);
}

// Stands in for the fighter holding the sword: every frame it asks for the
// full reach first, then strikes or boosts, as the fighter's frame does.
class SwordHolder : public platform::Behaviour {
 public:
  StrikeZone* zone = nullptr;
  // Sampled after MaximiseReach and before the strike or boost, so it holds the reach that the
  // action itself works with.
  std::vector<float> reachAtAction;

 protected:
  void Update() override {
    // Has to come first: a ShrinkStep in the frame before may have left the reach below the cap.
    zone->MaximiseReach();
    reachAtAction.push_back(zone->reachLeft);
    if (platform::Time::frameCount() % 2 == 0) {
      zone->ShrinkStep();
    } else {
      zone->Widen();
    }
  }
};

// Six frames give three strikes and three boosts, and the exact vector also proves one sample per
// frame.
TEST(StrikeZone, TheSwordKeepsTheReachAtTheCap) {
  CombatScene scene;
  auto* sword = scene.engine.CreateObject("Fighter")->AddComponent<SwordHolder>();
  sword->zone = scene.zone;
  scene.Frames(6);
  EXPECT_EQ(sword->reachAtAction, std::vector<float>(6, 150.0f));
}

// Colour changes keep the sprite's own alpha: 0.4 survives the highlight, the flash and the return
// to normal, although both configured colours have alpha 1.
TEST(StrikeZone, HighlightsLightAHalfButNotDuringACollapse) {
  CombatScene scene;
  StrikeZone& zone = *scene.zone;
  zone.normalColour = {0, 0, 1, 1};
  zone.highlightColour = {1, 0, 0, 1};
  auto* left = scene.engine.CreateObject("left")->AddComponent<platform::Sprite>();
  left->color = {0, 0, 1, 0.4f};
  zone.leftSprites = {left};
  zone.HighlightOn(true);
  EXPECT_TRUE(zone.leftLit);
  EXPECT_EQ(left->color, (platform::Color{1, 0, 0, 0.4f}));
  zone.HighlightOff(false);
  EXPECT_EQ(left->color, (platform::Color{1, 0, 0, 0.4f})) << "the other half";

  zone.Collapse();
  // Refused while the collapse runs, so leftLit stays true and the flash is not overwritten.
  zone.HighlightOff(true);
  EXPECT_TRUE(zone.leftLit);
  EXPECT_EQ(left->color, (platform::Color{1, 1, 1, 0.4f})) << "the white flash";
  scene.Seconds(0.3);
  EXPECT_EQ(left->color, (platform::Color{0, 0, 1, 0.4f}));
  // Asked again now that the collapse is over, and this time it clears the flag.
  zone.HighlightOff(true);
  EXPECT_FALSE(zone.leftLit);
}

// Before the reset the left reach would be 130 + 20 + 10 = 160, under the raised cap of 200 a
// side. ResetZone must undo the changed base and maximum as well as the extra and the bonus.
TEST(StrikeZone, ResetBringsBackTheConfiguredWidths) {
  CombatScene scene;
  StrikeZone& zone = *scene.zone;
  zone.baseReachLeft = 130;  // an ability
  zone.zoneMaxWidth = 400;
  zone.Widen();
  zone.GrantBonusReach(10, 3);
  zone.Collapse();
  zone.ResetZone();
  // Long enough for a fade that was still alive to write to the extra reach, yet shorter than a
  // whole fade.
  scene.Seconds(0.1);
  EXPECT_EQ(zone.zoneMaxWidth, 300);
  EXPECT_EQ(zone.reachLeft, 100);
  EXPECT_EQ(zone.reachRight, 100);
  EXPECT_EQ(zone.extraReachLeft, 0) << "a collapse under way does not bring the extra reach back";
}

// The two pickups pair a charged hit with armour and a plain hit with none; both blows must count.
// The first leaves pickupType unset and gives the reach bonus, so that is the default.
TEST(BonusPickup, AnyBlowTakesItAndGivesItsBonus) {
  CombatScene scene;
  BonusPickup& reach = scene.MakeEnemy<BonusPickup>("Pickup_reach", 4);
  reach.reachSize = 35;
  reach.reachBeats = 3;
  reach.Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Armored);
  reach.SetX(-60);
  EXPECT_EQ(reach.CurrentHealth(), 1);
  EXPECT_EQ(reach.speed, 30) << "it walks in with its lane";
  EXPECT_EQ(reach.scoreValue, 0);
  EXPECT_TRUE(reach.busy);
  EXPECT_TRUE(reach.IsBonusPickup());
  EXPECT_TRUE(reach.TakeHit(AttackType::ChargedHit, 1));
  EXPECT_EQ(scene.zone->bonusReachLeft, 35);
  EXPECT_EQ(scene.zone->bonusBeats, 3);
  EXPECT_EQ(scene.kills, 0) << "a pickup is no kill";
  scene.Frames(1);
  EXPECT_TRUE(reach.gameObject().activeSelf());
  scene.Frames(2);
  EXPECT_FALSE(reach.gameObject().activeSelf()) << "hidden 0.05 s later; its object stays for its pool";

  BonusPickup& health = scene.MakeEnemy<BonusPickup>("Pickup_health");
  health.pickupType = BonusType::Health;
  health.healthAmount = 2;
  health.Spawn(false, 0, 0, BonusType::None, 0, ArmourType::Normal);
  health.SetX(60);
  // A pickup asked to leap must not hurt the player, even after frames in which an attack could
  // land.
  health.TryLeapAttack();
  scene.Frames(3);
  EXPECT_TRUE(scene.playerHits.empty());
  EXPECT_TRUE(health.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(scene.heals, (decltype(scene.heals){{2, false}}));
}

TEST(BonusMarker, ShowsTheStepAndPulsesTheBonusGlow) {
  CombatScene scene;
  platform::GameObject* object = scene.engine.CreateObject("marker");
  auto* marker = object->AddComponent<BonusMarker>();
  marker->stepSprite = scene.engine.CreateObject("step", object)->AddComponent<platform::Sprite>();
  marker->glowSprite = scene.engine.CreateObject("glow", object)->AddComponent<platform::Sprite>();
  marker->jumpIconSprite = "Icons/jump";
  marker->healthColour = {0, 1, 0, 0.8f};
  marker->SetMarker(MinibossStep::Jump, BonusType::Health);
  EXPECT_EQ(marker->stepSprite->picture, "Icons/jump");
  EXPECT_TRUE(marker->glowSprite->enabled());
  scene.Frames(4);
  // Read from the marker so that the expected alpha uses the same clock as the glow. The alpha
  // follows |sin(5t)|, one pulse in about 0.63 s, and peaks at the 0.8 of healthColour.
  const float t = marker->glowShownFor();
  EXPECT_NEAR(t, 4 * CombatScene::kFrame, 1e-4);
  EXPECT_NEAR(marker->glowSprite->color.a, std::fabs(std::sin(5 * t)) * 0.8f, 1e-4);

  // Clearing both parts must switch off both sprites, including the glow in the middle of its
  // pulse.
  marker->SetMarker(MinibossStep::None, BonusType::None);
  EXPECT_FALSE(marker->glowSprite->enabled());
  EXPECT_FALSE(marker->stepSprite->enabled());
}

}  // namespace
}  // namespace bb
