// The play scene as the game builds it: its configured values, the pools of
// its enemy templates, and how controller, spawner, strike zone and fighter
// reach each other, seen through a short headless run.

#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "combat/bonus_pickup.h"
#include "combat/enemy.h"
#include "combat/jumper_enemy.h"
#include "combat/lane_strikes.h"
#include "combat/miniboss_enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/run_counts.h"
#include "progress/experience_store.h"
#include "meta/results_screen.h"
#include "platform/audio_source.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/graphic.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/localization.h"
#include "play/auto_player.h"
#include "play/beat_indicator.h"
#include "play/fight_tips.h"
#include "play/game_controller.h"
#include "play/key_hint.h"
#include "shell/headless_run.h"
#include "play/level_manager.h"
#include "shell/main_action_scene.h"
#include "play/play_hud.h"
#include "play/play_world.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

TEST(MainActionConfig, TheShippedFileGivesEveryPoolAndMissingKeysKeepTheirDefaults) {
  const auto shipped = MainActionConfig::Load();
  ASSERT_TRUE(shipped);
  ASSERT_EQ(shipped->pools.size(), 8u);
  for (const auto& pool : shipped->pools) EXPECT_GT(pool.count, 0) << pool.key;

  std::string error;
  const auto partial = MainActionConfig::FromText(R"({"maxEnemies": 7, "pools": []})", &error);
  ASSERT_TRUE(partial) << error;
  EXPECT_EQ(partial->maxEnemies, 7);
  EXPECT_EQ(partial->fieldWidth, MainActionConfig{}.fieldWidth);

  EXPECT_FALSE(MainActionConfig::FromText(R"({"maxEnemies": "many"})", &error));
  EXPECT_NE(error.find("maxEnemies"), std::string::npos) << error;
  EXPECT_FALSE(MainActionConfig::FromText("[1, 2]", &error));
}

TEST(HeadlessRunSetUp, ALevelOrSongThatCannotBePlayedSaysWhy) {
  test::TempFolder folder{"setup"};
  platform::Prefs::Open(folder / "prefs.db");
  std::ofstream(folder / "notes.mp3") << "not a song";
  struct Case {
    const char* what;
    int level;
    std::string song;
    const char* reason;
  };
  const Case cases[] = {{"no such level", 9, "", "There is no level 9"},
                        {"not an MP3", 1, (folder / "notes.mp3").string(), "no MP3 audio found"}};
  for (const Case& c : cases) {
    platform::Engine engine;
    platform::LogCapture log;  // keeps the expected errors out of the test's output
    RunRequest request;
    request.level = c.level;
    request.songPath = c.song;
    std::string why;
    EXPECT_EQ(HeadlessRun::SetUp(engine, request, false, &why), 0) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  platform::Prefs::Close();
}

TEST(HeadlessRunNumbers, PercentilesOfTheFrameTimes) {
  struct Case {
    std::vector<double> samples;
    double median, p99;
  };
  const std::vector<Case> cases = {
      {{}, 0, 0},
      {{5}, 5, 5},
      {{4, 1, 3, 2}, 2, 4},
      {std::vector<double>(99, 1.0), 1, 1},
  };
  for (const Case& c : cases) {
    double median = -1, p99 = -1;
    HeadlessRun::Percentiles(c.samples, &median, &p99);
    EXPECT_EQ(median, c.median);
    EXPECT_EQ(p99, c.p99);
  }
  std::vector<double> slowTail(100, 1.0);
  slowTail.back() = 900;
  slowTail[98] = 50;
  double median = 0, p99 = 0;
  HeadlessRun::Percentiles(slowTail, &median, &p99);
  EXPECT_EQ(median, 1);
  EXPECT_EQ(p99, 50) << "the single slowest frame is above the 99th percentile";
}

class MainActionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Prefs::Open(folder / "prefs.db");
    level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    engine.CreateObject("ExperienceStore")->AddComponent<ExperienceStore>();
    level->difficulty = Difficulty::Normal;
    level->levelName = "lantern_steps";
    level->enemySet = LevelEnemySet::Load("level1_enemy_set.xml");
    level->chunkSet = LevelChunkSet::Load("level1_chunk_set.xml");
    ASSERT_TRUE(level->enemySet && level->chunkSet);
    level->SetSong(test::ClickTrack("clicks", 40, 120), 120);
    config = *MainActionConfig::Load();
    MainActionScene::Register(engine, config);
    engine.LoadScene(MainActionScene::kName);
  }
  void TearDown() override { platform::Prefs::Close(); }

  const MainActionParts& parts() const { return MainActionScene::Parts(); }

  // Steps through the start pause and strikes once after every tick until the sync phase is over.
  bool PassSyncPhase() {
    const GameController& g = *parts().controller;
    float last = g.beatTimer;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int frame = 0; frame < 60 * 20 && std::chrono::steady_clock::now() < until;) {
      // The analyser's worker runs in real time.
      if (frame > 0 && !g.analyzer()->songReady()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        engine.StepWithDelta(0);
        continue;
      }
      ++frame;
      engine.Step();
      if (g.timerRunning && !g.initialising && !g.syncPhase && frame > 2) return true;
      if (g.syncPhase && !g.initialising && g.beatTimer < last) engine.input().Tap(level->leftKey);
      last = g.beatTimer;
    }
    return false;
  }

  // Steps until a lane head stands in the strike zone (at most `seconds`).
  Enemy* StepUntilInReach(float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      engine.Step();
      for (Lane* lane : {&parts().spawner->leftLane, &parts().spawner->rightLane}) {
        auto* head = dynamic_cast<Enemy*>(lane->head());
        if (head && head->armour == ArmourType::Normal &&
            parts().zone->Classify(head->DistanceToPlayer()) != ReachResult::NotReached) {
          return head;
        }
      }
    }
    return nullptr;
  }

  // Strikes through the input layer as a player would: the lane's key, once, early in a beat.
  void StrikeAt(const Enemy& enemy) {
    const GameController& g = *parts().controller;
    while (g.actionsThisBeat > 0) engine.Step();
    engine.input().Tap(enemy.isLeft ? level->leftKey : level->rightKey);
    engine.StepFrames(3);
  }

  // Every spawn of the level becomes the given kind.
  void OnlySpawn(const std::string& kind) {
    for (IntensityLevel& intensity : level->enemySet->intesityLevelList) {
      for (EnemyChunk& chunk : intensity.enemyChunkList) {
        for (BeatSpawnInfo& beat : chunk.spawnList) {
          for (SpawnInfo& spawn : beat.enemies) spawn.prefabPath = "Enemies/" + kind;
        }
      }
    }
  }

  // A part of the display by name, shown or not.
  platform::GameObject* HudPart(std::string_view name) const {
    std::vector<platform::GameObject*> open{engine.Find("HUD")};
    while (!open.empty() && open.front()) {
      platform::GameObject* object = open.back();
      open.pop_back();
      if (object->name() == name) return object;
      for (platform::GameObject* child : object->children()) open.push_back(child);
    }
    ADD_FAILURE() << "no " << name << " in the display";
    return nullptr;
  }
  const platform::Label& LabelNamed(std::string_view name) const {
    return *HudPart(name)->GetComponent<platform::Label>();
  }

  test::TempFolder folder{"scene"};
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  LevelManager* level = nullptr;
  MainActionConfig config;
};

