// The ability manager: the stored ability list, buying and switching
// abilities, and every stat applied to (and taken back from) a real fight.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "combat/ability_manager.h"
#include "combat/fighter_scene.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/xml_record.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

// Builds a catalogue entry in memory. Condition, threshold and comparison are not parameters;
// tests that need them set them on the manager's definitions afterwards.
AbilityDefinition Def(std::string name, AbilityStat stat, AbilityOperation op, float value, int cost = 1000,
                      AbilityTrigger trigger = AbilityTrigger::Passive, int duration = 0) {
  AbilityDefinition d;
  d.name = std::move(name);
  d.stat = stat;
  d.operation = op;
  d.value = value;
  d.cost = cost;
  d.trigger = trigger;
  d.duration = duration;
  return d;
}

// Reads the list straight from the preferences, not through the manager, so the tests see what was
// really written. An unreadable list records a failure and yields an empty one.
AbilityList Stored() {
  auto list = platform::ReadXml<AbilityList>(platform::Prefs::GetString(AbilityManager::kKey));
  EXPECT_TRUE(list);
  return list.value_or(AbilityList{});
}

// A fight with a fresh store and an ability manager holding the real catalogue.
class Abilities : public ::testing::Test {
 protected:
  // The store must be open before the manager exists, because the manager writes its first ability
  // list there without being asked.
  void SetUp() override {
    platform::Prefs::Open(folder / "prefs.db");
    manager = scene.engine.CreateObject("AbilityManager")->AddComponent<AbilityManager>();
  }
  // Runs before the fixture's members are destroyed, so the store is closed before the folder that
  // holds its file goes away.
  void TearDown() override { platform::Prefs::Close(); }

  // One ability of its own, bought and active.
  void Only(const AbilityDefinition& d) {
    AbilityCatalogue catalogue;
    catalogue.abilities = {d};
    manager->SetCatalogue(catalogue);
    // Comes after the new catalogue, so that the stored list starts over with this definition and
    // 9500 experience to pay from. A cost above that would fail the purchase below.
    manager->ResetAbilityList();
    ASSERT_TRUE(manager->UnlockAbility(d.name));
    ASSERT_TRUE(manager->ActivateAbility(d.name));
  }

  // Declared first and therefore destroyed last, after the scene.
  test::TempFolder folder{"abilities"};
  test::FighterScene scene;
  AbilityManager* manager = nullptr;
};

TEST_F(Abilities, FirstStartStoresTheStartingExperienceAndEveryEntryLocked) {
  ASSERT_GE(manager->definitions.size(), 12u);
  const std::string text = platform::Prefs::GetString(AbilityManager::kKey);
  // Fixes the exact opening of the stored text, including the declared encoding, so a change to
  // the stored format shows up here.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<AbilityList xmlns:xsi=", 0), 0u) << text;
  const AbilityList list = Stored();
  EXPECT_EQ(list.currentExp, 9500);
  ASSERT_EQ(list.abilities.size(), manager->definitions.size());
  // Stored entries follow the order of the catalogue, which allows the comparison by index.
  for (std::size_t i = 0; i < list.abilities.size(); ++i) {
    EXPECT_EQ(list.abilities[i].name, manager->definitions[i].name);
    EXPECT_EQ(list.abilities[i].state, AbilityState::Locked);
  }
  // A second manager (the next scene's copy) leaves itself out and the list as it is.
  ASSERT_TRUE(manager->UnlockAbility("vigour"));
  // The purchase just before makes an overwrite visible: 9500 - 1200 = 8300 has to survive, while
  // a newly written list would be back at 9500.
  auto* second = scene.engine.CreateObject("AbilityManager")->AddComponent<AbilityManager>();
  (void)second;
  scene.Frames(1);
  EXPECT_EQ(AbilityManager::Instance, manager);
  EXPECT_EQ(Stored().currentExp, 8300);
}

