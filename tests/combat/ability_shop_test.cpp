// The ability shop worked through the input layer: buying with the starting
// experience, a buy the experience does not cover, switching abilities on and
// off with copies in the active bar, and the reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/ability_manager.h"
#include "combat/ability_shop.h"
#include "platform/engine.h"
#include "platform/label.h"
#include "platform/localization.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/ui/ui_input.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

// Works the shop with key taps and direct calls, then checks that the item widgets, the ability
// manager and the active bar agree on each ability's state. The fixture's tests start from a new
// preferences file in a temporary folder, so the experience begins at 9500 and every item is
// locked. Actions go through the focused button or the shop's own methods, and frames are stepped
// before results that need them are read. The language test builds its own engine for each
// language instead of using the fixture.
class Shop : public ::testing::Test {
 protected:
  // The preferences are opened before the shop, and one zero-length frame runs before the shop is
  // looked up. A failed assertion here keeps the test body from running, so tests can use both
  // pointers unchecked.
  void SetUp() override {
    platform::Prefs::Open(folder / "prefs.db");
    AbilityShop::Open(engine);
    engine.StepWithDelta(0);
    shop = engine.Find("AbilityShop")->GetComponent<AbilityShop>();
    ASSERT_TRUE(shop && AbilityManager::Instance);
    manager = AbilityManager::Instance;
  }
  // Runs before the members are destroyed, so the preferences file is closed while its folder
  // still exists.
  void TearDown() override { platform::Prefs::Close(); }

  void Tap(const char* key) {
    engine.input().Tap(key);
    engine.StepFrames(2);
  }
  // Moves the focus to the item of `name` with the arrow keys, from the first item.
  void FocusItem(const std::string& name) {
    // Precondition: `name` is one of the shop's items. The focus starts on the first button and
    // moves once for each item ahead of the target, so the third item takes two taps. A failed
    // assertion leaves only this helper, and the calling test goes on.
    platform::UiInput* ui = platform::UiInput::Current();
    ASSERT_TRUE(ui);
    ui->SetSelected(shop->items.front()->button);
    for (AbilityShopItem* item : shop->items) {
      if (item->abilityName == name) break;
      Tap("RightArrow");
    }
    ASSERT_EQ(ui->selected(), shop->FindItem(name)->button) << name;
  }
  std::size_t Copies(const std::string& name) const {
    std::size_t n = 0;
    // Each comparison adds 0 or 1. A destroyed icon that is still listed is not counted.
    for (const auto* copy : shop->activeIcons) n += copy->name() == name && !copy->isDestroyed();
    return n;
  }

  // Declaration order matters: members are destroyed in reverse, so the folder outlives the
  // engine, and the presentation goes before the engine it was built on.
  test::TempFolder folder{"shop"};
  platform::Engine engine;
  platform::Presentation presentation{engine};
  AbilityShop* shop = nullptr;
  AbilityManager* manager = nullptr;
};

TEST_F(Shop, BuyWithTheStartingExperienceThenSwitchOnAndOff) {
  EXPECT_EQ(shop->expLabel->text, "Exp: 9500");
  for (AbilityShopItem* item : shop->items) EXPECT_EQ(item->state, AbilityState::Locked) << item->abilityName;
  FocusItem("vigour");
  Tap("Return");
  ASSERT_TRUE(shop->dialogOpen());
  EXPECT_EQ(shop->buyCost->text, "1200");
  // The open dialog puts the focus on the buy button, which is why a second Return buys: 9500 -
  // 1200 leaves 8300.
  EXPECT_EQ(platform::UiInput::Current()->selected(), shop->buyButton);
  Tap("Return");  // Buy
  EXPECT_FALSE(shop->dialogOpen());
  EXPECT_EQ(shop->expLabel->text, "Exp: 8300");
  EXPECT_EQ(shop->FindItem("vigour")->state, AbilityState::Unlocked);
  EXPECT_FALSE(shop->FindItem("vigour")->greyscale);

  Tap("Return");  // the focus is back on the item: switch it on
  EXPECT_EQ(shop->FindItem("vigour")->state, AbilityState::Active);
  EXPECT_EQ(manager->StateOf("vigour"), AbilityState::Active);
  EXPECT_EQ(Copies("vigour"), 1u);
  EXPECT_TRUE(shop->FindItem("vigour")->activeMarker->activeSelf());
  Tap("Return");  // and off
  EXPECT_EQ(manager->StateOf("vigour"), AbilityState::Unlocked);
  EXPECT_EQ(Copies("vigour"), 0u);
}