// Every text of the scene, shown or not, comes from the language file: no
// "#!#key#!#" for a key the file lacks and no bare key name, and the HUD's
// own words are the language's, not the English ones.
TEST_F(MainActionRun, InEveryLanguageThePlaySceneShowsNoRawKey) {
  const auto keys = platform::Localization::FileKeys("EN", platform::Localization::kDefaultSheet);
  ASSERT_TRUE(keys);
  engine.StepFrames(2);
  std::map<std::string, std::string> english;
  for (const char* part : {"missed_beat", "sync_text", "left_keys", "keys", "song_caption"}) {
    english[part] = LabelNamed(part).text;
  }
  for (const std::string& code : platform::Localization::Languages()) {
    ASSERT_TRUE(platform::Localization::SwitchLanguage(code)) << code;
    engine.LoadScene(MainActionScene::kName);
    engine.StepFrames(2);
    std::vector<platform::GameObject*> open = engine.RootObjects();
    int labels = 0;
    while (!open.empty()) {
      platform::GameObject* object = open.back();
      open.pop_back();
      for (platform::GameObject* child : object->children()) open.push_back(child);
      const auto* label = object->GetComponent<platform::Label>();
      if (!label) continue;
      ++labels;
      EXPECT_EQ(label->text.find("#!#"), std::string::npos) << code << " " << object->name() << ": " << label->text;
      EXPECT_EQ(std::find(keys->begin(), keys->end(), label->text), keys->end())
          << code << " " << object->name() << " shows the key " << label->text;
    }
    EXPECT_GT(labels, 20) << code;
    if (code == "EN") {
      for (const auto& [part, text] : english) EXPECT_EQ(LabelNamed(part).text, text) << part;
    } else {
      for (const auto& [part, text] : english) EXPECT_NE(LabelNamed(part).text, text) << code << " " << part;
    }
  }
  platform::Localization::Configure();
}

TEST_F(MainActionRun, PoolsAreFilledFromTheTemplatesWithTheirVariants) {
  engine.StepFrames(2);
  const EnemySpawner& spawner = *parts().spawner;
  for (const auto& pool : config.pools) {
    EXPECT_EQ(spawner.PoolSize(pool.key), static_cast<size_t>(pool.count)) << pool.key;
  }
  EXPECT_EQ(spawner.maxEnemies, config.maxEnemies);
  EXPECT_EQ(spawner.knockbackBeats, config.knockbackBeats);
  EXPECT_EQ(parts().zone->baseReachLeft, config.baseReachLeft);
  EXPECT_EQ(parts().fighter->maxHealth, config.maxHealth);
  int jumpers = 0, bosses = 0, pickups = 0;
  for (platform::GameObject* child : parts().field->children()) {
    if (child->GetComponent<JumperEnemy>()) ++jumpers;
    if (child->GetComponent<MinibossEnemy>()) ++bosses;
    if (child->GetComponent<BonusPickup>()) ++pickups;
  }
  EXPECT_EQ(jumpers, 6);
  EXPECT_EQ(bosses, 1);
  EXPECT_EQ(pickups, 4);
}

