// The settings and the timing check, through their scenes.

#include <gtest/gtest.h>

#include <filesystem>

#include "meta/calibration.h"
#include "meta/settings_screen.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screen.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "level/scene_names.h"
#include "meta/front_end.h"
#include "shell/host_bridge.h"
#include "shell/menus.h"
#include "platform/localization.h"
#include "shell/region_lookup.h"

namespace bb {
namespace {

using platform::Engine;
using platform::Prefs;

// Runs the real scenes on an engine of its own for each test. What the scenes write to the
// preferences, the paths and the log switch is shared by the process, so SetUp and TearDown
// bracket it.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::Paths::ResourcesFolder();
    platform::Paths::SetResourcesFolder(std::filesystem::path(BB_SOURCE_DIR) / "data");
    ExampleVi::keepLog = true;  // the start scene would switch the log off in a release build
    platform::Log::SetStderr(false);
    // The language is fixed before a scene loads, because the tests compare the English words on
    // the buttons.
    platform::Localization::Configure();
    platform::Localization::SwitchLanguage("EN");
    engine_.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
    // Registering comes before the first LoadScene, which finds the scenes by name.
    Menus::Register(engine_);
  }
  void TearDown() override {
    platform::Paths::SetResourcesFolder(saved_);
    // Stored preferences would otherwise be the starting state of the next test.
    Prefs::DeleteAll();
    platform::Log::SetStderr(true);
  }
  // The extra frame lets the screen's Start run, which reads the stored settings. A reference from
  // an earlier call is out of date once the scene is opened again, so tests take the new one.
  SettingsScreen& Open() {
    engine_.LoadScene(SettingsScreen::kSceneName);
    engine_.StepFrames(1);
    return *engine_.Find("Settings")->GetComponent<SettingsScreen>();
  }
  Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  std::filesystem::path saved_;
};

TEST(VolumeMapping, EffectsAndMusicInDecibels) {
  struct Case {
    float volume, effectsDb, musicDb;
  };
  // The two curves differ: half volume is -6 dB for effects and -10 for music, full volume 5 and
  // 0. Values outside the range are clamped, so 2 counts as 1 and -1 as 0.
  for (const Case& c : {Case{0, -80, -80}, Case{0.5f, -6, -10}, Case{1, 5, 0}, Case{2, 5, 0}, Case{-1, -80, -80}}) {
    EXPECT_FLOAT_EQ(GameController::SoundVolumeDb(c.volume), c.effectsDb) << c.volume;
    EXPECT_FLOAT_EQ(GameController::MusicVolumeDb(c.volume), c.musicDb) << c.volume;
  }
}

TEST_F(SettingsTest, ApplyStoresTheVolumesAndSetsTheMenusMixer) {
  SettingsScreen& screen = Open();
  // Takes away any request made while the scene opened, so that the check further down sees only
  // what ApplySettings asked for.
  platform::Screen::TakeRequest();
  screen.musicSlider->SetValue(0);
  screen.effectsSlider->SetValue(0.5f);
  screen.ApplySettings();
  // The fallback of -1 is outside the volume's range, so a key that was not stored cannot pass for
  // the 0 expected here.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume", -1), 0);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundVolume", -1), 0.5f);
  float db = 0;
  ASSERT_TRUE(SettingsScreen::Mixer().GetFloat("Music", db));
  EXPECT_FLOAT_EQ(db, -80);
  // By the usual formula -80 dB is still a gain of 0.0001. The group must give exactly 0, so the
  // lowest value counts as silence.
  EXPECT_FLOAT_EQ(SettingsScreen::Mixer().FindGroup("Music")->Gain(), 0);
  ASSERT_TRUE(SettingsScreen::Mixer().GetFloat("Hit1", db));
  EXPECT_FLOAT_EQ(db, -6);
  EXPECT_FALSE(platform::Screen::TakeRequest().size) << "the window stays as it is unless its choice was changed";
  EXPECT_FALSE(Prefs::HasKey("resolution"));
  // The menu music plays through the muted group.
  ASSERT_TRUE(MenuAudio::Instance);
  // Opening the screen again shows that the slider takes its value from the stored setting.
  Open();
  EXPECT_FLOAT_EQ(engine_.Find("Settings")->GetComponent<SettingsScreen>()->musicSlider->value(), 0);
}