// Price and new state must both appear in the same stored list: vigour costs 1200, so 8300 remain
// and the entry is unlocked.
TEST_F(Abilities, BuyingPaysAndUnlocksInOneStoredDocument) {
  ASSERT_EQ(manager->FindDefinition("vigour")->cost, 1200);
  EXPECT_TRUE(manager->UnlockAbility("vigour"));
  AbilityList list = Stored();
  EXPECT_EQ(list.currentExp, 8300);
  EXPECT_EQ(list.Find("vigour")->state, AbilityState::Unlocked);
  // Buying it again, or an ability the catalogue does not have, costs nothing.
  EXPECT_FALSE(manager->UnlockAbility("vigour"));
  EXPECT_FALSE(manager->UnlockAbility("no_such_ability"));
  EXPECT_EQ(Stored().currentExp, 8300);
  // Too expensive: false and nothing changes.
  manager->SpendAbilityExp(8300 - 1000);
  // Spending 7300 of the 8300 left 1000, less than iron_heart costs. A refused purchase must leave
  // both the experience and the state alone.
  EXPECT_FALSE(manager->UnlockAbility("iron_heart"));
  list = Stored();
  EXPECT_EQ(list.currentExp, 1000);
  EXPECT_EQ(list.Find("iron_heart")->state, AbilityState::Locked);
}

TEST_F(Abilities, TheStartingExperienceBuysThreeOrFourAbilities) {
  std::vector<int> costs;
  for (const AbilityDefinition& d : manager->definitions) costs.push_back(d.cost);
  std::sort(costs.begin(), costs.end());
  const int n = static_cast<int>(costs.size());
  // With the prices sorted upwards, the four cheapest fit into 9500 and the five cheapest do not,
  // so nobody can buy five. The three dearest fit as well, so any choice allows at least three.
  EXPECT_LE(costs[0] + costs[1] + costs[2] + costs[3], 9500);
  EXPECT_GT(costs[0] + costs[1] + costs[2] + costs[3] + costs[4], 9500);
  EXPECT_LE(costs[n - 1] + costs[n - 2] + costs[n - 3], 9500);
  EXPECT_EQ(manager->maxActiveAbilities, 3);
}

TEST_F(Abilities, AtMostTheLimitIsActiveAndOnlyBoughtOnesSwitchOn) {
  // Four purchases, one more than may be active at once. Their prices must fit into 9500 together,
  // or the test stops here.
  for (const char* name : {"vigour", "charged_start", "head_start", "open_field"}) {
    ASSERT_TRUE(manager->UnlockAbility(name)) << name;
  }
  EXPECT_TRUE(manager->ActivateAbility("vigour"));
  EXPECT_TRUE(manager->ActivateAbility("charged_start"));
  EXPECT_TRUE(manager->ActivateAbility("head_start"));
  // Bought, but refused because three are already active. Switching one off frees the place, and
  // the same call then succeeds.
  EXPECT_FALSE(manager->ActivateAbility("open_field"));
  manager->DeactivateAbility("head_start");
  EXPECT_TRUE(manager->ActivateAbility("open_field"));
  // A locked one stays locked.
  manager->DeactivateAbility("vigour");
  // A place was freed just before, so it is the lock and not the limit that keeps this one from
  // becoming active.
  manager->ActivateAbility("iron_heart");
  EXPECT_EQ(manager->StateOf("iron_heart"), AbilityState::Locked);
  EXPECT_EQ(manager->StateOf("open_field"), AbilityState::Active);
  EXPECT_EQ(manager->StateOf("head_start"), AbilityState::Unlocked);
}

TEST_F(Abilities, AnUnreadableStoredListIsNone) {
  platform::LogCapture log;
  // "lots" is no number, and that one field makes the whole list unreadable. The manager must then
  // treat it like a missing list, the case tried next by deleting the key.
  platform::Prefs::SetString(AbilityManager::kKey, "<AbilityList><currentExp>lots</currentExp></AbilityList>");
  EXPECT_FALSE(manager->LoadAbilityList());
  EXPECT_FALSE(manager->UnlockAbility("vigour"));
  EXPECT_TRUE(log.Contains("Can not find AbilityList!"));
  platform::Prefs::DeleteKey(AbilityManager::kKey);
  EXPECT_FALSE(manager->LoadAbilityList());
  manager->LoadActiveAbilities();  // a run without a list has no abilities
  EXPECT_TRUE(manager->activeAbilities.empty());
}