// A player who presses on the heard beat with a human spread of +-45 ms
// opens the fight in six presses, whichever side of the beat each one lands.
TEST_F(MainActionRun, PressesWithinFortyFiveMsOfTheBeatPassTheSyncPhaseInSix) {
  GameController& g = *parts().controller;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((!g.timerRunning || g.initialising || !g.syncPhase) && std::chrono::steady_clock::now() < until) {
    if (!g.analyzer()->songReady()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    engine.Step();
  }
  ASSERT_TRUE(g.syncPhase && !g.initialising);
  const double frame = platform::Time::unscaledDeltaTime();
  std::mt19937 rng(45);
  std::uniform_real_distribution<double> spread(-0.045, 0.045);
  int presses = 0;
  long long beat = g.beatClock().NearestBeat(g.beatClock().position()) + 1;
  while (g.syncPhase && presses < 12) {
    const double at = g.beatClock().BeatPosition(beat++) + spread(rng);
    // The key goes down in the first frame at or past `at`.
    while (g.beatClock().position() + frame < at) engine.Step();
    engine.input().Tap(level->leftKey);
    engine.StepFrames(2);
    ++presses;
  }
  EXPECT_EQ(presses, 6);
  EXPECT_FALSE(g.syncPhase);
  EXPECT_EQ(g.timing.presses(), 6);
}

TEST_F(MainActionRun, AStrikeOnTheBeatKillsTheHeadAndTheControllerCountsIt) {
  // Six strikes open the fight; then the spawner sends the level's first chunk.
  ASSERT_TRUE(PassSyncPhase());
  Enemy* enemy = StepUntilInReach(10);
  ASSERT_NE(enemy, nullptr);
  const int kills = parts().controller->kills;
  const int score = parts().fighter->score;
  StrikeAt(*enemy);
  EXPECT_EQ(parts().controller->kills, kills + 1);
  EXPECT_GT(parts().fighter->score, score);
  EXPECT_EQ(parts().controller->misses, 0);
}

// A stored visual offset shows the enemies' walk that much ahead in the
// picture of the real scene, while the fight goes on from where they stand.
TEST_F(MainActionRun, TheStoredVisualOffsetDrawsTheWalkingEnemiesAhead) {
  platform::Prefs::SetFloat("VisualOffset", 200);
  ASSERT_TRUE(PassSyncPhase());
  EXPECT_FLOAT_EQ(parts().controller->visualOffset, 0.2f);
  EnemySpawner& spawner = *parts().spawner;
  LaneEnemy* walker = nullptr;
  for (int frame = 0; frame < 60 * 10 && !walker; ++frame) {
    engine.Step();
    for (Lane* lane : {&spawner.leftLane, &spawner.rightLane}) {
      if (lane->head() && !lane->head()->sliding && spawner.laneSpeed > 0) walker = lane->head();
    }
  }
  ASSERT_NE(walker, nullptr);
  float drawn = 0, standing = 0;
  const auto drawing = engine.beforeRender.Add([&](platform::Engine&) { drawn = walker->x(); });
  const auto reading = engine.afterInput.Add([&](platform::Engine&) { standing = walker->x(); });
  engine.Step();  // drawn at the end of this frame
  engine.beforeRender.Remove(drawing);
  engine.Step();  // the next frame starts from where the enemy stood
  engine.afterInput.Remove(reading);
  ASSERT_TRUE(spawner.leftLane.Contains(*walker) || spawner.rightLane.Contains(*walker));
  const float ahead = 0.2f * walker->speed * spawner.laneSpeed * spawner.LaneSpeedScale() *
                      (parts().controller->doubleTempo ? 2.0f : 1.0f) * (walker->isLeft ? 1.0f : -1.0f);
  EXPECT_NE(ahead, 0.0f);
  EXPECT_NEAR(drawn - standing, ahead, 1e-3f);
}

TEST_F(MainActionRun, AnEnemyLeftAloneHurtsTheFighterAndBreaksTheCombo) {
  engine.StepFrames(2);
  const int health = parts().fighter->health;
  ASSERT_EQ(health, config.maxHealth);
  ASSERT_TRUE(PassSyncPhase());
  for (int frame = 0; frame < 60 * 20 && parts().fighter->health == health; ++frame) engine.Step();
  EXPECT_LT(parts().fighter->health, health);
  EXPECT_EQ(parts().fighter->damageTaken, health - parts().fighter->health);
  EXPECT_EQ(parts().controller->combo, 1);
  // The display shows it: the number, a shorter bar and the red flash.
  const PlayerCharacter& fighter = *parts().fighter;
  EXPECT_EQ(fighter.healthLabel->text, std::to_string(fighter.health));
  EXPECT_LT(fighter.healthBar->fillAmount, 1.0f);
  engine.StepFrames(2);
  EXPECT_GT(fighter.flashImages.front()->color.a, 0.0f);
}

TEST_F(MainActionRun, EscapePausesAndResumesAndReturnRestartsTheRun) {
  ASSERT_TRUE(PassSyncPhase());
  engine.StepFrames(60);
  GameController& g = *parts().controller;
  const float songTime = g.songTime;
  engine.input().Tap(level->pauseKey);
  engine.StepFrames(30);
  EXPECT_TRUE(g.paused);
  EXPECT_TRUE(g.pauseMenu->activeSelf());
  EXPECT_NEAR(g.songTime, songTime, 0.05f);
  engine.input().Tap(level->pauseKey);
  engine.StepFrames(30);
  EXPECT_FALSE(g.paused);
  EXPECT_FALSE(g.pauseMenu->activeSelf());
  EXPECT_GT(g.songTime, songTime + 0.3f);

  engine.input().Tap(level->pauseKey);
  engine.StepFrames(2);
  engine.input().Tap(level->restartKey);
  engine.StepFrames(2);
  EXPECT_FALSE(g.paused);
  EXPECT_FALSE(g.pauseMenu->activeSelf());
  EXPECT_TRUE(g.initialising);
  EXPECT_EQ(g.beatsPlayed, 0);
}

}  // namespace
}  // namespace bb