TEST_F(SettingsTest, TheSettingsStartTellsTheHostToShowItsBanner) {
  platform::LogCapture log;
  // The list of sent messages belongs to the process and may hold some from earlier tests, so only
  // its growth is checked.
  const size_t before = HostBridge::sent().size();
  Open();
  ASSERT_EQ(HostBridge::sent().size(), before + 1);
  EXPECT_EQ(HostBridge::sent().back(), SendToAndroid::MenuScene);
  EXPECT_TRUE(log.Contains("展示Banner"));
}

TEST_F(SettingsTest, BindingTheLeftArrowToUpLeavesLeftWithoutAKey) {
  SettingsScreen& screen = Open();
  // OnBind only begins to listen. The button shows its prompt until a key arrives, and the frame
  // after the key event does the binding.
  screen.OnBind(static_cast<int>(BindAction::up));
  EXPECT_NE(screen.bindButtons[2]->text.find("--press--"), std::string::npos);
  engine_.input().QueueKeyDown("LeftArrow");
  engine_.StepFrames(1);
  EXPECT_EQ(LevelManager::Instance->upKey, "LeftArrow");
  // A key can serve one action only: the arrow was the key for left, so giving it to up takes it
  // from there, and None is stored for left as well.
  EXPECT_EQ(LevelManager::Instance->leftKey, "None");
  EXPECT_EQ(Prefs::GetString("upKey"), "LeftArrow");
  EXPECT_EQ(Prefs::GetString("leftKey"), "None");
  EXPECT_EQ(screen.bindButtons[0]->text, "Strike left:  NONE");
  EXPECT_EQ(screen.bindButtons[2]->text, "Gather force:  LeftArrow");
  // The next visit reads them back.
  engine_.input().QueueKeyUp("LeftArrow");
  // The key is let go and a few frames pass, so it is not still held when the scene opens again.
  engine_.StepFrames(10);
  SettingsScreen& again = Open();
  EXPECT_EQ(again.bindButtons[2]->text, "Gather force:  LeftArrow");
}

TEST_F(SettingsTest, AStoredKeyOrResolutionThatDoesNotParseIsLoggedAndTheDefaultUsed) {
  // Both values are stored before the scene opens, because its Start is what reads and checks
  // them.
  Prefs::SetString("rightKey", "Banana");
  Prefs::SetString("resolution", "wide x tall");
  platform::LogCapture log;
  SettingsScreen& screen = Open();
  EXPECT_TRUE(log.Contains("The stored key 'Banana' for rightKey is not a key; using RightArrow"));
  EXPECT_TRUE(log.Contains("The stored resolution 'wide x tall' does not parse"));
  EXPECT_EQ(LevelManager::Instance->rightKey, "RightArrow");
  EXPECT_EQ(screen.bindButtons[5]->text, "Restart:  Return") << "the rest of the start went on";
}

TEST_F(SettingsTest, ResolutionListFollowsFullScreenAndApplyStoresTheChoice) {
  // The form is width, " x ", height. Without the x nothing is returned, not a guess.
  EXPECT_EQ(SettingsScreen::ParseResolution("1366 x 768"), std::make_pair(1366, 768));
  EXPECT_FALSE(SettingsScreen::ParseResolution("1366 768"));
  Prefs::SetString("resolution", "1600 x 900");
  Prefs::SetString("fullscreen", "false");
  SettingsScreen& screen = Open();
  EXPECT_EQ(screen.resolution->captionText(), "1600 x 900");
  // Switching to full screen fills the list anew, which could reset the selection; the chosen size
  // has to be found again in the new list.
  screen.fullScreen->SetOn(true);
  EXPECT_EQ(screen.resolution->captionText(), "1600 x 900") << "the choice survives the refill";
  screen.resolution->SetValue(0);
  EXPECT_EQ(screen.resolution->captionText(), "1920 x 1080");
  screen.ApplySettings();
  EXPECT_EQ(Prefs::GetString("resolution"), "1920 x 1080");
  EXPECT_EQ(Prefs::GetString("fullscreen"), "true");
  // The window is changed by a request that is picked up here, and it carries both the size and
  // the full screen flag.
  const auto request = platform::Screen::TakeRequest();
  ASSERT_TRUE(request.size);
  EXPECT_EQ(request.size->width, 1920);
  EXPECT_EQ(request.fullScreen, true);
}

