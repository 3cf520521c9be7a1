// The ability shop drawn by the real renderer and worked with the keys: an
// ability bought with the starting experience and switched on, each look saved
// as a picture (BB_SCREENS_DIR, else the test's temporary folder), then level 1
// played by the built-in player with the ability's effect on the fight's HUD.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "combat/ability_manager.h"
#include "combat/ability_shop.h"
#include "combat/player_character.h"
#include "platform/prefs.h"
#include "platform/sdl/sdl_screens_test.h"
#include "platform/ui/ui_input.h"
#include "play/game_controller.h"
#include "shell/headless_run.h"
#include "shell/main_action_scene.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

class ShopScreens : public platform::sdl::SdlScreensTest {
 protected:
  void Tap(const char* key) {
    engine->input().Tap(key);
    engine->StepFrames(2);
  }
};

TEST_F(ShopScreens, BuySwitchOnAndPlayWithTheAbility) {
  bool left = false;
  AbilityShop::Open(*engine, [&] { left = true; });
  engine->StepFrames(3);
  EXPECT_TRUE(Drawn("Exp: 9500"));
  EXPECT_TRUE(std::filesystem::exists(Shot("shop_locked")));

  // The first item (Vigour) has the focus after the first arrow key.
  Tap("RightArrow");
  Tap("LeftArrow");
  Tap("Return");
  EXPECT_TRUE(Drawn("Buy"));
  EXPECT_TRUE(std::filesystem::exists(Shot("shop_buy_dialog")));
  Tap("Return");
  EXPECT_TRUE(Drawn("Exp: 8300"));
  EXPECT_EQ(AbilityManager::Instance->StateOf("vigour"), AbilityState::Unlocked);
  EXPECT_TRUE(std::filesystem::exists(Shot("shop_unlocked")));
  Tap("Return");
  EXPECT_EQ(AbilityManager::Instance->StateOf("vigour"), AbilityState::Active);
  EXPECT_TRUE(Drawn("Active"));
  EXPECT_TRUE(std::filesystem::exists(Shot("shop_active")));
  Tap("Escape");
  EXPECT_TRUE(left);

  RunRequest request;
  request.autoplay = true;
  ASSERT_GT(HeadlessRun::SetUp(*engine, request, true), 0);
  GameController& g = *MainActionScene::Parts().controller;
  for (int i = 0; i < 6000 && !g.timerRunning; ++i) engine->Step();
  engine->StepFrames(30);
  PlayerCharacter& fighter = *MainActionScene::Parts().fighter;
  EXPECT_EQ(fighter.health, fighter.maxHealth + 3) << "Vigour heals 3 above the limit";
  ASSERT_TRUE(fighter.healthLabel);
  EXPECT_EQ(fighter.healthLabel->text, std::to_string(fighter.maxHealth + 3));
  EXPECT_TRUE(std::filesystem::exists(Shot("fight_with_vigour")));
}

}  // namespace
}  // namespace bb