namespace bb {
namespace {

TEST_F(MainActionRun, OnceTheResultsAreUpTheRestartKeyPlaysAgainUnlessANameIsBeingTyped) {
  platform::Presentation presentation(engine);  // routes the keys to the text fields
  ASSERT_TRUE(PassSyncPhase());
  GameController& g = *parts().controller;
  PlayerCharacter& fighter = *parts().fighter;
  fighter.invulnerable = false;
  fighter.TakeDamage(true, 99);
  ASSERT_TRUE(g.runEnded());
  // Before the results come up the key does nothing.
  engine.input().Tap(level->restartKey);
  engine.StepFrames(2);
  EXPECT_TRUE(g.runEnded());
  engine.StepFrames(60 * 3);
  ASSERT_TRUE(g.resultsScreen->activeSelf());
  auto* results = g.resultsScreen->GetComponent<ResultsScreen>();
  const std::string& text = results->footerLabel->text;
  EXPECT_NE(text.find("Enter: play again"), std::string::npos) << text;

  g.nameDialog->SetActive(true);
  engine.input().Tap(level->restartKey);
  engine.StepFrames(2);
  EXPECT_TRUE(g.runEnded()) << "typing a name must not restart the run";
  g.nameDialog->SetActive(false);

  // S opens the replay's dialog; the Return that saves it does not restart either.
  const platform::fs::path data = platform::Paths::DataFolder();
  platform::Paths::SetDataFolder(folder / "data");
  engine.input().Tap("S");
  engine.StepFrames(2);
  ASSERT_TRUE(results->saveDialog->activeSelf());
  engine.input().Tap(level->restartKey);
  engine.StepFrames(2);
  platform::Paths::SetDataFolder(data);
  EXPECT_FALSE(results->saveDialog->activeSelf());
  EXPECT_EQ(platform::Files::ListFiles(folder / "data" / "replays", ".xml").size(), 1u);
  EXPECT_TRUE(g.runEnded()) << "saving a replay must not restart the run";

  engine.input().Tap(level->restartKey);
  engine.StepFrames(2);
  EXPECT_FALSE(g.runEnded());
  EXPECT_FALSE(g.resultsScreen->activeSelf());
  EXPECT_FALSE(fighter.dead);
  EXPECT_EQ(fighter.health, fighter.maxHealth);
  EXPECT_EQ(g.beatCounterText->text, "0");
}

// One key, one meaning: M the metronome, Q the way out, and the pause panel
// names both with what they do in this run.
TEST_F(MainActionRun, WhilePausedMTogglesTheMetronomeAndQLeavesAsThePanelSays) {
  ASSERT_TRUE(PassSyncPhase());
  EXPECT_FALSE(PlayKeys::TakeBackToMenu());
  GameController& g = *parts().controller;
  engine.input().Tap(level->pauseKey);
  engine.StepFrames(2);
  const float volume = g.metronome->volume();
  engine.input().Tap("M");
  engine.StepFrames(2);
  EXPECT_FALSE(engine.quitRequested()) << "M is the metronome's key";
  EXPECT_NE(g.metronome->volume(), volume);
  EXPECT_TRUE(g.paused);
  engine.input().Tap("Q");
  engine.StepFrames(2);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_TRUE(PlayKeys::TakeBackToMenu());
  EXPECT_FALSE(PlayKeys::TakeBackToMenu()) << "asking clears it";
}

TEST_F(MainActionRun, AGamepadsBLeavesOnlyWhilePaused) {
  ASSERT_TRUE(PassSyncPhase());
  auto& input = engine.input();
  input.QueueGamepadAdded(7, "Pad");
  engine.StepFrames(1);
  auto press = [&](const char* button) {
    input.QueueGamepadButton(7, button, true);
    engine.StepFrames(1);
    input.QueueGamepadButton(7, button, false);
    engine.StepFrames(1);
  };
  press("B");
  EXPECT_FALSE(engine.quitRequested()) << "B means nothing in the fight";
  press(level->pauseButton.c_str());
  ASSERT_TRUE(parts().controller->paused);
  press("B");
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_TRUE(PlayKeys::TakeBackToMenu());
}

TEST_F(MainActionRun, ThePausePanelSaysWhatEveryKeyDoes) {
  struct Case {
    const char* what;
    bool fromStartScreen;
    bool customMode;
    bool gamepad;
    const char* expected;
  };
  const Case cases[] = {
      {"from the command line", false, false, false, "Esc: resume    Enter: restart    M: metronome on/off    Q: quit"},
      {"from the start screen", true, false, false,
       "Esc: resume    Enter: restart    M: metronome on/off    Q: back to menu"},
      {"a player's song", true, true, false, "Esc: resume    Enter: restart    Q: back to menu"},
      {"with the gamepad switched on", true, false, true,
       "Esc / Start: resume    Enter / Back: restart    M: metronome on/off    Q / B: back to menu"},
  };
  for (const Case& c : cases) {
    level->fromLevelList = c.fromStartScreen;
    level->customMode = c.customMode;
    platform::Prefs::SetString("Gamepad", c.gamepad ? "true" : "false");
    engine.LoadScene(MainActionScene::kName);
    engine.StepFrames(1);
    EXPECT_EQ(LabelNamed("keys").text, c.expected) << c.what;
  }
}

TEST_F(MainActionRun, TheBuiltInPlayerWinsAndTheResultsShowTheRunsNumbers) {
  engine.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>()->Seed(3);
  const RunOutcome& outcome = parts().outcome->outcome;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int frame = 0; frame < 60 * 60 && !outcome.ended && std::chrono::steady_clock::now() < until;) {
    if (frame > 0 && !parts().controller->analyzer()->songReady()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      engine.StepWithDelta(0);
      continue;
    }
    ++frame;
    engine.Step();
  }
  ASSERT_TRUE(outcome.ended) << "song time " << parts().controller->songTime;
  EXPECT_TRUE(outcome.victory);
  EXPECT_GT(outcome.kills, 0);
  EXPECT_EQ(outcome.kills, parts().controller->kills);
  EXPECT_EQ(outcome.score, parts().fighter->score);
  EXPECT_TRUE(parts().controller->resultsScreen->activeSelf());
  const std::string& text = parts().controller->resultsScreen->GetComponentInChildren<platform::Label>()->text;
  EXPECT_NE(text.find("Victory"), std::string::npos) << text;
  // It presses on the beat as it is heard, as a good player does: neither ahead of it nor behind.
  const TimingStats& timing = parts().controller->timing;
  EXPECT_GT(timing.presses(), 20);
  EXPECT_EQ(timing.early(), 0);
  EXPECT_EQ(timing.late(), 0);
  EXPECT_LT(std::abs(timing.meanMs()), 20.0);
}

}  // namespace
}  // namespace bb

