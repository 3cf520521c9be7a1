// `beatbrawl --dump-rules`: the rules the level generator reads, for the real
// play scene's pools.

#include "play/blow_rules_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "level/enemy_kind.h"
#include "platform/json_document.h"

namespace bb {
namespace {

// The same error string serves both the report and the parser, and the ASSERTs stop the test
// before an empty scene or text is dereferenced.
TEST(BlowRulesReport, EveryKindOfTheSceneWithItsGuardHealthAndCost) {
  const auto scene = MainActionConfig::Load();
  ASSERT_TRUE(scene);
  std::string error;
  const auto text = BlowRulesJson(*scene, &error);
  ASSERT_TRUE(text) << error;
  nlohmann::json rules;
  ASSERT_TRUE(platform::ParseJsonText(*text, rules, error)) << error;
  // The count is taken before the lookups below: operator[] on a non-const json object adds a
  // missing key as null, so a lookup by a wrong name would change the size.
  EXPECT_EQ(rules["kinds"].size(), AllEnemyKinds().size());
  EXPECT_EQ(rules["scytheDamage"], blows::kScytheDamage);
  // Charges run from 0 to kMaxCharge inclusive, so the table has one entry more than the highest
  // charge.
  EXPECT_EQ(rules["chargedDamage"].size(), static_cast<std::size_t>(blows::kMaxCharge + 1));

  // The rows below fill these fields by position, so their order must not change. A refused blow
  // need not have a count of 0: Grolm_stone admits no strike yet lists 1, while Kappa_ghost admits
  // no charge and lists 0.
  struct Case {
    const char* kind;
    bool strike, scythe, charged, disc;
    int health, charges, strikes;
  };
  const Case cases[] = {
      {"Kappa_armor", false, true, true, true, 1, 1, 1},     // a shield
      {"Grolm_strong", true, true, false, true, 2, 0, 2},    // armour
      {"Grolm_stone", false, false, true, false, 2, 1, 1},   // charge only, whatever its armour
      {"Kappa_ghost", true, true, false, true, 1, 0, 1},     // a charge passes through
      {"Jumper", true, true, true, true, 3, 1, 2},           // its leap's blow never fells it
      {"Miniboss", true, true, true, true, 12, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const nlohmann::json& kind = rules["kinds"][c.kind];
    EXPECT_EQ(kind["admits"]["strike"], c.strike);
    EXPECT_EQ(kind["admits"]["scythe"], c.scythe);
    EXPECT_EQ(kind["admits"]["charged"], c.charged);
    EXPECT_EQ(kind["admits"]["disc"], c.disc);
    EXPECT_EQ(kind["health"], c.health);
    EXPECT_EQ(kind["actions"]["charges"], c.charges);
    EXPECT_EQ(kind["actions"]["strikes"], c.strikes);
  }
  EXPECT_EQ(rules["kinds"]["Kappa_fast"]["speed"], 320);
}

TEST(BlowRulesReport, AKindWithoutAPoolGivesNoRulesAndSaysWhich) {
  auto scene = MainActionConfig::Load();
  ASSERT_TRUE(scene);
  // erase_if drops every pool with this key, so no duplicate can stand in for it.
  std::erase_if(scene->pools, [](const EnemyPoolConfig& pool) { return pool.key == "Grolm_stone"; });
  std::string error;
  EXPECT_FALSE(BlowRulesJson(*scene, &error));
  EXPECT_NE(error.find("Grolm_stone"), std::string::npos) << error;
}

}  // namespace
}  // namespace bb