TEST_F(Abilities, ResetLocksEverythingAndRestoresTheExperience) {
  manager->UnlockAbility("vigour");
  manager->ActivateAbility("vigour");
  manager->ResetAbilityList();
  EXPECT_EQ(Stored().currentExp, 9500);
  // The loop binds to a member of the temporary list, which keeps the whole list alive until the
  // loop ends.
  for (const AbilityEntry& entry : Stored().abilities) EXPECT_EQ(entry.state, AbilityState::Locked);
  // The definitions in memory carry a state of their own, which has to be reset along with the
  // stored one.
  for (const AbilityDefinition& d : manager->definitions) EXPECT_EQ(d.state, AbilityState::Locked);
}

// One row of the stat table: before prepares a fresh fight, the ability is applied, and read
// fetches the value to compare. read returns float so that whole-number and fractional stats fit
// the same check.
struct StatCase {
  const char* what;
  AbilityStat stat;
  AbilityOperation op;
  float value;
  std::function<void(test::FighterScene&)> before;
  std::function<float(test::FighterScene&)> read;
  float expected;
};

TEST(AbilityStats, EveryStatWithBothOperations) {
  test::TempFolder folder{"ability_stats"};
  platform::Prefs::Open(folder / "prefs.db");
  using S = AbilityStat;
  using O = AbilityOperation;
  auto none = [](test::FighterScene&) {};
  // The expected values build on the scene's start: health and its limit 5, each base reach 100,
  // zone width at most 300. Health amounts round up, so adding 2.3 gives 5 + 3 = 8. Doubling a
  // health of 3 would give 6 but stops at 5. A zone reach is held at half the width: doubling 100
  // gives 150 instead of 200, and a huge extra reach is cut to 150 - 100 = 50.
  const StatCase cases[] = {
      {"Health Add 2.3 heals 3, past the limit", S::Health, O::Add, 2.3f, none,
       [](auto& s) { return float(s.fighter->health); }, 8},
      {"Health Mult 2 stops at the limit", S::Health, O::Mult, 2, [](auto& s) { s.fighter->health = 3; },
       [](auto& s) { return float(s.fighter->health); }, 5},
      {"MaxHealth Add 2.3", S::MaxHealth, O::Add, 2.3f, none, [](auto& s) { return float(s.fighter->maxHealth); }, 8},
      {"MaxHealth Mult 2", S::MaxHealth, O::Mult, 2, none, [](auto& s) { return float(s.fighter->maxHealth); }, 10},
      {"Force Add 3", S::Force, O::Add, 3, none, [](auto& s) { return float(s.fighter->charge); }, 3},
      {"Force Mult 2", S::Force, O::Mult, 2, [](auto& s) { s.fighter->charge = 2; },
       [](auto& s) { return float(s.fighter->charge); }, 4},
      {"Zone Mult 1.5: reaches 100 and 100, width 400, extra 50", S::Zone, O::Mult, 1.5f,
       [](auto& s) { s.zone->zoneMaxWidth = 400; }, [](auto& s) { return s.zone->extraReachRight; }, 50},
      {"Zone Add past the width is held at its half", S::Zone, O::Add, 500, none,
       [](auto& s) { return s.zone->extraReachLeft; }, 50},
      {"MinZone Add 40 widens each base by 20", S::MinZone, O::Add, 40, none,
       [](auto& s) { return s.zone->baseReachRight; }, 120},
      {"MinZone Mult 2 is held at half the width", S::MinZone, O::Mult, 2, none,
       [](auto& s) { return s.zone->baseReachLeft; }, 150},
      {"MaxZone Add 100", S::MaxZone, O::Add, 100, none, [](auto& s) { return s.zone->zoneMaxWidth; }, 400},
      {"MaxZone Mult 1.5", S::MaxZone, O::Mult, 1.5f, none, [](auto& s) { return s.zone->zoneMaxWidth; }, 450},
      {"Score Add 500", S::Score, O::Add, 500, none, [](auto& s) { return float(s.fighter->score); }, 500},
      {"Score Mult 2", S::Score, O::Mult, 2, [](auto& s) { s.fighter->score = 70; },
       [](auto& s) { return float(s.fighter->score); }, 140},
  };
  for (const StatCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fight for each row, so a changed limit or score does not feed into the next one.
    test::FighterScene fight;
    auto* manager = fight.engine.CreateObject("AbilityManager")->AddComponent<AbilityManager>();
    c.before(fight);
    AbilityDefinition d = Def("x", c.stat, c.op, c.value);
    // Applied directly, without buying or activating; the definition passed in is all it needs.
    manager->Apply(d);
    // The value is read after a full frame, so it must also survive the scene's own update.
    fight.Frames(1);
    EXPECT_FLOAT_EQ(c.read(fight), c.expected);
    EXPECT_TRUE(manager->timedAbilities.empty());  // no duration: it lasts
  }
  platform::Prefs::Close();
}