namespace bb {
namespace {

TEST(KeyHint, KeysAreNamedAsTheirCapsShowThem) {
  const struct {
    const char* name;
    const char* label;
  } cases[] = {{"LeftArrow", "\u2190"}, {"UpArrow", "\u2191"}, {"Escape", "Esc"},         {"Return", "Enter"},
               {"A", "A"},              {"Alpha1", "1"},       {"Keypad5", "Num 5"},      {"LeftShift", "Left Shift"},
               {"Space", "Space"},      {"Comma", ","},        {"PageDown", "Page Down"}, {"F12", "F12"}};
  for (const auto& c : cases) EXPECT_EQ(KeyHint::KeyLabel(c.name), c.label) << c.name;
}

TEST_F(MainActionRun, TheKeyHintNamesThePlayersBindingsAndFadesOnceTheFightIsUnderWay) {
  level->leftKey = "A";
  level->rightKey = "D";
  level->upKey = "W";
  level->downKey = "S";
  level->pauseKey = "P";
  level->restartKey = "Backspace";
  // No enemies: a fighter left alone would fall before the hint's beats are over.
  for (IntensityLevel& intensity : level->enemySet->intesityLevelList) {
    for (EnemyChunk& chunk : intensity.enemyChunkList) {
      for (BeatSpawnInfo& beat : chunk.spawnList) beat.enemies.clear();
    }
  }
  engine.LoadScene(MainActionScene::kName);
  engine.StepFrames(2);
  const std::string left = LabelNamed("left_keys").text;
  const std::string right = LabelNamed("right_keys").text;
  for (const char* part : {"A  strike left", "W  charge", "P  pause", "Backspace  restart"}) {
    EXPECT_NE(left.find(part), std::string::npos) << part << " in " << left;
  }
  for (const char* part : {"strike right  D", "boost reach  S", "on the beat"}) {
    EXPECT_NE(right.find(part), std::string::npos) << part << " in " << right;
  }
  EXPECT_EQ(LabelNamed("charge_caption").text, "charge W");
  EXPECT_NE(LabelNamed("keys").text.find("P: resume"), std::string::npos) << LabelNamed("keys").text;

  const auto& hint = *HudPart("key_hint")->GetComponent<platform::UiGroup>();
  GameController& g = *parts().controller;
  // However long the player takes to find the beat, the hint stays up.
  for (int frame = 0; frame < 60 * 30 && !(g.syncPhase && !g.initialising); ++frame) {
    if (!g.analyzer()->songReady()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    engine.StepWithDelta(g.analyzer()->songReady() ? 1.0 / 60 : 0);
  }
  ASSERT_TRUE(g.syncPhase);
  const int syncStart = g.beatsPlayed;
  while (g.beatsPlayed < syncStart + 2 * KeyHint::kFightBeats) engine.Step();
  ASSERT_TRUE(g.syncPhase);
  EXPECT_EQ(hint.alpha, 1);
  ASSERT_TRUE(PassSyncPhase());
  // Up for the first bars of the fight, gone after them.
  const int fightStart = g.beatsPlayed;
  while (g.beatsPlayed < fightStart + KeyHint::kFightBeats - 1) engine.Step();
  EXPECT_EQ(hint.alpha, 1);
  while (g.beatsPlayed < fightStart + KeyHint::kFightBeats) engine.Step();
  engine.StepFrames(static_cast<int>(KeyHint::kFadeSeconds * 60) + 2);
  EXPECT_EQ(hint.alpha, 0);
  // Back while paused, and away again after.
  engine.input().Tap("P");
  engine.StepFrames(2);
  ASSERT_TRUE(g.paused) << "health " << parts().fighter->health << ", run ended " << g.runEnded();
  EXPECT_EQ(hint.alpha, 1);
  engine.input().Tap("P");
  engine.StepFrames(static_cast<int>(KeyHint::kFadeSeconds * 60) + 2);
  EXPECT_EQ(hint.alpha, 0);
}

TEST_F(MainActionRun, AFingerOnTheScreenBringsUpTheTouchControlsAndTheHintNamesThem) {
  level->leftKey = "A";
  level->upKey = "W";
  engine.LoadScene(MainActionScene::kName);
  engine.StepFrames(2);
  platform::GameObject* controls = HudPart("touch_controls");
  EXPECT_FALSE(controls->activeSelf()) << "no touch controls before a touch";
  EXPECT_NE(LabelNamed("left_keys").text.find("A  strike left"), std::string::npos);
  ASSERT_TRUE(PassSyncPhase());
  parts().fighter->ignoreDamage = true;  // nobody fights back here: the run must not end
  const auto& hint = *HudPart("key_hint")->GetComponent<platform::UiGroup>();
  GameController& g = *parts().controller;
  const int fightStart = g.beatsPlayed;
  while (g.beatsPlayed < fightStart + KeyHint::kFightBeats) engine.Step();
  engine.StepFrames(static_cast<int>(KeyHint::kFadeSeconds * 60) + 2);
  ASSERT_EQ(hint.alpha, 0);

  // Away from every button: it only brings the controls up.
  engine.input().QueueTouch(0, platform::TouchPhase::Began, {960, 300});
  engine.StepFrames(2);
  engine.input().QueueTouch(0, platform::TouchPhase::Ended, {960, 300});
  engine.StepFrames(2);
  EXPECT_TRUE(controls->activeSelf());
  const std::string left = LabelNamed("left_keys").text;
  const std::string right = LabelNamed("right_keys").text;
  for (const char* part : {"tap \u2190  strike left", "tap \u2191  charge"}) {
    EXPECT_NE(left.find(part), std::string::npos) << part << " in " << left;
  }
  for (const char* part : {"strike right  tap \u2192", "boost reach  tap \u2193"}) {
    EXPECT_NE(right.find(part), std::string::npos) << part << " in " << right;
  }
  for (const std::string& text : {left, right}) {
    EXPECT_EQ(text.find("pause"), std::string::npos) << "the touch controls have no pause: " << text;
    EXPECT_EQ(text.find("A "), std::string::npos) << "no keys named: " << text;
  }
  EXPECT_EQ(LabelNamed("charge_caption").text, "charge \u2191");
  // New controls are shown again for the next bars.
  engine.StepFrames(static_cast<int>(KeyHint::kFadeSeconds * 60) + 2);
  EXPECT_EQ(hint.alpha, 1);
}

TEST(FightTips, TheTipFitsTheHeadAndTheChargeHeld) {
  using Tip = FightTips::Tip;
  const struct {
    ArmourType armour;
    bool near;
    int charge;
    Tip tip;
  } cases[] = {{ArmourType::Shielded, true, 0, Tip::Shield}, {ArmourType::Shielded, true, 2, Tip::None},
               {ArmourType::Shielded, false, 0, Tip::None},  {ArmourType::Armored, true, 1, Tip::Armour},
               {ArmourType::Armored, true, 0, Tip::None},    {ArmourType::Normal, true, 0, Tip::None}};
  for (const auto& c : cases) {
    EXPECT_EQ(FightTips::For(c.armour, c.near, c.charge), c.tip)
        << static_cast<int>(c.armour) << " near " << c.near << " charge " << c.charge;
  }
}

TEST_F(MainActionRun, AShieldComingWithTheChargeEmptyGetsItsTipOnce) {
  OnlySpawn("Kappa_armor");
  engine.LoadScene(MainActionScene::kName);
  ASSERT_TRUE(PassSyncPhase());
  platform::GameObject* tip = HudPart("fight_tip");
  ASSERT_FALSE(tip->activeSelf());
  int frame = 0;
  for (; frame < 60 * 15 && !tip->activeSelf(); ++frame) engine.Step();
  ASSERT_TRUE(tip->activeSelf()) << "no tip while shields walked in";
  EXPECT_NE(LabelNamed("fight_tip").text.find("Shield"), std::string::npos);
  EXPECT_NE(LabelNamed("fight_tip").text.find("\u2191"), std::string::npos) << "names the charge key";
  engine.StepFrames(static_cast<int>(FightTips::kShowSeconds * 60) + 2);
  EXPECT_FALSE(tip->activeSelf());
  // More shields keep coming with the charge empty: the tip has been told.
  for (frame = 0; frame < 60 * 10; ++frame) {
    engine.Step();
    ASSERT_FALSE(tip->activeSelf()) << "the tip came back";
  }
}

TEST_F(MainActionRun, TheBonusBeatsShowOnlyWhileABonusReachLasts) {
  engine.StepFrames(2);
  StrikeZone& zone = *parts().zone;
  platform::GameObject* shown = HudPart("bonus_beats");
  EXPECT_FALSE(shown->activeSelf());
  zone.GrantBonusReach(40, 2);
  engine.StepFrames(1);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_EQ(zone.bonusLabels[0]->text, "2");
  zone.CountDownBonus();
  zone.CountDownBonus();
  engine.StepFrames(1);
  EXPECT_FALSE(shown->activeSelf()) << "a count of " << zone.bonusLabels[0]->text;
}

TEST_F(MainActionRun, TheBeatIndicatorFillsItsRingOnTheBeatAndShrinksBetween) {
  ASSERT_TRUE(PassSyncPhase());
  const auto& ring = *HudPart("ring")->GetComponent<platform::Image>();
  const auto& disc = *HudPart("disc")->GetComponent<platform::Image>();
  float smallest = 1e9f, largest = 0;
  const float beat = parts().controller->GetBeatDuration();
  for (int frame = 0; frame < static_cast<int>(2 * beat * 60); ++frame) {
    engine.Step();
    const platform::Rect r = disc.ScreenRect(), around = ring.ScreenRect();
    smallest = std::min(smallest, r.w);
    largest = std::max(largest, r.w);
    EXPECT_NEAR(r.x + r.w / 2, around.x + around.w / 2, 0.01f);
    EXPECT_NEAR(r.y + r.h / 2, around.y + around.h / 2, 0.01f);
  }
  EXPECT_GT(largest, 0.9f * ring.rect.w);
  EXPECT_LT(smallest, 0.6f * ring.rect.w);
}

}  // namespace
}  // namespace bb

// ---- the fight through the real lanes ------------------------------------------

namespace bb {
namespace {

class FightOnTheLanes : public MainActionRun {
 protected:
  void SetUp() override {
    MainActionRun::SetUp();
    ASSERT_TRUE(PassSyncPhase());
    spawner().ClearAll();
  }
  EnemySpawner& spawner() const { return *parts().spawner; }
  PlayerCharacter& fighter() const { return *parts().fighter; }

