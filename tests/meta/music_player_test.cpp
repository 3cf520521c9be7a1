// The menus' music player: its playlist, its list (durations, search, sort,
// next and previous), playback to the song's end and on to the next, and the
// views that show the main player.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/builtin_audio.h"
#include "meta/front_end.h"
#include "meta/menu_music.h"
#include "meta/settings_screen.h"
#include "meta/music_player.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/random.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "audio/menu_audio.h"
#include "level/scene_names.h"
#include "shell/menus.h"

namespace bb {
namespace {

using platform::AudioClip;
using platform::Engine;
using platform::GameObject;

// The length is turned into samples at 8 kHz, so 185.5 seconds makes a clip of 1,484,000 samples.
struct SongSpec {
  std::string artist, name;
  float seconds;
};

// A main player over songs of the given lengths (clips of silence at 8 kHz, made at once).
class PlayerWorld {
 public:
  // The songs are added under the container before the player is, and all the player's fields are
  // filled in before the first step. Start runs in that step and reads them, so a field set later
  // would miss the building of the entries.
  explicit PlayerWorld(const std::vector<SongSpec>& specs) {
    GameObject* object = engine.CreateObject("player");
    GameObject* container = engine.CreateObject("songs", object);
    for (const SongSpec& spec : specs) {
      auto* song = engine.CreateObject("song", container)->AddComponent<PlaylistSong>();
      song->artist = spec.artist;
      song->songName = spec.name;
      song->clip = AudioClip::Create("clip", static_cast<int>(spec.seconds * 8000), 1, 8000);
    }
    audio = object->AddComponent<platform::AudioSource>();
    main = object->AddComponent<MusicPlayer>();
    main->audio = audio;
    main->songContainer = container;
    main->playSprite = "play";
    main->pauseSprite = "pause";
    main->nowPlaying = object->AddComponent<platform::Label>("");
    engine.StepWithDelta(0);  // Start: the entries, a song selected and loading
  }
  // Walks the entries in list order and keeps the active ones. Each position is the song's index
  // in the playlist, not its row, so a sorted list of three can read {1, 2, 0}.
  std::vector<int> ShownPositions() const {
    std::vector<int> shown;
    for (const PlaylistEntry* entry : main->entries)
      if (entry->gameObject().activeSelf()) shown.push_back(entry->position);
    return shown;
  }
  // Returns the playlist position of the highlighted entry, or -1 when none is lit. With several
  // lit, the last in the list is the one returned.
  int Lit() const {
    int lit = -1;
    for (const PlaylistEntry* entry : main->entries)
      if (entry->highlighted) lit = entry->position;
    return lit;
  }

  // A frame lasts 1/30 s, so the frame counts in these tests turn into song time: 15 frames are
  // half a second. The two pointers below refer to components made in this engine and are good
  // only while it lives.
  Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 30.0)};
  platform::AudioSource* audio = nullptr;
  MusicPlayer* main = nullptr;
};

