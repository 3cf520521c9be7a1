// The tournament screens through their scenes: the menu card's first open
// event and its malformed end time, the event screen's rows, rank refusals,
// the first event open to the player chosen at start, the song checked
// against the event's length, the countdown's ticks and the reward popup.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "progress/experience_store.h"
#include "meta/front_end.h"
#include "meta/tournament_screen.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "play/level_manager.h"
#include "play/menu_audio.h"
#include "play/scene_names.h"
#include "shell/menus.h"
#include "shell/region_lookup.h"

namespace bb {
namespace {

using platform::Engine;
using platform::Prefs;

// Opens the tournament scenes in a headless engine and reads the state of their labels, popups and
// groups after a few frames. Keep places the events before a scene is loaded, Open loads the event
// screen and hands back its current instance, and tests then call the screen's own methods. The
// player's level, the language and the data folder are fixed in SetUp, since rows, messages and
// the chosen event depend on them. Events are shared pointers, so a song path the screen stores in
// one is still there at the next visit.
const std::string kSong = std::string(BB_SOURCE_DIR) + "/tests/fixtures/audio/stereo_44k.mp3";

// A maxRank of 0 leaves the upper end open. The far end time keeps the event running, and the
// third badge is left unset on purpose for the tests that expect it to be empty.
std::shared_ptr<TournamentEvent> Event(const std::string& title, int minRank, int maxRank, float length = 60) {
  auto event = std::make_shared<TournamentEvent>();
  event->info.title = title;
  event->info.trackName = title + " song";
  event->info.bpm = 120;
  event->info.songLength = length;
  event->info.endTime = "01/01/2099 12:00";
  event->info.minRank = minRank;
  event->info.maxRank = maxRank;
  event->info.firstBadge = "gold";
  event->info.secondBadge = "silver";
  event->enemySet = LevelEnemySet::Sample();
  event->chunkSet = LevelChunkSet::Sample();
  return event;
}

class TournamentScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::Paths::ResourcesFolder();
    platform::Paths::SetResourcesFolder(std::filesystem::path(BB_SOURCE_DIR) / "data");
    platform::Log::SetStderr(false);
    platform::Localization::Configure();
    platform::Localization::SwitchLanguage("EN");
    ExampleVi::keepLog = true;
    // This memory and the pick are static and would pass from one test to the next, so they are
    // reset here and again in TearDown.
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
    Prefs::SetInt(ExperienceStore::kKey, 110);  // player level 3
    engine_.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
    Menus::Register(engine_);
  }
  void TearDown() override {
    platform::Paths::SetResourcesFolder(saved_);
    Prefs::DeleteAll();
    platform::Log::SetStderr(true);
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
  }
  // Both places receive the same event objects, not copies, so a change made through one is seen
  // through the other. Call it before the scene is loaded.
  void Keep(std::vector<std::shared_ptr<TournamentEvent>> events) {
    // The menus' level manager outlives the scenes; a new one starts from the memory.
    if (LevelManager::Instance) LevelManager::Instance->tournamentEvents = events;
    // The move has to come after the copy above; the other way round the live level manager would
    // get an emptied list.
    FrontEnd::memory().tournamentEvents = std::move(events);
    FrontEnd::memory().tournamentsLoaded = true;
  }
  // Every call loads the scene anew, so take the reference it returns rather than one from an
  // earlier call.
  TournamentScreen& Open() {
    engine_.LoadScene(scenes::kTournamentScene);
    engine_.StepFrames(3);
    return *TournamentScreen::Instance;
  }

  Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  // Built on engine_, so it must stay declared after it: members are constructed in this order and
  // destroyed in reverse.
  platform::Presentation presentation_{engine_};
  std::filesystem::path saved_;
};

TEST_F(TournamentScreenTest, RowsRanksAndTheFirstOpenEvent) {
  // At level 3 the player is too low for Seniors, which starts at 5, and too high for Juniors,
  // which ends at 2. Open admits 3 to 7, so index 2 is the first that fits.
  Keep({Event("Seniors", 5, 0), Event("Juniors", 1, 2), Event("Open", 3, 7)});
  TournamentScreen& screen = Open();
  ASSERT_EQ(screen.rows.size(), 3u);
  EXPECT_EQ(screen.rows[0]->rankLabels[0]->text, "rank 5+");
  EXPECT_EQ(screen.rows[2]->rankLabels[0]->text, "rank 3-7");
  EXPECT_EQ(screen.selectedEvent, 2) << "the first event open to level 3";
  EXPECT_EQ(screen.trackNameLabel->text, "Open song");
  EXPECT_EQ(screen.tempoLabel->text, "120 BPM");
  EXPECT_FALSE(screen.errorPopup->activeSelf());
  EXPECT_EQ(screen.badgeLabels[0]->text, "exp: 3000");
  EXPECT_EQ(screen.badgeLabels[2]->text, "") << "the event names no third badge";

  screen.SelectEvent(0);
  EXPECT_TRUE(screen.errorPopup->activeSelf());
  EXPECT_EQ(screen.errorText->text, platform::Localization::Get("error_low_rank"));
  EXPECT_EQ(screen.selectedEvent, 2) << "a refused event is not selected";
  // The popup is still open from the refusal before, so the changed text is what shows that this
  // second refusal was handled.
  screen.SelectEvent(1);
  EXPECT_EQ(screen.errorText->text, platform::Localization::Get("error_high_rank"));
  EXPECT_EQ(screen.selectedEvent, 2);
}