  // An enemy of a kind at a distance from the fighter, behind those already in its lane; the level
  // spawns nothing more meanwhile.
  template <class T = Enemy>
  T& Place(const std::string& kind, bool left, float distance, BonusType bonus = BonusType::None, int amount = 0) {
    SpawnInfo info;
    info.prefabPath = "Enemies/" + kind;
    info.isLeft = left;
    info.bonusType = bonus;
    info.bonusAmount = amount;
    info.replayID = kind + std::to_string(++placed_);
    spawner().SpawnBatch({info});
    spawner().spawnPaused = true;
    Lane& lane = left ? spawner().leftLane : spawner().rightLane;
    auto* enemy = dynamic_cast<T*>(lane.tail());
    EXPECT_NE(enemy, nullptr) << kind;
    enemy->PlaceAt(fighter().x + distance);
    return *enemy;
  }
  // A miniboss whose phases after the opening one are the given ones.
  MinibossEnemy& Boss(bool left, float distance, std::vector<MinibossStep> next) {
    MinibossEnemy& boss = Place<MinibossEnemy>("Miniboss", left, distance);
    boss.steps.resize(1);
    boss.steps.insert(boss.steps.end(), next.begin(), next.end());
    boss.health = static_cast<int>(boss.steps.size());
    return boss;
  }

  // Steps to a frame in the last sixth of a beat, after the period of any
  // action already made: a press there is the first action of the coming beat.
  void StepToBeatEnd() {
    const GameController& g = *parts().controller;
    while (g.actionsThisBeat > 0) engine.Step();
    while (g.beatTimer < 0.83f * g.beatDuration) engine.Step();
  }
  // On to the next beat's own press: a press belongs to its nearest beat, so
  // the action after one just before a tick waits for the beat after.
  void StepToNextBeat() { StepToBeatEnd(); }
  void Tap(bool left) {
    const int misses = parts().controller->misses;
    engine.input().Tap(left ? level->leftKey : level->rightKey);
    engine.Step();
    EXPECT_EQ(parts().controller->misses, misses) << "the action was on the beat";
  }
  bool InLane(const Enemy& enemy, bool left) const {
    return (left ? spawner().leftLane : spawner().rightLane).Contains(enemy);
  }

