/*
 * Runs the level manager, the menu audio and the menu buttons in a headless engine and checks what
 * they carry from one scene to the next. The fixture registers small scenes and loads the menu,
 * whose build creates the manager and the audio object that later scenes share through their
 * `Instance` pointers. A test then starts a level with LoadLevel, and the play scene's preparation
 * stops on a worker thread after each stage until the test raises `gate`. FinishLoading opens the
 * gate and steps the engine until the play scene is active. The serialization tests at the end
 * need no engine and work on documents alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "level/level_folders.h"
#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/presentation.h"
#include "platform/ui/button.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "play/menu_button.h"
#include "play/scene_button.h"
#include "level/scene_names.h"
#include "play/tutorial_button.h"

namespace bb {
namespace {

using platform::AudioClip;
using platform::AudioSource;
using platform::Engine;
using platform::GameObject;
using platform::LogCapture;
using test::LevelFolders;

// The length is given in samples: 3 seconds at 44100 per second make 132300, in one channel.
std::shared_ptr<AudioClip> SilentClip(const char* name, float seconds) {
  return AudioClip::Create(name, static_cast<int>(seconds * 44100), 1, 44100);
}

// Stand-ins for the game's scenes: the main menu holds the persistent objects
// (every visit builds fresh copies, as a real scene would), every scene holds
// a button object, and the play scene's preparation waits for the test.
class SceneFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preparation must run on a thread of its own. Run inline, it would wait for `gate` on the
    // very thread that has to raise it and never return.
    engine.workers().SetInline(false);
    engine.RegisterScene(scenes::kLevelSelection, [this](Engine& e) {
      ++menuBuilds;
      // Recorded during the build, because a value read after the load could not show whether time
      // was already running when the menu was made.
      timeScaleAtMenuBuild = e.timeScale;
      GameObject* manager = e.CreateObject("LevelManager");
      manager->AddComponent<LevelManager>();
      GameObject* audio = e.CreateObject("MenuAudio");
      auto* music = e.CreateObject("music", audio)->AddComponent<AudioSource>();
      auto* click = e.CreateObject("click", audio)->AddComponent<AudioSource>();
      music->SetClip(musicClip);
      music->SetLoop(true);
      click->SetClip(clickClip);
      auto* menuAudio = audio->AddComponent<MenuAudio>();
      menuAudio->music = music;
      menuAudio->click = click;
      e.CreateObject("screen");
    });
    for (const char* name : {scenes::kMetaGame, scenes::kMetaGameCustom, scenes::kTournamentScene,
                             scenes::kTutorialSceneNew}) {
      // Each of these scenes holds exactly one object, which keeps the object count after a scene
      // change predictable.
      engine.RegisterScene(name, [](Engine& e) { e.CreateObject("screen"); });
    }
    platform::SceneDefinition play;
    play.preload = [this](const std::function<void(float)>& progress) {
      for (float p : {0.25f, 0.5f, 1.5f}) {
        // Progress is passed on before `reported` goes up, so a test that sees the new count knows
        // the engine has the value already. The last stage, 1.5, is out of range on purpose.
        progress(p);
        reported.fetch_add(1);
        while (gate.load() == 0) std::this_thread::yield();
        // Each stage uses up one unit of `gate`: adding 1 lets a single stage pass, while storing
        // 1000 lets all three through without a stop.
        gate.fetch_sub(1);
      }
    };
    play.build = [](Engine& e) { e.CreateObject("arena"); };
    engine.RegisterScene(scenes::kMainActionScene, play);
    engine.LoadScene(scenes::kLevelSelection);
    engine.Step();
  }

  // A test that ends early may leave the preparation waiting on its worker thread. Opening the
  // gate lets that thread finish before the engine is destroyed.
  void TearDown() override { gate.store(1000); }

  LevelManager& manager() { return *LevelManager::Instance; }
  // A screen-space button at the top left, as the menus have them.
  platform::Button* PutButton(const char* name) {
    GameObject* object = engine.CreateObject(name);
    auto* button = object->AddComponent<platform::Button>();
    // Click() aims at (100, 40), the middle of this rectangle, so the two have to change together.
    button->rect = {0, 0, 200, 80};
    return button;
  }
  // A press and release over the button: the click happens during a frame.
  void Click() {
    // Press and release go into separate frames. A scene change asked for by the click is done
    // when the second Step returns, so tests check the active scene right after this call.
    engine.input().QueueMouseButton(0, true, {100, 40});
    engine.Step();
    engine.input().QueueMouseButton(0, false, {100, 40});
    engine.Step();
  }
  // Steps until the background load has put the play scene in place.
  void FinishLoading() {
    gate.store(1000);
    // The number of steps is bounded so that a load that never ends fails the check below instead
    // of hanging the run. The short sleep gives the worker thread time to get on.
    for (int i = 0; i < 1000 && engine.activeScene() != scenes::kMainActionScene; ++i) {
      engine.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_EQ(engine.activeScene(), scenes::kMainActionScene);
  }

  std::shared_ptr<AudioClip> musicClip = SilentClip("menu music", 10);
  std::shared_ptr<AudioClip> clickClip = SilentClip("click", 1);
  Engine engine{std::make_unique<platform::HeadlessBackend>()};
  // Takes a reference to the engine, so it has to be declared after it.
  platform::Presentation presentation{engine};
  // Number of stages the preparation may still pass; zero holds it where it is.
  std::atomic<int> gate{0};
  std::atomic<int> reported{0};  // stages the preparation has reported so far
  int menuBuilds = 0;
  float timeScaleAtMenuBuild = -1;
};

TEST_F(SceneFlow, PersistentObjectsKeepTheirFieldsAndLaterCopiesDestroyThemselves) {
  LevelManager* first = LevelManager::Instance;
  MenuAudio* audio = MenuAudio::Instance;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(first->useDefaultTrack);
  // These values are set on the first manager only. If a copy built by a later menu visit took its
  // place, the checks after the loop would find the copy's own values.
  first->difficulty = Difficulty::Terror;
  first->levelName = "Level 3";
  first->leaderboardName = "level3_board";
  first->levelListScroll = 0.75f;
  first->tournamentMode = true;
  first->leftKey = "A";
  first->currentTrack.bpm = 128;

  for (const char* scene : {scenes::kMetaGame, scenes::kLevelSelection, scenes::kTutorialSceneNew,
                            scenes::kLevelSelection}) {
    engine.LoadScene(scene);
    engine.Step();
    ASSERT_EQ(engine.activeScene(), scene);
  }
  // One build in SetUp and two in the loop, where the menu is the second and the fourth scene.
  EXPECT_EQ(menuBuilds, 3);
  EXPECT_EQ(LevelManager::Instance, first);
  EXPECT_EQ(MenuAudio::Instance, audio);
  EXPECT_EQ(first->difficulty, Difficulty::Terror);
  EXPECT_EQ(first->levelName, "Level 3");
  EXPECT_EQ(first->leaderboardName, "level3_board");
  EXPECT_FLOAT_EQ(first->levelListScroll, 0.75f);
  EXPECT_TRUE(first->tournamentMode);
  EXPECT_EQ(first->leftKey, "A");
  EXPECT_FLOAT_EQ(first->currentTrack.bpm, 128);
  // One manager, one audio object with its two players, and the scene's screen.
  EXPECT_EQ(engine.ObjectCount(), 5u);
}

TEST_F(SceneFlow, LevelFromFilesLoadsBothSetsThenThePlayScene) {
  LevelFolders folders;
  folders.AddLevelFile("level1_enemies.xml", LevelFolders::Fixture("enemy_set.xml"));
  folders.AddLevelFile("level1_chunks.xml", LevelFolders::Fixture("chunk_set.xml"));
  manager().SetSong(SilentClip("Level 1", 5), 120);
  ASSERT_TRUE(manager().LoadLevel("level1_enemies.xml", "level1_chunks.xml", nullptr));
  EXPECT_EQ(manager().enemySetPath, "level1_enemies.xml");
  EXPECT_EQ(manager().chunkSetPath, "level1_chunks.xml");
  ASSERT_TRUE(manager().enemySet.has_value());
  // The counts, 2 intensity levels here and 9 difficulties below, are those of the fixture files
  // and change with them.
  EXPECT_EQ(manager().enemySet->intesityLevelList.size(), 2u);
  ASSERT_TRUE(manager().chunkSet.has_value());
  EXPECT_EQ(manager().chunkSet->difficultySequence.size(), 9u);
  EXPECT_FALSE(manager().fromLevelList);
  // The first load cannot have finished by now: `gate` is still zero, so its preparation is held
  // at the first stage or has not reached it yet.
  EXPECT_FALSE(manager().LoadLevel("level1_enemies.xml", "level1_chunks.xml", nullptr));  // one load at a time
  FinishLoading();
  EXPECT_NE(engine.Find("arena"), nullptr);
  // The sets must still be there once the play scene is built, not just while the load is running.
  EXPECT_EQ(manager().chunkSet->difficultySequence.size(), 9u);
  EXPECT_FALSE(manager().isLoadingLevel());
}

TEST_F(SceneFlow, LevelFromTheListKeepsItsLeaderboardAndDescription) {
  LevelFolders folders;
  folders.AddLevelFile("level2_enemies.xml", LevelFolders::Fixture("enemy_set.xml"));
  folders.AddLevelFile("level2_chunks.xml", LevelFolders::Fixture("chunk_set.xml"));
  ASSERT_TRUE(manager().LoadLevel("level2_board", "Two lanes, one beat", "level2_enemies.xml", "level2_chunks.xml",
                                  nullptr));
  // This overload marks the level as coming from the list; the one that takes just the two file
  // names leaves the flag false.
  EXPECT_TRUE(manager().fromLevelList);
  EXPECT_EQ(manager().leaderboardName, "level2_board");
  EXPECT_EQ(manager().description, "Two lanes, one beat");
  EXPECT_EQ(manager().enemySetPath, "level2_enemies.xml");
  EXPECT_TRUE(manager().chunkSet.has_value());
  FinishLoading();
}

TEST_F(SceneFlow, CustomSongLeavesTheChunkSetEmpty) {
  LevelFolders folders;
  folders.AddLevelFile("custom_enemies.xml", LevelFolders::Fixture("enemy_set.xml"));
  // The chunk file exists and is readable, so an empty chunk set at the end comes from custom mode
  // and not from a failed read.
  folders.AddLevelFile("level1_chunks.xml", LevelFolders::Fixture("chunk_set.xml"));
  manager().chunkSet = LevelChunkSet::Sample();  // left over from an earlier run
  LogCapture log;
  manager().SetMp3Path("/music/My Song.mp3");
  EXPECT_TRUE(manager().customMode);
  EXPECT_EQ(manager().mp3Path, "/music/My Song.mp3");
  EXPECT_TRUE(log.Contains("Setting path: /music/My Song.mp3"));
  ASSERT_TRUE(manager().LoadLevel("custom_enemies.xml", "level1_chunks.xml", nullptr));
  EXPECT_TRUE(manager().enemySet.has_value());
  EXPECT_FALSE(manager().chunkSet.has_value());
  FinishLoading();
  // Setting an ordinary song is what ends custom mode.
  manager().SetSong(SilentClip("Level 1", 5), 100);
  EXPECT_FALSE(manager().customMode);
}

TEST_F(SceneFlow, TournamentLevelTakesTheGivenSets) {
  LevelEnemySet enemies = LevelEnemySet::Sample();
  enemies.intesityLevelList.resize(2);
  // The inner braces fill `difficultySequence`. Both sets are handed over directly, so this test
  // needs no level folders.
  const LevelChunkSet chunks{{0, 1, 1}};
  ASSERT_TRUE(manager().LoadLevel(enemies, chunks, nullptr));
  EXPECT_EQ(manager().enemySet, enemies);
  EXPECT_EQ(manager().chunkSet, chunks);
  FinishLoading();
}

TEST_F(SceneFlow, LevelWithoutItsDocumentsIsNotStarted) {
  LevelFolders folders;
  folders.AddLevelFile("level1_enemies.xml", LevelFolders::Fixture("enemy_set.xml"));
  LogCapture log;
  EXPECT_FALSE(manager().LoadLevel("level7_enemies.xml", "level1_chunks.xml", nullptr));
  // The log gives the name with its folder and without the `.xml` ending.
  EXPECT_TRUE(log.Contains("Not Load:Rating/level7_enemies"));
  EXPECT_FALSE(manager().enemySet.has_value());
  // The enemy set is found this time, so the missing chunk set alone has to stop the level.
  EXPECT_FALSE(manager().LoadLevel("level1_enemies.xml", "level7_chunks.xml", nullptr));  // no chunk set
  EXPECT_FALSE(manager().LoadLevel(std::nullopt, LevelChunkSet::Sample(), nullptr));
  // With the gate open and a few frames run, a load that had been started in spite of the false
  // results would have the chance to leave the menu.
  gate.store(1000);
  engine.StepFrames(5);
  EXPECT_EQ(engine.activeScene(), scenes::kLevelSelection);
  EXPECT_FALSE(manager().isLoadingLevel());
}

TEST_F(SceneFlow, LevelThatWouldSpawnNoEnemyIsNotStarted) {
  struct Case {
    std::function<void(LevelEnemySet&, LevelChunkSet&)> change;
    std::string why;
  };
  // The enemies are taken away at two depths: first the chunk lists are emptied, then the chunks
  // stay but their spawn entries hold no enemies. In the last case the enemies are all there, but
  // the sequence asks only for difficulties 77 and 78, which lie within the allowed 0 to 99 and
  // match nothing in the sample.
  const std::vector<Case> cases = {
      {[](LevelEnemySet& e, LevelChunkSet&) { for (auto& l : e.intesityLevelList) l.enemyChunkList.clear(); },
       "its enemy set holds no enemy"},
      {[](LevelEnemySet& e, LevelChunkSet&) {
         for (auto& l : e.intesityLevelList)
           for (auto& c : l.enemyChunkList)
             for (auto& b : c.spawnList) b.enemies.clear();
       },
       "its enemy set holds no enemy"},
      {[](LevelEnemySet&, LevelChunkSet& c) { c.difficultySequence = {77, 78}; },
       "no difficulty its chunk set asks for has enemies"},
  };
  for (const Case& c : cases) {
    // Fresh samples and a fresh log for each case, so neither an earlier change nor an earlier
    // message can carry over.
    LevelEnemySet enemies = LevelEnemySet::Sample();
    LevelChunkSet chunks = LevelChunkSet::Sample();
    c.change(enemies, chunks);
    LogCapture log;
    EXPECT_FALSE(manager().LoadLevel(enemies, chunks, nullptr)) << c.why;
    EXPECT_TRUE(log.Contains("Level not started: " + c.why)) << c.why;
  }
  EXPECT_FALSE(manager().isLoadingLevel());
}

TEST_F(SceneFlow, LoadingBarShowsTheBackgroundProgress) {
  GameObject* overlay = engine.CreateObject("loading overlay");
  auto* bar = overlay->AddComponent<platform::Image>();
  bar->fillMethod = platform::FillMethod::Horizontal;
  bar->fillAmount = 0.9f;  // whatever an earlier load left
  ASSERT_TRUE(manager().LoadLevel(LevelEnemySet::Sample(), LevelChunkSet::Sample(), bar));
  // Starting a load sets the bar back to empty before any progress arrives.
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
  std::vector<float> shown;
  for (int released = 0; released < 3; ++released) {
    // Each stage of the preparation is shown once it is reported (the worker
    // may be slow to get there on a busy machine, so wait for the report).
    for (int spin = 0; spin < 5000 && reported.load() <= released; ++spin)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Waits up to about 5 seconds. In round 0 one report is needed, in round 1 two, in round 2
    // three.
    ASSERT_GT(reported.load(), released);
    // The worker is held at the gate during these frames, so the bar cannot run ahead to the next
    // stage before it is read.
    for (int i = 0; i < 3; ++i) engine.Step();
    shown.push_back(bar->fillAmount);
    // Lets one stage pass and then waits until the worker has taken the unit, so that two releases
    // never add up.
    gate.fetch_add(1);
    while (gate.load() != 0) std::this_thread::yield();
  }
  // Stages 0.25 and 0.5 of the preparation; the engine counts preparation as 90 %.
  EXPECT_FLOAT_EQ(shown[0], 0.25f * 0.9f);
  // 0.5 of the preparation shows as 0.45. The report of 1.5 counts as 1 and shows as 0.9, not
  // 1.35.
  EXPECT_FLOAT_EQ(shown[1], 0.5f * 0.9f);
  EXPECT_FLOAT_EQ(shown[2], 0.9f);  // an out-of-range report shows as a full preparation
  FinishLoading();  // the bar goes with the menu; nothing touches it afterwards
  engine.StepFrames(3);
  EXPECT_EQ(engine.Find("loading overlay"), nullptr);
}

TEST_F(SceneFlow, RunEndsOnTheMenuOfItsMode) {
  struct Case {
    bool tournament, custom;
    const char* scene;
  };
  // All four combinations are listed because tournament mode goes before custom mode: with both
  // set, the run ends on the tournament scene.
  for (const Case& c : {Case{false, false, scenes::kMetaGame}, Case{false, true, scenes::kMetaGameCustom},
                        Case{true, false, scenes::kTournamentScene}, Case{true, true, scenes::kTournamentScene}}) {
    manager().tournamentMode = c.tournament;
    manager().customMode = c.custom;
    EXPECT_STREQ(manager().MenuSceneAfterRun(), c.scene);
  }
}

TEST_F(SceneFlow, MenuButtonRestartsTimeBeforeTheMenuLoads) {
  engine.LoadScene(scenes::kMetaGame);
  engine.Step();
  PutButton("menu button")->gameObject().AddComponent<MenuButton>();
  // The click has to work while time stands still, since input is handled in each frame whatever
  // the time scale is.
  engine.timeScale = 0;  // a paused run
  Click();
  EXPECT_EQ(engine.activeScene(), scenes::kLevelSelection);
  EXPECT_EQ(engine.timeScale, 1.0f);

  // Outside a frame the menu is built at once: time must already run then.
  engine.LoadScene(scenes::kMetaGame);
  GameObject* kept = engine.CreateObject("kept menu button");
  // LoadMenu replaces the scene at once here. Without this line the button's own object would go
  // with the old scene while its method is still running.
  engine.DontDestroyOnLoad(kept);
  auto* button = kept->AddComponent<MenuButton>();
  engine.timeScale = 0;
  // Clears the value left by an earlier build, so the check below can pass only if the menu is
  // built again.
  timeScaleAtMenuBuild = -1;
  button->LoadMenu();
  EXPECT_EQ(engine.activeScene(), scenes::kLevelSelection);
  EXPECT_EQ(timeScaleAtMenuBuild, 1.0f);
}

TEST_F(SceneFlow, SceneButtonsClickAndMarkTheCustomEntry) {
  for (bool custom : {true, false}) {
    SCOPED_TRACE(custom);
    // The click of the round before has left the menu, so each round has to load it again.
    engine.LoadScene(scenes::kLevelSelection);
    engine.Step();
    auto* sceneButton = PutButton("scene button")->gameObject().AddComponent<SceneButton>();
    const std::string target = custom ? scenes::kMetaGameCustom : scenes::kMetaGame;
    sceneButton->sceneName = target;
    sceneButton->custom = custom;
    // Starts from the opposite value, so the click has to change it in both rounds.
    manager().customMenuEntered = !custom;
    // The pointer stays good after the scene change because the audio object is persistent; that
    // is also why the sound can still be playing in the next scene.
    AudioSource* click = MenuAudio::Instance->click;
    LogCapture log;
    Click();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(manager().customMenuEntered, custom);
    EXPECT_TRUE(log.Contains("Loading scene: " + target));
    EXPECT_EQ(engine.activeScene(), target);
  }
}

TEST_F(SceneFlow, TutorialButtonHandsOverItsSongAndPicture) {
  auto* tutorial = PutButton("tutorial button")->gameObject().AddComponent<TutorialButton>();
  tutorial->clip = SilentClip("tutorial", 3);
  tutorial->bpm = 125;
  tutorial->picture = std::make_shared<platform::PngImage>(platform::PngImage::Blank(4, 2));
  // Copies are taken before the click because the button belongs to the menu and goes with it;
  // `tutorial` must not be used after Click().
  const auto clip = tutorial->clip;
  const auto picture = tutorial->picture;
  Click();
  EXPECT_EQ(engine.activeScene(), scenes::kTutorialSceneNew);
  EXPECT_EQ(manager().currentTrack.clip, clip);
  EXPECT_FLOAT_EQ(manager().currentTrack.bpm, 125);
  EXPECT_EQ(manager().currentTrack.waveform, picture);
}

TEST_F(SceneFlow, MenuMusicPausesAndResumesAndTheClickStartsOver) {
  MenuAudio& audio = *MenuAudio::Instance;
  EXPECT_TRUE(audio.music->isPlaying());
  audio.PauseMusic();
  engine.StepFrames(10);
  // The position is read while the music is paused, so it can be compared exactly after resuming.
  const int pausedAt = audio.music->timeSamples();
  EXPECT_FALSE(audio.music->isPlaying());
  audio.ResumeMusic();
  EXPECT_TRUE(audio.music->isPlaying());
  EXPECT_EQ(audio.music->timeSamples(), pausedAt);  // unpaused, not restarted
  engine.StepFrames(10);
  audio.ResumeMusic();  // already playing: it goes on
  // Had the second ResumeMusic started the clip over, the position would be back at zero and below
  // `pausedAt`.
  EXPECT_GT(audio.music->timeSamples(), pausedAt);

  audio.PlayClick();
  engine.StepFrames(6);
  // The click must have moved on from the start first, or the zero after the second PlayClick
  // would prove nothing.
  ASSERT_GT(audio.click->timeSamples(), 0);
  audio.PlayClick();
  EXPECT_EQ(audio.click->timeSamples(), 0);
  EXPECT_TRUE(audio.click->isPlaying());
}

TEST(SerializationTest, ReadsTheDefaultSetAndWritesItBack) {
  LevelFolders folders;
  std::string error;
  // No default set has been added yet, so the call must fail, name the file it wanted and write no
  // output.
  EXPECT_FALSE(LevelManager::SerializationTest(&error));
  EXPECT_NE(error.find("default_enemy_set"), std::string::npos);
  EXPECT_FALSE(platform::Files::Exists(folders.data() / "default_enemy_set_new.xml"));

  const std::string original = LevelFolders::Fixture("enemy_set.xml");
  folders.AddLevelFile("default_enemy_set.xml", original);
  ASSERT_TRUE(LevelManager::SerializationTest(&error)) << error;
  // The comparison is exact, so the fixture has to be kept in the very layout the writer produces,
  // down to spaces and line ends.
  EXPECT_EQ(platform::Files::ReadText(folders.data() / "default_enemy_set_new.xml"), original);
}

TEST(SerializationTest, TheShippedDefaultSetIsTheSample) {
  // The resources folder of the tests is the game's data/ folder.
  const auto shipped = LevelEnemySet::Load("default_enemy_set.xml");
  ASSERT_TRUE(shipped.has_value());
  // The whole sets are compared, so a change to either the sample or the data file has to be made
  // in both.
  EXPECT_EQ(*shipped, LevelEnemySet::Sample());
}

}  // namespace
}  // namespace bb