TEST_F(SettingsTest, GamepadSwitchNeedsAConnectedGamepad) {
  SettingsScreen& screen = Open();
  // The switch turns itself back off when no gamepad is connected. The warning appears and nothing
  // is stored.
  screen.gamepad->SetOn(true);
  EXPECT_FALSE(screen.gamepad->isOn());
  EXPECT_TRUE(screen.gamepadWarning->gameObject().activeSelf());
  EXPECT_NE(Prefs::GetString("Gamepad"), "true");
  engine_.input().QueueGamepadAdded(1, "Test Pad");
  // The new gamepad is known to the input only after a frame has handled the queued event.
  engine_.StepFrames(1);
  screen.gamepad->SetOn(true);
  EXPECT_TRUE(screen.gamepad->isOn());
  EXPECT_FALSE(screen.gamepadWarning->gameObject().activeSelf());
  EXPECT_EQ(Prefs::GetString("Gamepad"), "true");
}

TEST_F(SettingsTest, TheTimingSamplesAt125Bpm) {
  engine_.LoadScene(scenes::kCalibration);
  engine_.StepFrames(1);
  CalibrationController& c = *CalibrationController::Instance;
  // 60,000 ms divided by 125 beats is 480 ms a beat.
  EXPECT_EQ(c.periodMs, 480);
  struct Case {
    double ms, sample;
  };
  // A sample is the distance to the nearest beat. 1500 is 60 after the third beat at 1440, and
  // 1900 is 20 before the fourth at 1920, which makes it negative.
  for (const Case& t : {Case{1500, 60}, Case{1900, -20}}) {
    c.samples = {120};
    c.RecordTap(t.ms);
    ASSERT_EQ(c.samples.size(), 2u) << t.ms;
    EXPECT_DOUBLE_EQ(c.samples[1], t.sample) << t.ms;
  }
  c.samples = {120};
  c.RecordTap(300);
  EXPECT_EQ(c.samples.size(), 1u) << "a tap within the first beat is ignored";
}

// The timing check run as a player meets it: no taps store 120; one tap 60 ms
// late gives 90; then the flash's offset is stored and the menu opens.
TEST_F(SettingsTest, TheTimingCheckStoresTheAverageAndThePictureOffset) {
  engine_.LoadScene(scenes::kCalibration);
  engine_.StepFrames(1);
  CalibrationController* c = CalibrationController::Instance;
  ASSERT_TRUE(c);
  // Waiting 5.2 seconds without a tap lets the check finish by itself. The list then holds only
  // its first sample, and 120 is stored.
  const double start = engine_.unscaledTime;
  while (engine_.unscaledTime - start < 5.2) engine_.StepFrames(1);
  EXPECT_TRUE(c->finished);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("InputDelay", -1), 120);
  // A tap 60 ms after a beat: frames are 1/60 s, so step to the frame nearest to it.
  const double beat = std::ceil((c->elapsed * 1000 + 100) / 480) * 480;
  while (c->elapsed * 1000 + 1000.0 / 60 < beat + 60) engine_.StepFrames(1);
  // The loop above stops a frame short of 60 ms after a beat at least 100 ms ahead, and the next
  // frame takes the key. The tap can therefore be off by up to one frame, 16.7 ms, which is the
  // tolerance below.
  engine_.input().QueueKeyDown("Space");
  engine_.StepFrames(1);
  ASSERT_EQ(c->samples.size(), 2u);
  EXPECT_NEAR(c->samples[1], 60, 1000.0 / 60);
  // Compared with the sample actually taken rather than with 90, so only the averaging is checked
  // here and not the frame's timing.
  EXPECT_NEAR(Prefs::GetFloat("InputDelay"), (120 + c->samples[1]) / 2, 1e-3);
  // The first OnDone goes on to adjusting the picture, where the right arrow adds 5 ms. The second
  // stores the offset and leaves for the menu.
  c->OnDone();
  EXPECT_TRUE(c->adjustingPicture);
  engine_.input().QueueKeyUp("Space");
  engine_.input().QueueKeyDown("RightArrow");
  engine_.StepFrames(1);
  EXPECT_EQ(c->visualOffsetMs, 5);
  c->OnDone();
  engine_.StepFrames(1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VisualOffset", -1), 5);
  EXPECT_EQ(engine_.activeScene(), scenes::kLevelSelection);
}

}  // namespace
}  // namespace bb