TEST_F(TournamentScreenTest, TheSongMustHaveTheEventsLengthToThreeDecimals) {
  // The fixture's exact length, read the way the screen reads it.
  Keep({Event("Probe", 1, 0, 1)});
  TournamentScreen& probe = Open();
  // The length is measured rather than written down, so the cases below follow the fixture file.
  const double length = probe.LoadEventSong(kSong, -1);
  ASSERT_GT(length, 1);

  // Lengths are compared as whole milliseconds. An offset of 0.002 is two of them and cannot
  // match. The 0.0004 offsets pass only if the song's length lies close to a whole millisecond: a
  // song of 2.0003 s would round to 2.000, but 2.0007 to 2.001. Keep this in mind when replacing
  // the fixture.
  struct Case {
    double expected;
    bool accepted;
  } cases[] = {{length, true}, {length + 0.0004, true}, {length - 0.0004, true}, {length + 0.002, false}};
  for (const Case& c : cases) {
    // A new event for each case, so that the song path stored by an accepted one does not reach
    // the next.
    Keep({Event("Cup", 1, 0, static_cast<float>(c.expected))});
    TournamentScreen& screen = Open();
    screen.OpenSongFile(kSong);
    EXPECT_EQ(screen.readyGroup->activeSelf(), c.accepted) << c.expected - length;
    EXPECT_EQ(screen.errorPopup->activeSelf(), !c.accepted) << c.expected - length;
    if (!c.accepted) {
      EXPECT_EQ(screen.errorText->text, platform::Localization::Get("error_wrong_song"));
      EXPECT_EQ(LevelManager::Instance->tournamentEvents[0]->info.songPath, "");
      continue;
    }
    EXPECT_EQ(LevelManager::Instance->tournamentEvents[0]->info.songPath, kSong) << "kept for the next visit";
    // The analysis needs real time, so the loop sleeps between frames and gives up after at least
    // 10 seconds; the check after it reports a timeout.
    for (int i = 0; i < 5000 && !screen.analysisDone; ++i) {
      engine_.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(screen.analysisDone);
    // The next visit loads it again without asking.
    platform::LogCapture log;
    // Opened without another Keep: the path stored in the event is what lets the screen find the
    // song. The log capture starts first, so that it catches the message.
    TournamentScreen& again = Open();
    EXPECT_TRUE(log.Contains("Re-loading track at " + kSong));
    EXPECT_TRUE(again.readyGroup->activeSelf());
  }
}

TEST_F(TournamentScreenTest, CountdownTicks) {
  Keep({});
  TournamentScreen& screen = Open();
  EXPECT_NE(screen.emptyNote->text, "");
  TournamentCountdown& countdown = *screen.countdown;
  countdown.overText = "over";
  int overs = 0;
  countdown.onOver = [&] { ++overs; };
  // 90061 is one day, one hour, one minute and one second. Tick takes a second off before it
  // writes the label, so the label shows 0s.
  countdown.secondsLeft = 90061;
  countdown.Tick();
  EXPECT_EQ(screen.countdownLabel->text, "1d 1h 1m 0s");
  countdown.secondsLeft = 1;
  countdown.Tick();
  EXPECT_EQ(screen.countdownLabel->text, "0m 0s");
  // The tick that reached zero showed "0m 0s" and did not call onOver. These two come after it and
  // account for both calls.
  countdown.Tick();
  countdown.Tick();
  EXPECT_EQ(screen.countdownLabel->text, "over");
  EXPECT_EQ(overs, 2) << "the over text is shown again every second";
}

TEST_F(TournamentScreenTest, TheMenuCardAndAMalformedEndTime) {
  // A minimum rank of 50 is beyond level 3, so the card has to skip this event and show the next.
  auto closed = Event("Veterans", 50, 0);
  auto open = Event("Spring", 1, 0);
  // Year first and with dashes, where the reader of end times expects day/month/year.
  open->info.endTime = "2099-01-01 12:00";
  Keep({closed, open});
  platform::LogCapture log;
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(3);
  auto* card = engine_.Find("TournamentMenuCard")->GetComponent<TournamentMenuCard>();
  ASSERT_TRUE(card->card->activeSelf());
  EXPECT_EQ(card->title->text, "Spring");
  EXPECT_TRUE(log.Contains("WRONG FORMAT"));
  EXPECT_EQ(card->secondsLeft, 1) << "the fixed time of an unreadable end";
  EXPECT_EQ(card->badge->picture, "Badges/gold");
}

TEST_F(TournamentScreenTest, RewardPopupByRank) {
  Keep({});
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(2);
  TournamentInfo info = Event("Spring", 1, 0)->info;
  // With a third badge present, rank 101 goes without a reward because of the rank and not for
  // want of a badge.
  info.thirdBadge = "bronze";
  // Read after the scene has loaded, so the comparisons below measure just what the popups add.
  const int before = Prefs::GetInt(ExperienceStore::kKey);

  RewardPopup* far = RewardPopup::Create(engine_);
  far->Show(info, 101);
  EXPECT_FALSE(far->gameObject().activeSelf());
  EXPECT_EQ(Prefs::GetInt(ExperienceStore::kKey), before);

  RewardPopup* second = RewardPopup::Create(engine_);
  // Rank 7 falls to the second badge, worth 1500. The stored experience is checked after a frame
  // has run.
  second->Show(info, 7);
  EXPECT_TRUE(second->gameObject().activeSelf());
  EXPECT_EQ(second->badgeName->text, "silver");
  EXPECT_EQ(second->badgeExp->text, "exp: 1500");
  engine_.StepFrames(1);
  EXPECT_EQ(Prefs::GetInt(ExperienceStore::kKey), before + 1500);
}

}  // namespace
}  // namespace bb