TEST_F(Abilities, MonsterHealthHurtsOrHealsEveryEnemyInTheLanes) {
  // The sign of the position picks the lane: negative is left of the fighter, positive right. One
  // enemy on each side shows that both lanes are reached.
  Enemy& left = scene.Add(-400, 3);
  Enemy& right = scene.Add(400, 3);
  AbilityDefinition hurt = Def("hurt", AbilityStat::MonsterHealth, AbilityOperation::Add, -1);
  manager->Apply(hurt);
  EXPECT_EQ(left.health, 2);
  EXPECT_EQ(right.health, 2);
  AbilityDefinition heal = Def("heal", AbilityStat::MonsterHealth, AbilityOperation::Add, 1);
  manager->Apply(heal);
  EXPECT_EQ(left.health, 3);
  EXPECT_EQ(right.health, 3);
}

TEST_F(Abilities, MonstersPositionPushesEachLaneOutwards) {
  Enemy& left = scene.Add(-300);
  Enemy& right = scene.Add(300);
  AbilityDefinition gust = Def("gust", AbilityStat::MonstersPosition, AbilityOperation::Add, 120);
  manager->Apply(gust);
  // The push takes time to play out. Each enemy starts 300 from the fighter and should end 300 +
  // 120 = 420 away on its own side.
  scene.Seconds(0.3);
  EXPECT_NEAR(left.x(), scene.fighter->x - 420, 1);
  EXPECT_NEAR(right.x(), scene.fighter->x + 420, 1);
}

TEST_F(Abilities, PassiveMonsterAbilitiesFindTheLanesEmptyAtTheStartOfARun) {
  AbilityCatalogue catalogue;
  // Three cheap entries, as many as may be active at once, so all of them can run together.
  catalogue.abilities = {Def("a", AbilityStat::MonsterHealth, AbilityOperation::Add, -1, 10),
                         Def("b", AbilityStat::MonstersSpeed, AbilityOperation::Mult, 0.5f, 10),
                         Def("c", AbilityStat::MonstersPosition, AbilityOperation::Add, 50, 10)};
  manager->SetCatalogue(catalogue);
  manager->ResetAbilityList();
  for (const char* name : {"a", "b", "c"}) {
    manager->UnlockAbility(name);
    manager->ActivateAbility(name);
  }
  manager->LoadActiveAbilities();
  ASSERT_EQ(manager->runLog.size(), 3u);
  // The run log counts the enemies each ability reached. With no enemies in the lanes yet, each of
  // the three reached none.
  for (const auto& entry : manager->runLog) EXPECT_EQ(entry.enemies, 0) << entry.name;
  // An enemy that comes later walks at its own speed.
  Enemy& late = scene.Add(400);
  // A slowdown that also caught later arrivals would turn this 30 into 15.
  late.speed = 30;
  scene.Frames(2);
  EXPECT_FLOAT_EQ(late.speed, 30);
  EXPECT_EQ(late.health, 1);
}