TEST(MusicPlayer, DurationsAndTimesAreMinutesAndTwoDigitSeconds) {
  struct Case {
    double seconds;
    const char* shown;
  };
  // Part seconds are cut off, not rounded: 59.99 stays at 0:59. A time below zero shows as 0:00.
  // 3665 seconds are 61 minutes and 5 seconds, and 61 mod 60 leaves 1:05.
  const Case cases[] = {{185.5, "3:05"}, {0, "0:00"}, {59.99, "0:59"}, {60, "1:00"},
                        {3600 + 65, "1:05"},  // minutes are taken mod 60
                        {-3, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(MusicPlayer::MinutesSeconds(c.seconds), c.shown) << c.seconds;
  EXPECT_EQ(MusicPlayer::DurationText(185.5), "Duration \n3:05");

  // The constructor has already run Start, so the entry exists here, but the song itself begins
  // only in the next step.
  PlayerWorld w({{"Artist", "Long One", 185.5f}});
  ASSERT_EQ(w.main->entries.size(), 1u);
  EXPECT_EQ(w.main->entries[0]->gameObject().name(), "Artist - Long One");
  w.engine.StepWithDelta(0);  // the load routine: the clip is there, the song starts
  EXPECT_EQ(w.main->nowPlaying->text, "Artist - Long One");
  // The fixture made this clip under the name "clip". The player gives a clip that came with its
  // song the song's title, which the later tests use to tell which song is on.
  EXPECT_EQ(w.audio->clip()->name(), "Artist - Long One");
  EXPECT_TRUE(w.main->playing);
  EXPECT_TRUE(w.audio->isPlaying());
}

TEST(MusicPlayer, TheFirstSongIsNeverTheLastOne) {
  std::set<int> first;
  // Forty seeds are enough for both allowed songs to turn up, so the set checks two things at
  // once: 0 and 1 are each chosen, and 2 is not. The seed must be set before the world is built,
  // because the choice falls in its Start.
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Shared().Seed(seed);
    PlayerWorld w({{"A", "One", 2}, {"B", "Two", 2}, {"C", "Three", 2}});
    first.insert(w.main->currentIndex);
  }
  EXPECT_EQ(first, (std::set<int>{0, 1}));
  // With one song the first is also the last, so the rule gives way and the only song is chosen.
  PlayerWorld single({{"A", "Only", 2}});
  EXPECT_EQ(single.main->currentIndex, 0);
  EXPECT_EQ(single.main->currentSong, single.main->songs[0]);
}

TEST(MusicPlayer, NextAndPreviousWrapAndFollowTheShownOrderAfterASort) {
  PlayerWorld w({{"Zed", "Last", 2}, {"Amy", "First", 2}, {"Max", "Middle", 2}});
  // Start picks a song at random, so the test selects one itself to have a known place to step
  // from.
  w.main->SelectSong(2);
  w.main->Next();
  EXPECT_EQ(w.main->currentIndex, 0) << "Next on the last entry selects the first";
  w.main->Previous();
  EXPECT_EQ(w.main->currentIndex, 2) << "Previous on the first selects the last";

  // Sorting reorders the entries but not the songs, so currentIndex keeps its meaning as a
  // playlist position and stays 2.
  w.main->Sort();  // Amy (1), Max (2), Zed (0)
  EXPECT_EQ(w.ShownPositions(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(w.main->currentIndex, 2) << "still the song that was playing";
  EXPECT_EQ(w.Lit(), 2) << "the highlight stays on its song";
  // In the shown order 1, 2, 0 the entry after 2 is 0, Zed. The next step wraps round to 1, Amy,
  // and Previous goes back over the same edge to Zed.
  w.main->Next();
  EXPECT_EQ(w.main->currentSong->artist, "Zed");
  w.main->Next();
  EXPECT_EQ(w.main->currentSong->artist, "Amy") << "wraps in the shown order";
  w.main->Previous();
  EXPECT_EQ(w.main->currentSong->artist, "Zed");
  EXPECT_EQ(w.Lit(), 0);
  // The entries sit on screen in the order shown.
  EXPECT_LT(w.main->entries[0]->gameObject().transform().localPosition.y,
            w.main->entries[1]->gameObject().transform().localPosition.y);
}

TEST(MusicPlayer, SearchIgnoresCaseAndReadsABrokenExpressionAsPlainText) {
  PlayerWorld w({{"Artist", "Rock Song", 2}, {"Band", "(Rock) Ballad", 2}, {"Choir", "Quiet Hymn", 2}});
  struct Case {
    const char* text;
    std::vector<int> shown;
  };
  // Each search replaces the one before, so the cases can widen the list again after narrowing it.
  // "rock" finds both "Rock Song" and "(Rock) Ballad", while "(rock" taken as plain text needs the
  // bracket and finds only the second. An empty text shows everything.
  const Case cases[] = {
      {"rock", {0, 1}}, {"ROCK", {0, 1}}, {"^artist", {0}}, {"hymn$", {2}},
      {"(rock", {1}},  // not a valid expression: the text as it stands
      {"", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    w.main->Search(c.text);
    EXPECT_EQ(w.ShownPositions(), c.shown) << c.text;
  }
  // Next skips what the search hides.
  w.main->Search("rock");
  // With "rock" the shown entries are 0 and 1. Next from 1 has only the hidden 2 after it, so it
  // wraps to 0.
  w.main->SelectSong(1);
  w.main->Next();
  EXPECT_EQ(w.main->currentIndex, 0);
}

TEST(MusicPlayer, ASongPlayedToItsEndGoesOnToTheNextButAPauseIsNoEnd) {
  // Songs of one second keep the arithmetic short: 30 frames play one through.
  PlayerWorld w({{"A", "One", 1}, {"B", "Two", 1}});
  w.main->SelectSong(0);
  // The song is loaded by a routine, so it takes this step before the source plays. The delta of
  // zero keeps the position at the start for the count that follows.
  w.engine.StepWithDelta(0);
  ASSERT_TRUE(w.audio->isPlaying());
  w.engine.StepFrames(15);  // half a second in
  EXPECT_NEAR(w.main->progress, 0.5f, 0.1f);

  // The source is paused directly, not through PlayPause, so the player still counts itself as
  // playing. It has to tell this silence from the silence at the end of a song.
  w.audio->Pause();  // as a run pauses the menus' music
  // Two seconds, twice the song's length: a player that went by the clock or by isPlaying alone
  // would have moved on by now.
  w.engine.StepFrames(60);
  EXPECT_EQ(w.main->currentIndex, 0);
  EXPECT_TRUE(w.main->playing);
  w.audio->UnPause();
  // Half a second of the first song is left, and 30 frames are a full second. The rest is too
  // short for the second song to end as well, which would wrap the index back to 0.
  w.engine.StepFrames(30);
  EXPECT_EQ(w.main->currentIndex, 1) << "played to its end: the next song";
  w.engine.StepWithDelta(0);
  EXPECT_TRUE(w.audio->isPlaying());
  EXPECT_EQ(w.audio->clip()->name(), "B - Two");
}

TEST(MusicPlayer, StopRewindsAndSeekMovesThePosition) {
  PlayerWorld w({{"A", "One", 10}});
  w.engine.StepWithDelta(0);
  // Seek takes a fraction of the song, so 0.5 of ten seconds is 5.0. Progress follows at once,
  // without a frame in between.
  w.main->Seek(0.5f);
  EXPECT_NEAR(w.audio->time(), 5.0f, 0.01f);
  EXPECT_FLOAT_EQ(w.main->progress, 0.5f);
  // The capture has to exist before Stop is called, or the line it logs would be missed.
  platform::LogCapture log;
  w.main->Stop();
  EXPECT_TRUE(log.Contains("Stop"));
  EXPECT_FALSE(w.main->playing);
  EXPECT_FALSE(w.audio->isPlaying());
  EXPECT_FLOAT_EQ(w.audio->time(), 0);
  EXPECT_FLOAT_EQ(w.main->progress, 0);
  // After Stop, PlayPause starts the song again, and a second call pauses it. Both act at once,
  // with no step needed.
  w.main->PlayPause();
  EXPECT_TRUE(w.audio->isPlaying());
  w.main->PlayPause();
  EXPECT_FALSE(w.audio->isPlaying());
  EXPECT_FALSE(w.main->playing);
  // Without a clip there is nothing to seek in.
  w.audio->SetClip(nullptr);
  // Progress is 0 before this call, so a seek that stored its argument without looking for a clip
  // would leave 0.7 here.
  w.main->Seek(0.7f);
  EXPECT_FLOAT_EQ(w.main->progress, 0);
}

TEST(MusicPlayer, AViewShowsTheMainPlayerAndHandsItsButtonsToIt) {
  // The artists stand in reverse order so that the sort further down has something to change.
  PlayerWorld w({{"C", "One", 3}, {"B", "Two", 3}, {"A", "Three", 3}});
  w.main->SelectSong(0);
  GameObject* viewObject = w.engine.CreateObject("view");
  // A main player exists already, so this second one becomes a view as soon as it is added, and
  // Main still returns the first.
  auto* view = viewObject->AddComponent<MusicPlayer>();
  EXPECT_FALSE(view->isMain);
  EXPECT_EQ(MusicPlayer::Main(), w.main);
  view->nowPlaying = viewObject->AddComponent<platform::Label>("");
  auto* image = viewObject->AddComponent<platform::Image>();
  view->playPauseImage = image;
  view->playSprite = "view_play";
  view->pauseSprite = "view_pause";
  // Sixteen frames are about 0.53 s. Of a song of three seconds that is roughly 0.17, one frame
  // more or less going to the load. The view copies the main player's state while the frames run.
  w.engine.StepFrames(16);
  EXPECT_EQ(view->nowPlaying->text, "C - One");
  EXPECT_TRUE(view->playing);
  // While a song plays the button shows the pause picture, and it is the view's own sprite, not
  // the main player's.
  EXPECT_EQ(image->picture, "view_pause");
  EXPECT_EQ(view->entries.size(), 3u);
  EXPECT_NEAR(view->progress, 0.17f, 0.05f);

  // The view passes the choice on, and the main player has changed before any frame has run.
  view->SelectSong(2);  // an entry of the view
  EXPECT_EQ(w.main->currentIndex, 2);
  view->PlayPause();
  w.engine.StepFrames(2);
  view->Sort();
  view->Search("t");  // One is hidden
  // The view's own list follows in a step, so its entries are checked only after this one.
  w.engine.StepWithDelta(0);
  EXPECT_EQ(view->currentIndex, 2);
  std::vector<int> shown;
  for (const PlaylistEntry* entry : view->entries)
    if (entry->gameObject().activeSelf()) shown.push_back(entry->position);
  // Sorted by artist the songs are A (2), B (1), C (0). "t" is found in Three and Two but not in
  // "C - One", so two entries are left, with the selected song 2 on top.
  EXPECT_EQ(shown, (std::vector<int>{2, 1})) << "A - Three, B - Two: the main player's order and search";
  EXPECT_TRUE(view->entries[0]->highlighted);
}

TEST(MusicPlayer, SpaceAndBackspaceWorkOnlyWhileAViewIsShownAndNothingTakesThem) {
  PlayerWorld w({{"A", "One", 5}});
  w.engine.StepWithDelta(0);
  ASSERT_TRUE(w.main->playing);
  // Two frames of zero length follow each key, so the checks see what it did without the song
  // having moved on.
  auto press = [&w](const char* key) {
    w.engine.input().Tap(key);
    w.engine.StepWithDelta(0);
    w.engine.StepWithDelta(0);
  };
  press("Space");
  EXPECT_TRUE(w.main->playing) << "no view on screen (a run, the timing check): the keys are theirs";

  GameObject* viewObject = w.engine.CreateObject("view");
  // Adding the view is the only change between the two presses of Space, so it is what gives the
  // keys to the player.
  viewObject->AddComponent<MusicPlayer>();
  press("Space");
  EXPECT_FALSE(w.main->playing);
  press("Space");
  EXPECT_TRUE(w.main->playing);
  // Backspace stops rather than pauses: the song is rewound as well, which the time of 0 below
  // shows.
  press("Backspace");
  EXPECT_FALSE(w.main->playing);
  EXPECT_FLOAT_EQ(w.audio->time(), 0);
  platform::Destroy(viewObject);
}

TEST(MusicPlayer, TheSongListPanelHidesAndShows) {
  PlayerWorld w({{"A", "One", 5}});
  GameObject* panel = w.engine.CreateObject("panel");
  w.main->panel = panel;
  // Hiding is animated by default and is done by a routine, so the panel goes off only after a
  // step. Showing it again is immediate.
  w.main->TogglePanel();
  w.engine.StepWithDelta(0);
  EXPECT_FALSE(panel->activeSelf()) << "hidden by its routine";
  w.main->TogglePanel();
  EXPECT_TRUE(panel->activeSelf());
  w.main->animatedHide = false;
  w.main->TogglePanel();
  EXPECT_FALSE(panel->activeSelf()) << "at once";
  w.main->gameObject().SetActive(false);
  w.main->TogglePanel();
  EXPECT_FALSE(panel->activeSelf()) << "an inactive player does nothing";
}

// The game's own songs are made on demand and are large: the player lets go of
// one when it moves on, makes it again when it comes back to it, and keeps a
// clip it was given.
TEST(MusicPlayer, ASongMadeOnDemandIsLetGoWhenAnotherPlays) {
  // The first two songs become ones made on demand below. The third has only its given clip, so it
  // could not be made again once dropped.
  PlayerWorld w({{"A", "Made", 2}, {"B", "Made too", 3}, {"C", "Given", 1}});
  for (int i : {0, 1}) {
    w.main->songs[static_cast<size_t>(i)]->makeClip = [i] {
      // Gives 2 and 3 seconds for songs 0 and 1, the same as their lengths above, so a song made
      // again still matches its shown length.
      return AudioClip::Create("made", (2 + i) * 8000, 1, 8000);
    };
  }
  // Waits in real time for the clip, at least 2 ms a turn for up to 200 turns. The steps have a
  // delta of zero so that no song plays to its end and moves the selection on while the test
  // waits. A failed ASSERT in here leaves only the lambda, not the test.
  const auto playUntilReady = [&w](int position) {
    w.main->SelectSong(position);
    for (int i = 0; i < 200 && w.audio->clip() == nullptr; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      w.engine.StepWithDelta(0);
    }
    ASSERT_TRUE(w.audio->clip());
  };
  const auto& songs = w.main->songs;
  playUntilReady(0);
  playUntilReady(1);
  EXPECT_FALSE(songs[0]->clip) << "let go once another song plays";
  EXPECT_FLOAT_EQ(songs[0]->Length(), 2.0f) << "its length is still shown";
  playUntilReady(2);
  EXPECT_FALSE(songs[1]->clip);
  playUntilReady(0);
  EXPECT_TRUE(songs[0]->clip) << "made again when it comes back";
  // The source holds the very clip the song holds now, not one kept from its first time round.
  EXPECT_EQ(w.audio->clip(), songs[0]->clip);
  EXPECT_TRUE(songs[2]->clip) << "a clip given with the song is kept";
}

TEST(MusicPlayer, ASongMadeOnDemandStartsWhenItIsReadyAndNotDuringARun) {
  // This test builds its own player instead of using PlayerWorld, because makeClip and mayStart
  // must be in place before Start begins to load.
  Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 30.0)};
  GameObject* object = engine.CreateObject("player");
  GameObject* container = engine.CreateObject("songs", object);
  auto* song = engine.CreateObject("song", container)->AddComponent<PlaylistSong>();
  song->artist = "Beatbrawl";
  song->songName = "Slow";
  song->seconds = 4;
  // The clip is made on another thread, which spins until the test lets it go; hence the atomic.
  // Made on the thread that steps the frames, it would wait for a flag that only that thread can
  // set.
  std::atomic<bool> release{false};
  song->makeClip = [&release] {
    while (!release) std::this_thread::yield();
    return AudioClip::Create("made", 4 * 8000, 1, 8000);
  };
  bool held = true;
  auto* audio = object->AddComponent<platform::AudioSource>();
  auto* player = object->AddComponent<MusicPlayer>();
  player->audio = audio;
  player->songContainer = container;
  // The player asks this before it starts a song. It reads held afresh each time, so the test can
  // lift the hold later.
  player->mayStart = [&held] { return !held; };
  engine.StepFrames(5);
  EXPECT_FALSE(player->playing);
  EXPECT_EQ(audio->clip(), nullptr);
  release = true;
  // Gives the thread at least one second of real time to hand over its clip, and stops as soon as
  // the song has it.
  for (int i = 0; i < 200 && !song->clip; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.StepWithDelta(0);
  }
  ASSERT_TRUE(song->clip);
  // The clip is ready but mayStart still says no, so five frames pass in silence. The song is kept
  // waiting, not dropped: it starts once the hold is lifted.
  engine.StepFrames(5);
  EXPECT_FALSE(audio->isPlaying()) << "held by the run";
  held = false;
  engine.StepFrames(2);
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_EQ(audio->clip(), song->clip);
  EXPECT_EQ(audio->clip()->name(), "made") << "a clip made on demand keeps its own name";
}

}  // namespace
}  // namespace bb