TEST_F(Shop, ABuyTheExperienceDoesNotCoverLeavesTheDialogOpenAndChangesNothing) {
  // Spends 9000 and leaves 500, less than iron_heart costs. The spend goes straight to the
  // manager, so the shop is told to refresh its label.
  manager->SpendAbilityExp(9500 - 500);
  shop->RefreshExp();
  shop->OnAbilityClick("iron_heart");  // the dialog opens even so
  ASSERT_TRUE(shop->dialogOpen());
  shop->ConfirmAbilityBuy();
  EXPECT_TRUE(shop->dialogOpen());
  EXPECT_EQ(shop->expLabel->text, "Exp: 500");
  EXPECT_EQ(manager->StateOf("iron_heart"), AbilityState::Locked);
  EXPECT_EQ(shop->FindItem("iron_heart")->state, AbilityState::Locked);
  // Only the presence of a message is checked, so its wording can change freely.
  EXPECT_FALSE(shop->buyProblem->text.empty());
  Tap("Escape");
  EXPECT_FALSE(shop->dialogOpen());
}

TEST_F(Shop, SwitchingOffRemovesOnlyTheFirstCopyOfItsIcon) {
  // Unlocking through the manager skips the buy dialog, so the clicks below switch the abilities
  // on.
  manager->UnlockAbility("vigour");
  manager->UnlockAbility("head_start");
  shop->OnAbilityClick("vigour");
  shop->OnAbilityClick("head_start");
  shop->AddActiveIcon(*shop->FindItem("vigour"));  // a second copy of the same icon
  ASSERT_EQ(shop->activeIcons.size(), 3u);
  // The bar holds vigour, head_start, vigour. Dropping index 0 leaves head_start, vigour, whereas
  // dropping the last copy would leave them the other way round.
  shop->OnAbilityClick("vigour");
  engine.StepFrames(1);
  ASSERT_EQ(manager->StateOf("vigour"), AbilityState::Unlocked);
  ASSERT_EQ(shop->activeIcons.size(), 2u);
  EXPECT_EQ(shop->activeIcons[0]->name(), "head_start");
  EXPECT_EQ(shop->activeIcons[1]->name(), "vigour");
  EXPECT_EQ(engine.Find("activeBar")->children().size(), 2u);
}

TEST_F(Shop, ResetGreysEveryItemAndEmptiesTheBar) {
  for (const char* name : {"vigour", "tough_skin", "head_start"}) {
    manager->UnlockAbility(name);
    shop->OnAbilityClick(name);
  }
  ASSERT_EQ(shop->activeIcons.size(), 3u);
  shop->ResetAbilities();
  engine.StepFrames(1);
  EXPECT_TRUE(shop->activeIcons.empty());
  EXPECT_TRUE(engine.Find("activeBar")->children().empty());
  EXPECT_EQ(shop->expLabel->text, "Exp: 9500");
  for (AbilityShopItem* item : shop->items) {
    EXPECT_TRUE(item->greyscale) << item->abilityName;
    EXPECT_FALSE(item->activeMarker->activeSelf());
  }
}


// In every language the shop's own words come from the language file (no
// "#!#key#!#"), and English keeps "Exp: " before the experience left.
TEST(ShopLanguages, EveryCaptionIsTheLanguagesOwn) {
  test::TempFolder folder{"shop_words"};
  platform::Prefs::Open(folder / "prefs.db");
  for (const std::string& code : platform::Localization::Languages()) {
    ASSERT_TRUE(platform::Localization::SwitchLanguage(code)) << code;
    // Created after the language switch, so the shop's labels are built in that language and
    // nothing carries over from the previous one.
    platform::Engine engine;
    platform::Presentation presentation{engine};
    AbilityShop::Open(engine);
    engine.StepFrames(2);
    int labels = 0;
    std::string title;
    // Walks the whole object tree with an explicit stack. Children are pushed before the label
    // check, so labels under unlabelled objects are reached too.
    for (std::vector<platform::GameObject*> open = engine.RootObjects(); !open.empty();) {
      platform::GameObject* object = open.back();
      open.pop_back();
      for (platform::GameObject* child : object->children()) open.push_back(child);
      const auto* label = object->GetComponent<platform::Label>();
      if (!label) continue;
      ++labels;
      if (object->name() == "title") title = label->text;
      EXPECT_EQ(label->text.find("#!#"), std::string::npos) << code << " " << object->name() << ": " << label->text;
    }
    // Without a minimum count, a shop that built no labels would pass the marker check.
    EXPECT_GT(labels, 10) << code;
    // Compares two truth values, so it works both ways: English must have this title and no other
    // language may.
    EXPECT_EQ(title == "Abilities", code == "EN") << code << ": " << title;
    const AbilityShop* shop = engine.Find("AbilityShop")->GetComponent<AbilityShop>();
    if (code == "EN") {
      EXPECT_EQ(shop->expLabel->text, "Exp: 9500");
    }
  }
  platform::Localization::Configure();
  platform::Prefs::Close();
}

}  // namespace
}  // namespace bb