TEST_F(Abilities, ATimedMonstersSpeedIsUndoneOnExactlyTheEnemiesItSlowed) {
  Only(Def("slow", AbilityStat::MonstersSpeed, AbilityOperation::Mult, 0.6f, 100, AbilityTrigger::EveryTime, 2));
  // Together these three settings make the ability fire on multiples of 8 kills: a count of 7 does
  // nothing, and 8 slows both enemies from 30 to 30 * 0.6 = 18.
  manager->definitions[0].condition = AbilityCondition::MonstersKilled;
  manager->definitions[0].threshold = 8;
  manager->definitions[0].comparison = AbilityComparison::Multiple;
  manager->LoadActiveAbilities();
  EXPECT_TRUE(manager->runLog.empty());  // triggered: nothing at the start
  Enemy& a = scene.Add(-400);
  Enemy& b = scene.Add(400);
  a.speed = b.speed = 30;
  manager->OnGameEvent("MonstersKilled", 7);
  EXPECT_FLOAT_EQ(a.speed, 30);
  manager->OnGameEvent("MonstersKilled", 8);
  EXPECT_FLOAT_EQ(a.speed, 18);
  EXPECT_FLOAT_EQ(b.speed, 18);
  // An enemy that joins meanwhile, and one that leaves the lane.
  Enemy& late = scene.Add(500);
  late.speed = 30;
  // The undo must work from the enemies it slowed, not from the lanes: b has left its lane and
  // still gets its 30 back. The late one was not slowed, and dividing its speed by 0.6 would
  // wrongly give 50.
  scene.spawner->rightLane.Remove(b);
  // A duration of 2 lasts three ticks: two count it down to 0, and the next one takes the effect
  // back.
  manager->TickTimedAbilities();  // 2 -> 1
  manager->TickTimedAbilities();  // 1 -> 0
  EXPECT_FLOAT_EQ(a.speed, 18);
  manager->TickTimedAbilities();  // undone
  EXPECT_FLOAT_EQ(a.speed, 30);
  EXPECT_FLOAT_EQ(b.speed, 30);
  EXPECT_FLOAT_EQ(late.speed, 30);
  EXPECT_TRUE(manager->timedAbilities.empty());
  // One entry for applying the ability and one for undoing it.
  ASSERT_EQ(manager->runLog.size(), 2u);
  EXPECT_TRUE(manager->runLog[1].undo);
  EXPECT_FLOAT_EQ(manager->runLog[1].after, 30);
}

TEST_F(Abilities, ATimedMaxHealthTakesBackWhatItAdded) {
  Only(Def("tough", AbilityStat::MaxHealth, AbilityOperation::Add, 2.3f, 100, AbilityTrigger::FirstTime, 1));
  manager->definitions[0].condition = AbilityCondition::ComboHitted;
  manager->definitions[0].threshold = 5;
  manager->LoadActiveAbilities();
  manager->OnGameEvent("ComboHitted", 5);
  EXPECT_EQ(scene.fighter->maxHealth, 8);
  // With a duration of 1 the second tick undoes the effect. It has to take off the rounded 3 that
  // was added, not 2.3, to bring 8 back to 5.
  manager->TickTimedAbilities();
  manager->TickTimedAbilities();
  EXPECT_EQ(scene.fighter->maxHealth, 5);
  // FirstTime: once a run, again after the run restarts.
  manager->OnGameEvent("ComboHitted", 5);
  EXPECT_EQ(scene.fighter->maxHealth, 5);
  // Forgets that the ability has fired, so the same event counts as the first one again and raises
  // the limit to 8.
  manager->ClearRunState();
  manager->OnGameEvent("ComboHitted", 5);
  EXPECT_EQ(scene.fighter->maxHealth, 8);
}

TEST_F(Abilities, APassiveAbilityNeverBecomesTimed) {
  Only(Def("zone", AbilityStat::MaxZone, AbilityOperation::Add, 100, 100, AbilityTrigger::Passive, 4));
  manager->LoadActiveAbilities();
  EXPECT_FLOAT_EQ(scene.zone->zoneMaxWidth, 400);
  // A timed ability with duration 4 would be undone on the fifth tick, so six ticks are enough to
  // show that a passive one ignores its duration and stays at 300 + 100 = 400.
  for (int i = 0; i < 6; ++i) manager->TickTimedAbilities();
  EXPECT_FLOAT_EQ(scene.zone->zoneMaxWidth, 400);
}