  int placed_ = 0;
};

TEST_F(FightOnTheLanes, ABlowOnAMinibossInMidJumpMovesNoOtherEnemyAcross) {
  // The jump lasts a tenth of a second: two blows that close are two actions of one beat, which
  // double tempo allows.
  parts().controller->doubleTempo = true;
  StepToBeatEnd();
  MinibossEnemy& boss = Boss(true, -80, {MinibossStep::Jump, MinibossStep::Jump, MinibossStep::None});
  Enemy& behind = Place("Kappa", true, -400);
  Tap(true);
  ASSERT_TRUE(boss.jumpingOver);
  ASSERT_TRUE(InLane(boss, false));
  // Still in the air, the miniboss heads the right lane and stands in reach: a blow on that side
  // meets it.
  engine.Step();
  ASSERT_TRUE(boss.jumpingOver);
  const int health = boss.health;
  Tap(false);
  EXPECT_EQ(boss.health, health) << "a blow in mid-jump changes nothing";
  engine.StepFrames(12);
  EXPECT_TRUE(InLane(behind, true)) << "the Kappa behind it stays in its own lane";
  EXPECT_TRUE(behind.isLeft);
  EXPECT_TRUE(InLane(boss, false));
  EXPECT_EQ(spawner().rightLane.head(), &boss);
  EXPECT_FALSE(boss.isLeft);
  EXPECT_GT(boss.DistanceToPlayer(), 0);
}

TEST_F(FightOnTheLanes, TwoBlowsOnAJumperInOneFrameMoveNoOtherEnemyAcross) {
  // In double tempo both strikes of a frame are on the beat: the jumper, struck on the left, already
  // heads the right lane when the right strike meets it, before its leap has begun.
  parts().controller->doubleTempo = true;
  StepToBeatEnd();
  auto& jumper = Place<JumperEnemy>("Jumper", true, -70);
  jumper.health = 3;
  jumper.jumpPattern = {true, true};
  Enemy& behind = Place("Kappa", true, -450);
  Enemy& right = Place("Kappa", false, 500);
  engine.input().Tap(level->leftKey);
  engine.input().Tap(level->rightKey);
  engine.Step();
  EXPECT_EQ(jumper.health, 2) << "the second blow met it about to leap and changed nothing";
  engine.StepFrames(12);
  EXPECT_TRUE(InLane(behind, true)) << "the Kappa behind it stays in its own lane";
  EXPECT_TRUE(InLane(right, false));
  EXPECT_TRUE(InLane(jumper, false));
  EXPECT_FALSE(jumper.isLeft);
  EXPECT_GT(jumper.DistanceToPlayer(), 0) << "it landed on the right";
  EXPECT_EQ(spawner().leftLane.head(), &behind);
  EXPECT_EQ(spawner().rightLane.head(), &jumper);
}

TEST_F(FightOnTheLanes, AMinibossStartedJumpingByADiscFarOutLandsOnTheOtherSideAndWalksIn) {
  fighter().EquipWeapon(WeaponType::WeaponDisc, 3);
  StepToBeatEnd();
  MinibossEnemy& boss = Boss(true, -420, {MinibossStep::Jump, MinibossStep::None, MinibossStep::None});
  const int health = fighter().health;
  Tap(true);
  for (int frame = 0; frame < 60 && !boss.jumpingOver; ++frame) engine.Step();
  ASSERT_TRUE(boss.jumpingOver) << "the disc reached it and started its jump";
  engine.StepFrames(10);
  ASSERT_FALSE(boss.isLeft);
  EXPECT_GT(boss.DistanceToPlayer(), parts().zone->reachRight) << "landed beyond the fighter, out of reach";
  // It walks in from there: no blow lands on the fighter until it is close.
  for (int frame = 0; frame < 60 && boss.DistanceToPlayer() > boss.attackDistance + 5; ++frame) {
    engine.Step();
    ASSERT_EQ(fighter().health, health) << "struck from " << boss.DistanceToPlayer();
  }
}

TEST_F(FightOnTheLanes, ARestartLeavesNoDiscFlyingAndTheFighterOnTheFloor) {
  const float floor = fighter().gameObject().transform().localPosition.y;
  StepToBeatEnd();
  Enemy& kappa = Place("Kappa", true, -100);
  Tap(true);
  ASSERT_TRUE(kappa.dying);
  fighter().EquipWeapon(WeaponType::WeaponDisc, 3);
  StepToNextBeat();
  Tap(false);
  ASSERT_EQ(parts().lanes->discs.size(), 1u);
  ASSERT_NE(fighter().x, 1.0f) << "the strike's dash moved the fighter";
  spawner().RestartLevel();
  engine.StepFrames(2);
  EXPECT_TRUE(parts().lanes->discs.empty());
  EXPECT_EQ(engine.Find("ThrownDisc"), nullptr);
  EXPECT_EQ(fighter().gameObject().transform().localPosition.y, floor);
  EXPECT_EQ(fighter().x, 1.0f);
}

TEST_F(FightOnTheLanes, EnemiesSentOffByARetreatStrikeNoMore) {
  // Both stand within striking distance as the retreat begins.
  Enemy& close = Place("Kappa", true, -20);
  Place("Grolm", false, 20);
  const int health = fighter().health;
  spawner().RetreatAll();
  engine.StepFrames(40);
  EXPECT_EQ(fighter().health, health);
  EXPECT_FALSE(close.gameObject().activeSelf());
}

TEST_F(FightOnTheLanes, AWeaponWonByAKillKeepsEveryUseAndTheKillCountsForTheHandsThatMadeIt) {
  StepToBeatEnd();
  Enemy& carrier = Place("Kappa", true, -90);
  carrier.bonusType = BonusType::WeaponSword;
  carrier.bonusAmount = 4;
  Tap(true);
  ASSERT_TRUE(carrier.dying);
  EXPECT_EQ(fighter().weapon, WeaponType::WeaponSword);
  EXPECT_EQ(fighter().weaponUses, 4);
  EXPECT_EQ(fighter().swordKills, 0);
  Enemy& next = Place("Kappa", true, -90);
  StepToNextBeat();
  Tap(true);
  ASSERT_TRUE(next.dying);
  EXPECT_EQ(fighter().weaponUses, 3);
  EXPECT_EQ(fighter().swordKills, 1);
}

}  // namespace
}  // namespace bb

namespace bb {
namespace {

TEST_F(FightOnTheLanes, TheZoneDrawnStaysAroundTheFighterAndShowsTheReachOfEachSide) {
  auto sprite = [&](const char* name) { return engine.Find(name)->GetComponent<platform::Sprite>(); };
  auto worldX = [&](const char* name) {
    return engine.Find(name)->transform().localPosition.x + engine.Find("ZoneDisplay")->transform().localPosition.x;
  };
  // A few kills on the left, each with its dash, take the fighter far from where it started.
  for (int i = 0; i < 4; ++i) {
    StepToBeatEnd();
    Enemy& kappa = Place("Kappa", true, -140);
    Tap(true);
    ASSERT_TRUE(kappa.dying);
    StepToNextBeat();
  }
  engine.StepFrames(10);
  const float x = fighter().gameObject().transform().localPosition.x;
  ASSERT_LT(x, -300) << "the dashes moved the fighter";
  const StrikeZone& zone = *parts().zone;
  EXPECT_NEAR(worldX("zone_left"), x - zone.reachLeft / 2, 1e-3);
  EXPECT_NEAR(worldX("zone_right"), x + zone.reachRight / 2, 1e-3);
  EXPECT_NEAR(sprite("zone_left")->size.x, zone.reachLeft, 1e-3);
  EXPECT_NEAR(worldX("zone_border_left"), x - zone.reachLeft, 1e-3);
  EXPECT_NEAR(worldX("zone_border_right"), x + zone.reachRight, 1e-3);

  // A reach bonus shows as its own band beyond the reach the fighter has of itself.
  parts().zone->GrantBonusReach(60, 5);
  engine.Step();
  EXPECT_TRUE(sprite("zone_bonus_right")->enabled());
  EXPECT_NEAR(sprite("zone_bonus_right")->size.x, 60, 1e-3);
  EXPECT_NEAR(worldX("zone_border_right"), x + zone.baseReachRight + zone.extraReachRight + 60, 1e-3);
}

}  // namespace
}  // namespace bb

namespace bb {
namespace {

TEST_F(FightOnTheLanes, AHitShowsAtOnceTheZoneCollapsesAndTheBonusWidthGoesWhileItsBeatsCountOn) {
  StrikeZone& zone = *parts().zone;
  StepToBeatEnd();
  engine.input().Tap(level->downKey);
  engine.Step();
  ASSERT_GT(zone.extraReachLeft, 0) << "the boost widened the zone";
  zone.GrantBonusReach(60, 5);
  const int health = fighter().health;
  Place("Kappa", true, -20);
  engine.Step();
  ASSERT_EQ(fighter().health, health - 1);
  EXPECT_TRUE(fighter().invulnerable);
  EXPECT_TRUE(zone.collapsing) << "the zone collapses with the hit, not after the invulnerable beats";
  EXPECT_EQ(zone.bonusReachLeft, 0);
  EXPECT_EQ(zone.bonusBeats, 5);
  engine.StepFrames(20);
  EXPECT_EQ(zone.extraReachLeft, 0);
  EXPECT_EQ(zone.reachLeft, zone.baseReachLeft);
}

// A pickup the level sends is struck as any head is. It gives the bonus its spawn names, is no
// kill, never hurts the fighter when it walks in untaken, and its object goes back to its pool
// (never destroyed) for the next one.
TEST_F(FightOnTheLanes, ABonusPickupGivesItsSpawnsBonusAndItsObjectGoesBackToItsPool) {
  const std::size_t poolSize = spawner().PoolSize("BonusPickup");
  ASSERT_GT(poolSize, 0u);
  StepToBeatEnd();
  auto& taken = Place<BonusPickup>("BonusPickup", true, -90, BonusType::ReachZone, 60);
  EXPECT_EQ(taken.Gives(), BonusType::ReachZone);
  EXPECT_EQ(taken.bonusIcon->picture, taken.bonusSprites[0]) << "its icon shows what it gives";
  const int kills = parts().controller->kills;
  Tap(true);
  EXPECT_TRUE(taken.dying);
  EXPECT_EQ(parts().zone->bonusReachLeft, 60);
  EXPECT_EQ(RunCounts::Current().pickupsTaken["ReachZone"], 1);
  EXPECT_EQ(RunCounts::Current().killsByKind.count("BonusPickup"), 0u);
  EXPECT_EQ(parts().controller->kills, kills) << "a pickup is no kill";
  engine.StepFrames(6);
  EXPECT_FALSE(taken.gameObject().activeSelf());
  EXPECT_FALSE(InLane(taken, true));
  EXPECT_EQ(spawner().PoolSize("BonusPickup"), poolSize);

  const int health = fighter().health;
  auto& missed = Place<BonusPickup>("BonusPickup", false, 60, BonusType::Health, 2);
  EXPECT_TRUE(missed.gameObject().activeSelf());
  engine.StepFrames(60);
  EXPECT_EQ(fighter().health, health) << "an untaken pickup walks in harmlessly";
  EXPECT_FALSE(InLane(missed, false));
  EXPECT_FALSE(missed.gameObject().activeSelf());
  EXPECT_EQ(spawner().PoolSize("BonusPickup"), poolSize);
  EXPECT_EQ(RunCounts::Current().pickupsTaken.count("Health"), 0u);
}

// The sound of a weapon won has a source of its own: the blows of the next beats, which take
// the two attack sources in turn, do not cut it off.
TEST_F(FightOnTheLanes, TheEquipSoundOfAWeaponWonRingsOnThroughTheNextBlows) {
  StepToBeatEnd();
  Place("Kappa", true, -90, BonusType::WeaponScythe, 3);
  Tap(true);
  ASSERT_EQ(fighter().weapon, WeaponType::WeaponScythe);
  const auto clip = fighter().sounds.EquipClip(WeaponType::WeaponScythe);
  ASSERT_TRUE(clip);
  platform::AudioSource* equip = fighter().equipSource;
  ASSERT_NE(equip, nullptr);
  EXPECT_EQ(equip->clip(), clip);
  for (const bool left : {false, true}) {
    Place("Kappa", left, left ? -90 : 90);
    StepToNextBeat();
    Tap(left);
  }
  EXPECT_EQ(fighter().weaponUses, 1) << "both blows were made with the scythe";
  for (const platform::AudioSource* source : fighter().attackSources) EXPECT_NE(source->clip(), clip);
  EXPECT_EQ(equip->clip(), clip);
  EXPECT_TRUE(equip->isPlaying()) << "the clip plays on, " << equip->time() << " s into it";
}

// Armour refuses a charged strike and a boost keeps the charge: the player must strike anyway.
// The armoured heads are placed a few beats apart, so every one can be struck on its beat.
TEST_F(FightOnTheLanes, TheBuiltInPlayerSpendsAHeldChargeRatherThanLetArmourWalkIn) {
  Place("Kappa_strong", true, -300);
  Place("Kappa_strong", false, 450);
  Place("Kappa_strong", true, -600);
  engine.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>()->Seed(3);
  fighter().charge = 2;
  const int health = fighter().health;
  for (int frame = 0; frame < 60 * 15 && parts().controller->kills < 3; ++frame) engine.Step();
  EXPECT_GE(parts().controller->kills, 3);
  EXPECT_EQ(fighter().health, health);
}

}  // namespace
}  // namespace bb
