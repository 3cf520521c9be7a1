// The tutorial among the menus: the main menu offers it to a player who has
// not completed it, and the whole tutorial, played through the input layer by
// the built-in players (presses on the beat, the continue keys once each
// panel's lock is over), leads back to the main menu with its completion stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "meta/front_end.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/label.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "platform/localization.h"
#include "audio/menu_audio.h"
#include "level/scene_names.h"
#include "play/tutorial.h"
#include "shell/tutorial_run.h"
#include "shell/tutorial_scene.h"
#include "shell/init.h"
#include "shell/menus.h"
#include "shell/region_lookup.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::Engine;

// Runs the real menus on a headless engine at 60 frames a second, with the preferences in a
// temporary folder. Members are destroyed in reverse order, so the engine goes before the folder.
class TutorialFlow : public testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the settings below are stored in this file.
    platform::Prefs::Open(folder_ / "prefs.db");
    platform::Prefs::SetFloat("InputDelay", 0);  // the timing check is done
    platform::Localization::Configure();
    // The tests compare label texts word for word, so the language is fixed to English.
    platform::Localization::SwitchLanguage("EN");
    ExampleVi::keepLog = true;
    // FrontEnd's memory and pick outlive an engine, so they are cleared here and again in
    // TearDown; otherwise one test's menu state would reach the next.
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
    engine_.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
    Menus::Register(engine_, {}, false);
  }
  void TearDown() override {
    platform::Prefs::Close();
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
  }
  // Null both when no object has this name and when the object has no button.
  platform::Button* MenuEntry(const char* name) {
    platform::GameObject* object = engine_.Find(name);
    return object ? object->GetComponent<platform::Button>() : nullptr;
  }

  test::TempFolder folder_{"tutorial-flow"};
  Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  platform::Presentation presentation_{engine_};
  platform::LogCapture log_;
};

TEST_F(TutorialFlow, TheMenuOffersTheTutorialUntilItIsCompleted) {
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(3);
  platform::Button* entry = MenuEntry("tutorial");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->usable);
  EXPECT_TRUE(engine_.Find("tutorial_offer"));
  EXPECT_FALSE(engine_.Find("tutorial_note")) << "no 'not in this build' note";
  EXPECT_EQ(engine_.Find("tutorial_offer")->GetComponent<platform::Label>()->text,
            "New here? Learn the moves in the tutorial.");

  // The menu is loaded again after the flag is stored, and its entry is looked up anew instead of
  // using the pointer from the earlier load.
  platform::Prefs::SetString("TutorialCompleted", "true");
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(3);
  EXPECT_FALSE(engine_.Find("tutorial_offer"));
  ASSERT_TRUE(MenuEntry("tutorial")->usable) << "it can still be played again";

  // Return on the focused entry, through the input layer; the player's stored keys act there.
  platform::Prefs::SetString("rightKey", "D");
  platform::UiInput::Current()->SetSelected(MenuEntry("tutorial"));
  // The key is only queued here; the frames stepped next deliver it to the selected entry.
  engine_.input().QueueKeyDown("Return");
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kTutorialSceneNew);
  Tutorial* tutorial = TutorialScene::Current();
  ASSERT_TRUE(tutorial);
  // The hint names the stored rightKey, so "D" set above shows up in the text.
  EXPECT_EQ(tutorial->introPanel->FindChild("keys")->GetComponent<platform::Label>()->text,
            "D or the right strike button: continue");
  // 150 frames are 2.5 seconds of engine time. Step 1 must have begun before the tap, or the key
  // would not test its continue.
  engine_.StepFrames(150);  // the song, step 1 and its input lock
  ASSERT_EQ(tutorial->step, 1);
  engine_.input().Tap("D");
  engine_.StepFrames(2);
  EXPECT_TRUE(tutorial->comboTracking);
}

// The whole tutorial, headless, through the input layer.
TEST_F(TutorialFlow, PlayedThroughItReturnsToTheMainMenuWithItsCompletionStored) {
  ASSERT_TRUE(TutorialRun::SetUp(engine_, true, false, 7, nullptr));
  TutorialReport report;
  // The limit is in seconds and the report counts frames, hence the factor of 60: a limit of 10
  // seconds would be 600 frames. It keeps a tutorial that gets stuck from looping forever.
  const auto limit = static_cast<long long>(TutorialRun::kLimitSeconds * 60);
  while (!report.reachedMenu && report.frames < limit) ASSERT_TRUE(TutorialRun::Step(engine_, &report));
  // The loop also ends at the limit, so this tells the two endings apart and shows how far the run
  // came.
  ASSERT_TRUE(report.reachedMenu) << "steps so far: " << report.steps.size();
  EXPECT_EQ(engine_.activeScene(), scenes::kLevelSelection);
  EXPECT_EQ(platform::Prefs::GetString("TutorialCompleted"), "true");
  EXPECT_TRUE(report.tutorialCompleted);
  EXPECT_EQ(report.steps, (std::vector<std::string>{"Step1", "Step2", "Step3", "Step4", "Step4_2", "Step5"}));
  // The order is not the same for each step: "Step 2 ended" comes before "StartStep3", but
  // "StartStep4_2" comes before "Step 4 Ended" and "StartStep5" before "Step 4_2 Ended". The match
  // is exact, including the capital in "Ended".
  const std::vector<std::string> order = {
      "StartStep1",      "OnStep1Continue",   "OnStep1Ended",        "StartStep2",       "WaitAndPauseStep2",
      "OnStep2Continue", "OnStep2RzEntered",  "OnStep2Continue2",    "Step 2 ended",     "StartStep3",
      "OnStep3Continue", "OnStep3Ended",      "StartStep4",          "WaitAndPauseStep4", "OnStep4Continue",
      "StartStep4_2",    "Step 4 Ended",      "WaitAndPauseStep4_2", "OnStep4_2Continue", "StartStep5",
      "Step 4_2 Ended",  "WaitAndPauseStep5", "OnStep5Continue",     "Tutorial completed", "Tutorial left"};
  // Keeps the log lines that equal an entry of `order` and ignores the rest. The entries are all
  // different, so a line is added at most once; a step logged twice makes `seen` longer, and a
  // missing one makes it shorter.
  std::vector<std::string> seen;
  for (const auto& line : log_.Lines()) {
    for (const std::string& wanted : order) {
      if (line.text == wanted) seen.push_back(line.text);
    }
  }
  EXPECT_EQ(seen, order) << "each step's lines once, in order";
  EXPECT_FALSE(engine_.Find("tutorial_offer")) << "the menu it returns to no longer offers it";
}

}  // namespace
}  // namespace bb