namespace bb {
namespace {

// The menus as a player meets them: the game's own songs play in the main menu
// and carry on, uninterrupted, into the level list.
TEST(MenuMusicPlayer, TheMenusPlayTheGamesOwnSongsThroughTheMusicGroup) {
  // The resources folder, the preferences, the log switch and the front end's memory are shared by
  // the whole process. They are set here and put back at the end so that other tests do not see
  // them.
  const auto saved = platform::Paths::ResourcesFolder();
  platform::Paths::SetResourcesFolder(std::filesystem::path(BB_SOURCE_DIR) / "data");
  platform::Log::SetStderr(false);
  platform::Localization::Configure();
  platform::Localization::SwitchLanguage("EN");
  FrontEnd::memory() = {};
  {
    // The engine lives in an inner block so that it is gone before the folder and the preferences
    // are put back.
    Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 30.0)};
    platform::Presentation presentation{engine};
    Menus::Register(engine);
    engine.LoadScene(scenes::kLevelSelection);
    platform::AudioSource* music = nullptr;
    // Rendering a song takes real time, so this waits up to 3000 turns of at least 5 ms, some 15
    // seconds. MenuAudio::Instance appears only once the scene runs, so it is looked up again each
    // turn. The steps add no song time.
    for (int i = 0; i < 3000 && !(music && music->isPlaying()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      engine.StepWithDelta(0);
      if (MenuAudio::Instance) music = MenuAudio::Instance->music;
    }
    ASSERT_TRUE(music && music->isPlaying()) << "a song is rendered and started";
    MusicPlayer* main = MusicPlayer::Main();
    ASSERT_TRUE(main);
    std::vector<std::string> titles;
    for (const PlaylistSong* song : main->songs) titles.push_back(song->Title());
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(titles[0], "Beatbrawl - Menu Theme");
    EXPECT_EQ(titles[1], "Beatbrawl - Lantern Steps");
    EXPECT_EQ(music->clip(), main->currentSong->clip);
    // The game's own clip under its own name (a level of this song plays the very same one).
    EXPECT_EQ(BuiltinAudio::LoadSongClip(music->clip()->name()), music->clip());
    EXPECT_NE(main->currentSong, main->songs.back()) << "the last song is never the first choice";
    ASSERT_TRUE(music->outputAudioMixerGroup);
    // Being in the same group as the settings screen's mixer is what lets the music volume reach
    // this source.
    EXPECT_EQ(music->outputAudioMixerGroup, SettingsScreen::Mixer().FindGroup("Music"));
    // The menu's bar shows it.
    GameObject* bar = engine.Find("music_player");
    ASSERT_TRUE(bar);
    // Thirty frames are one second of song, which the bar shows as 0:01. The waiting loop added
    // nothing to it.
    engine.StepFrames(30);
    const auto* view = bar->GetComponent<MusicPlayer>();
    EXPECT_FALSE(view->isMain);
    EXPECT_EQ(view->nowPlaying->text, main->currentSong->Title());
    EXPECT_EQ(view->elapsedLabel->text, "0:01");
    EXPECT_EQ(view->entries.size(), 6u);

    const float before = music->time();
    engine.LoadScene(scenes::kMetaGame);
    // One more second of frames. The position must grow by nearly all of it, so a song that was
    // restarted or paused by the scene change would fail; the 0.9 leaves room for a few frames.
    engine.StepFrames(30);
    EXPECT_TRUE(music->isPlaying()) << "the level list keeps the song going";
    EXPECT_GT(music->time(), before + 0.9f);
    ASSERT_TRUE(engine.Find("music_player"));
    // The level list has its own bar, so it is found again here instead of using the view from the
    // scene before.
    EXPECT_EQ(engine.Find("music_player")->GetComponent<MusicPlayer>()->nowPlaying->text, main->currentSong->Title());

    // The bar's buttons drive the main player.
    const int playingNow = main->currentIndex;
    auto* next = engine.Find("music_player")->FindChild("next")->GetComponent<platform::Button>();
    ASSERT_TRUE(next);
    next->onClick.Invoke();
    // The remainder covers a random start on any of the six songs: after index 5 comes 0.
    EXPECT_EQ(main->currentIndex, (playingNow + 1) % 6);
    for (int i = 0; i < 3000 && !music->isPlaying(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      engine.StepWithDelta(0);
    }
    EXPECT_EQ(music->clip(), main->songs[static_cast<size_t>(main->currentIndex)]->clip);

    // Paused by the player, it stays paused when a run hands the music back.
    main->PlayPause();
    // A run pauses the music and resumes it afterwards. The player had paused it first, so the
    // resume must leave it silent, and only the next PlayPause starts it again.
    MenuAudio::Instance->PauseMusic();
    MenuAudio::Instance->ResumeMusic();
    engine.StepFrames(3);
    EXPECT_FALSE(music->isPlaying());
    main->PlayPause();
    EXPECT_TRUE(music->isPlaying());
  }
  platform::Paths::SetResourcesFolder(saved);
  platform::Prefs::DeleteAll();
  platform::Log::SetStderr(true);
  FrontEnd::memory() = {};
}

}  // namespace
}  // namespace bb