TEST_F(Abilities, SessionAbilitiesJoinTheRunWithoutTouchingTheStore) {
  const std::string before = platform::Prefs::GetString(AbilityManager::kKey);
  // Named for this run without being bought or activated. It must take effect all the same, while
  // the stored text stays identical to the copy taken before.
  manager->sessionAbilities = {"tough_skin"};
  manager->LoadActiveAbilities();
  ASSERT_EQ(manager->activeAbilities.size(), 1u);
  EXPECT_EQ(scene.fighter->maxHealth, 8);
  EXPECT_EQ(platform::Prefs::GetString(AbilityManager::kKey), before);
}

TEST(AbilityCatalogueFile, EveryAbilityHasItsTextsAndIcon) {
  const auto catalogue = AbilityCatalogue::Load();
  ASSERT_TRUE(catalogue);
  bool add = false, mult = false, timed = false;
  std::vector<AbilityStat> stats;
  for (const AbilityDefinition& d : catalogue->abilities) {
    SCOPED_TRACE(d.name);
    for (const char* code : {"EN", "ZH", "FR", "DE", "IT", "RU", "ES"}) {
      EXPECT_FALSE(d.texts.For(code).name.empty()) << code;
      EXPECT_FALSE(d.texts.For(code).description.empty()) << code;
    }
    EXPECT_TRUE(platform::Resources::FindPicture(d.icon)) << d.icon;
    add |= d.operation == AbilityOperation::Add;
    mult |= d.operation == AbilityOperation::Mult;
    // A duration counts only on a triggered ability, since passive ones ignore it.
    timed |= d.duration > 0 && d.trigger != AbilityTrigger::Passive;
    stats.push_back(d.stat);
  }
  EXPECT_TRUE(add && mult && timed);
  // Walks the stats by their numeric values from 0 up to Score, so that each has at least one
  // ability in the catalogue. A stat placed after Score in the enum would not be checked.
  for (int s = 0; s <= static_cast<int>(AbilityStat::Score); ++s) {
    EXPECT_NE(std::find(stats.begin(), stats.end(), static_cast<AbilityStat>(s)), stats.end()) << s;
  }
  std::string error;
  // A repeated name rejects the whole catalogue, and the error quotes the name.
  EXPECT_FALSE(AbilityCatalogue::FromText(R"({"abilities": [{"name": "a"}, {"name": "a"}]})", &error));
  EXPECT_NE(error.find("'a'"), std::string::npos);
}

}  // namespace
}  // namespace bb

namespace bb {
namespace {

// As the game controller asks for them when a song loads: the abilities come
// in after the fighter has started, and a restart starts from the fighter's
// own limit again.
TEST(AbilityRuns, ARestartAppliesThePassiveAbilitiesOnceMore) {
  test::TempFolder folder{"ability_restart"};
  platform::Prefs::Open(folder / "prefs.db");
  {
    // The inner block destroys the scene, and the manager with it, before the store is closed.
    test::FighterScene scene;
    auto* manager = scene.engine.CreateObject("AbilityManager")->AddComponent<AbilityManager>();
    manager->sessionAbilities = {"tough_skin", "vigour"};
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      // Puts the limit back to 5 before the second run. Without this, the passive abilities would
      // build on the 8 left by the first.
      if (run > 0) scene.fighter->ResetForRun();
      // Loading is only requested here and happens during the next frame, so the limit is still 5
      // right after the call and 8 once a frame has run.
      manager->RequestLoadActiveAbilities();
      EXPECT_EQ(scene.fighter->maxHealth, 5) << "not before the next frame";
      scene.Frames(1);
      EXPECT_EQ(scene.fighter->maxHealth, 8);
      EXPECT_EQ(scene.fighter->health, 8);
    }
  }
  platform::Prefs::Close();
}

}  // namespace
}  // namespace bb
