// The custom-track screen and what it stores: the tempo the beats vote for,
// the waveform picture (compared pixel for pixel with pictures drawn from the
// drawing rule by tools/waveform/make_fixtures.py), the description files, and
// the screen itself played through its scene: the default track, a player's
// song picked, dropped or loaded again from the saved tracks (from the cache),
// the tempo buttons and the name cut.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/sorted_map.h"
#include "meta/custom_track_info.h"
#include "meta/custom_track_screen.h"
#include "meta/front_end.h"
#include "meta/saved_track_list.h"
#include "meta/waveform_image.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/presentation.h"
#include "platform/prefs.h"
#include "platform/xml_record.h"
#include "play/custom_song.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "level/scene_names.h"
#include "support/temp_folder.h"

namespace bb {

namespace {

namespace fs = std::filesystem;
using platform::Engine;

// A track description in the first stored layout, before the song's location
// was kept, as an older build reads it.
namespace older {

// Has the same type name as the current record and is kept apart by its namespace. The fields
// follow the order of the stored XML and stop before songPath, so reading a current file through
// it shows what happens to an element the record does not know.
struct CustomTrackInfo {
  float avgMagnitude = 0;
  float minMagnitude = 0;
  float maxMagnitude = 0;
  float bpm = 0;
  float length = 0;
  std::optional<std::string> imagePath;
  std::optional<std::string> songSource;
  std::optional<std::string> trackName;
  BB_RECORD(CustomTrackInfo, avgMagnitude, minMagnitude, maxMagnitude, bpm, length, imagePath, songSource,
            trackName)
};

}  // namespace older

// The alpha must not be 0, because Painted tells a bar from the background by alpha alone.
const std::array<std::uint8_t, 4> kColor{242, 191, 64, 255};
const fs::path kFixtures = fs::path(BB_SOURCE_DIR) / "tests" / "fixtures";

// -3 .. 13 repeating: below, inside and above a range of 0 .. 10.
std::vector<float> Magnitudes(int count) {
  std::vector<float> values;
  // For example i = 3 gives 0, i = 13 gives 10, i = 16 gives 13 and i = 17 starts over at -3.
  for (int i = 0; i < count; ++i) values.push_back(static_cast<float>((i % 17) - 3));
  return values;
}

bool Painted(const platform::PngImage& picture, int column, int rowFromBottom) {
  // Pixel counts rows from the top while the tests count from the bottom: in a picture 101 high,
  // row 0 from the bottom is row 100.
  return picture.Pixel(column, picture.height - 1 - rowFromBottom)[3] != 0;
}

// ---- tempo

analysis::SortedMap<int, analysis::Beat> Beats(const std::vector<float>& tempos) {
  analysis::SortedMap<int, analysis::Beat> beats;
  for (std::size_t i = 0; i < tempos.size(); ++i) {
    // Keys 20 apart keep the beats in the order of the vector, which is what decides a tie in the
    // vote.
    beats.Set(static_cast<int>(i) * 20, analysis::Beat{20, tempos[i], static_cast<int>(i) * 20});
  }
  return beats;
}

TEST(CustomTrackTempo, TheTempoMostBeatsCarryWinsAndATieGoesToTheOneMetFirst) {
  struct Case {
    const char* what;
    std::vector<float> tempos;
    float expected;
  };
  // Ten beats each way make a tie; the same beats in the other order must turn the result round,
  // and an eleventh beat at 121.5 must win although 120 was met first. A mean of the tie would be
  // 120.75, so the exact comparison also shows that one of the given tempos is returned.
  std::vector<float> split(10, 120.0f);
  split.insert(split.end(), 10, 121.5f);
  std::vector<float> later(10, 121.5f);
  later.insert(later.end(), 10, 120.0f);
  std::vector<float> majority = split;
  majority.push_back(121.5f);
  const Case cases[] = {
      {"10 at 120 then 10 at 121.5", split, 120.0f},
      {"121.5 met first", later, 121.5f},
      {"one more at 121.5", majority, 121.5f},
      {"no beats", {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto beats = Beats(c.tempos);
    EXPECT_EQ(TempoByVote(analysis::ReadOnlyMap<int, analysis::Beat>(beats)), c.expected);
  }
}

// ---- the waveform picture

TEST(WaveformPicture, MatchesThePicturesDrawnFromTheRulePixelForPixel) {
  struct Case {
    const char* fixture;
    int frames, width, height, bars;
    float max, min;
  };
  // The frame counts test uneven division: 1050 frames over 100 bars leave 50 over, 7 frames are
  // fewer than 20 bars, and 39 over 20 leave 19. The last case gives the same largest and smallest
  // magnitude, a range of zero width that cannot simply be divided by.
  const Case cases[] = {
      {"bars_1000_frames", 1000, 1000, 101, 100, 10, 0},
      {"bars_1050_frames", 1050, 1000, 101, 100, 10, 0},
      {"fewer_frames_than_bars", 7, 200, 41, 20, 10, 0},
      {"bars_past_the_width", 39, 200, 41, 20, 10, 0},
      {"flat_song", 30, 100, 21, 10, -3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto bytes = platform::Files::ReadBytes(kFixtures / "waveform" / (std::string(c.fixture) + ".png"));
    ASSERT_TRUE(bytes);
    const auto expected = platform::PngImage::Decode(*bytes);
    ASSERT_TRUE(expected);
    const platform::PngImage drawn =
        DrawWaveformPicture(Magnitudes(c.frames), c.max, c.min, c.width, c.height, c.bars, kColor);
    // The sizes must agree first, since the loop reads the expected picture at the coordinates of
    // the drawn one.
    ASSERT_EQ(drawn.width, expected->width);
    ASSERT_EQ(drawn.height, expected->height);
    int differences = 0;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        if (std::equal(drawn.Pixel(x, y), drawn.Pixel(x, y) + 4, expected->Pixel(x, y))) continue;
        // Only the first difference is described; the rest are counted, so a shifted picture does
        // not flood the output.
        if (differences++ == 0) ADD_FAILURE() << "first difference at column " << x << ", row " << y << " from the top";
      }
    }
    EXPECT_EQ(differences, 0);
  }
}

TEST(WaveformPicture, AThousandByHundredOnePictureHasFiveColumnsOfColourAndFourFreePerBar) {
  // Bar 0 at the top of the range, bar 1 at its bottom, the rest in between.
  std::vector<float> magnitude(1000, 5.0f);
  // With 1000 frames over 100 bars, frames 0 and 10 are the first of bars 0 and 1, and their
  // neighbours stay at 5. The heights below hold only if a bar takes its first frame: a mean would
  // bring bar 0 down to 5.5 and a maximum would lift bar 1 to 5.
  magnitude[0] = 10;
  magnitude[10] = 0;
  const auto picture = DrawWaveformPicture(magnitude, 10, 0, 1000, 101, 100, kColor);
  for (int column = 0; column < 1000; ++column) {
    // A bar and its gap take 9 columns: bar 0 covers columns 0 to 4, columns 5 to 8 are free and
    // bar 1 begins at 9. A hundred bars end at column 900, and the last 100 columns stay empty.
    // Row 50 is the middle, which even the lowest bar crosses.
    const bool inBar = column < 900 && column % 9 < 5;
    EXPECT_EQ(Painted(picture, column, 50), inBar) << "column " << column;
  }
  // Fraction 1.0 paints rows 0 to 99; the top row stays free.
  for (int row = 0; row <= 99; ++row) EXPECT_TRUE(Painted(picture, 2, row)) << row;
  EXPECT_FALSE(Painted(picture, 2, 100));
  // Fraction 0.1 paints rows 45 to 55.
  for (int row = 0; row < 101; ++row) EXPECT_EQ(Painted(picture, 11, row), row >= 45 && row <= 55) << row;
  // Row 50 of 101 is the same from the top and from the bottom, so no flip is needed here.
  const std::uint8_t* pixel = picture.Pixel(0, 50);
  EXPECT_TRUE(std::equal(pixel, pixel + 4, kColor.begin()));
}

TEST(WaveformPicture, MagnitudesOutsideTheSmoothedRangeGiveTheFullAndTheLowestBar) {
  // Four frames for four bars give one frame a bar, starting at columns 0, 9, 18 and 27. The last
  // two frames sit exactly on the limits and serve as the measure for the first two.
  const std::vector<float> magnitude = {25, -7, 10, 0};
  const auto picture = DrawWaveformPicture(magnitude, 10, 0, 40, 101, 4, kColor);
  auto rows = [&](int column) {
    int count = 0;
    for (int row = 0; row < 101; ++row) count += Painted(picture, column, row);
    return count;
  };
  EXPECT_EQ(rows(0), rows(2 * 9));  // above the largest: as the largest, the full height
  EXPECT_EQ(rows(0), 100);
  EXPECT_EQ(rows(9), rows(3 * 9));  // below the smallest: as the smallest, a tenth
  EXPECT_EQ(rows(9), 11);
}

// ---- the description file

class CustomTrackFiles : public testing::Test {
 protected:
  // The store builds its paths from the data folder, so it has to be set before a test asks for a
  // path or saves.
  void SetUp() override { platform::Paths::SetDataFolder(data_.path()); }
  test::TempFolder data_{"custom_tracks"};
};

// Compares the whole text of the file, which fixes the order of the elements and the way numbers
// are written: 1e-05f becomes 1E-05 and 130 has no decimal point. The name loses its space both in
// the file name and inside the record, while songPath keeps the real location untouched.
TEST_F(CustomTrackFiles, ATrackNamedMySongIsStoredAsMySongInTheRecordFormOfTheGame) {
  CustomTrackInfo record;
  record.avgMagnitude = 0.0123f;
  record.minMagnitude = 1e-05f;
  record.maxMagnitude = 130;
  record.bpm = 121.5f;
  record.length = 185.5f;
  record.trackName = CustomTrackStore::StoredName("My Song");
  record.imagePath = CustomTrackStore::PicturePath("My Song").string();
  record.songSource = "";
  record.songPath = "/music/My Song.mp3";
  ASSERT_TRUE(CustomTrackStore::Save(record));
  EXPECT_EQ(*record.trackName, "My_Song");
  EXPECT_EQ(CustomTrackStore::PicturePath("My Song"), data_ / "custom_tracks" / "My_Song.png");
  const auto text = platform::Files::ReadText(data_ / "custom_tracks" / "My_Song.xml");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<CustomTrackInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "  <avgMagnitude>0.0123</avgMagnitude>\n"
            "  <minMagnitude>1E-05</minMagnitude>\n"
            "  <maxMagnitude>130</maxMagnitude>\n"
            "  <bpm>121.5</bpm>\n"
            "  <length>185.5</length>\n"
            "  <imagePath>" + record.imagePath.value() + "</imagePath>\n"
            "  <songSource />\n"
            "  <trackName>My_Song</trackName>\n"
            "  <songPath>/music/My Song.mp3</songPath>\n"
            "</CustomTrackInfo>");
  // A reader of the first form (the stored layout without the song's location)
  // skips the location and reads the rest.
  const auto old = platform::ReadXml<older::CustomTrackInfo>(*text);
  // Both directions are tried: the older record reads the new file, and the text it writes back is
  // then read by the current store.
  ASSERT_TRUE(old);
  EXPECT_EQ(old->bpm, 121.5f);
  EXPECT_EQ(old->trackName, "My_Song");
  // And a description of the first form reads with no location.
  ASSERT_TRUE(platform::Files::WriteAtomic(data_ / "custom_tracks" / "Old.xml", platform::WriteXml(*old)));
  const auto all = CustomTrackStore::LoadAll();
  // Old.xml was written from the record just read, so both entries carry the name My_Song and only
  // their files differ. Index 1 rests on My_Song.xml coming before Old.xml.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(all[1].songPath.has_value());
  EXPECT_EQ(all[1].trackName, "My_Song");
}

TEST_F(CustomTrackFiles, AnUnreadableDescriptionIsSkippedAndTheOthersAreRead) {
  CustomTrackInfo record;
  record.trackName = "Kept";
  ASSERT_TRUE(CustomTrackStore::Save(record));
  // Breaks off inside an element, so it is not well-formed XML. Wrong.xml, written next, is
  // well-formed but has a word where bpm needs a number; that one value rejects the whole
  // description rather than leaving bpm at 0.
  ASSERT_TRUE(platform::Files::WriteAtomic(data_ / "custom_tracks" / "Broken.xml", std::string("<CustomTrackInfo><bpm>")));
  ASSERT_TRUE(platform::Files::WriteAtomic(data_ / "custom_tracks" / "Wrong.xml", std::string("<CustomTrackInfo><bpm>fast</bpm></CustomTrackInfo>")));
  platform::LogCapture log;
  const auto all = CustomTrackStore::LoadAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].trackName, "Kept");
  // One message for each of the two bad files, and the path of the file is in the log so that a
  // player's broken description can be found.
  EXPECT_EQ(log.Count("CUSTOM TRACK READ FAILD: "), 2u);
  EXPECT_TRUE(log.Contains((data_ / "custom_tracks" / "Broken.xml").string()));
}

TEST_F(CustomTrackFiles, ANameThatHoldsAPathStaysInsideTheFolder) {
  // The parent must be the folder itself, so a separator or a step upwards kept from the name
  // would show up here as another parent.
  EXPECT_EQ(CustomTrackStore::DescriptionPath("../../escape").parent_path(), data_ / "custom_tracks");
  EXPECT_EQ(CustomTrackStore::PicturePath("/etc/passwd").parent_path(), data_ / "custom_tracks");
}

// ---- the screen

class CustomTrackScreenTest : public testing::Test {
 protected:
  // The menu memory, the pick, the language and the data folder belong to the process and not to
  // the engine, so they are set anew for each test. English is chosen because the tests compare
  // label texts. The scene is registered here, before Open loads it.
  void SetUp() override {
    platform::Paths::SetDataFolder(data_.path());
    platform::Log::SetStderr(false);
    platform::Localization::Configure();
    platform::Localization::SwitchLanguage("EN");
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
    engine_.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
    CustomTrackScreen::Register(engine_);
  }
  // Puts back the process-wide state that a later test would otherwise inherit, including
  // preferences stored while the screen ran.
  void TearDown() override {
    platform::Prefs::DeleteAll();
    platform::Log::SetStderr(true);
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
  }
  // Loads the scene and runs one frame before looking the screen up. Loading it again stands for a
  // new visit, so a test should go on with the reference from its latest call.
  CustomTrackScreen& Open() {
    engine_.LoadScene(scenes::kMetaGameCustom);
    engine_.StepFrames(1);
    return *engine_.Find("CustomTrack")->GetComponent<CustomTrackScreen>();
  }
  // Frames until the screen's song is decoded and analysed (the worker takes wall-clock time).
  void WaitUntilReady(CustomTrackScreen& screen) {
    // At least a millisecond passes per round, so the wait gives up after no less than 20 seconds.
    // Each round steps the engine before it looks, which lets the screen take over what the worker
    // has finished. Running out of rounds fails the test but leaves only this helper.
    for (int i = 0; i < 20000; ++i) {
      engine_.StepFrames(1);
      if (!screen.loadingSong() && !screen.loadingOverlay->activeSelf()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the song never became ready";
  }
  // A copy of a short MP3 under the given file name.
  std::string Song(const std::string& fileName) {
    // Tests may delete or rename the copy without touching the fixture. The name given here
    // matters, because the screen takes the track name from it.
    const fs::path path = songs_ / fileName;
    fs::copy_file(kFixtures / "audio" / "stereo_44k.mp3", path, fs::copy_options::overwrite_existing);
    return path.string();
  }
  bool AnyFileIn(const fs::path& folder) {
    // A missing folder counts as empty, and a subfolder counts as content even if it holds no
    // file.
    std::error_code ec;
    return fs::exists(folder, ec) && !fs::is_empty(folder, ec);
  }

  // The order of these members matters: the presentation refers to the engine and so comes after
  // it, and both are destroyed before the folders they may still be using.
  test::TempFolder data_{"custom_data"};
  test::TempFolder songs_{"custom_songs"};
  Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  platform::Presentation presentation_{engine_};
};

TEST_F(CustomTrackScreenTest, TheDefaultTrackIsAnalysedAndShownButWritesNoFile) {
  CustomTrackScreen& screen = Open();
  EXPECT_EQ(screen.nameLabel->text, "Default Custom Track 130bpm");
  EXPECT_FALSE(screen.buttons.front()->usable);  // until the analysis is done
  WaitUntilReady(screen);
  const LevelManager& level = *LevelManager::Instance;
  // The flag is down even though the default track is the one on show, so it cannot be used to
  // tell which track is loaded.
  EXPECT_FALSE(level.useDefaultTrack);
  EXPECT_GT(level.currentTrack.bpm, 0);
  EXPECT_EQ(screen.tempoLabel->text, CustomTrackScreen::TempoText(level.currentTrack.bpm));
  ASSERT_TRUE(level.currentTrack.waveform);
  // The screen shows the very picture kept with the current track, not a second drawing of it.
  EXPECT_EQ(screen.waveform->shown(), level.currentTrack.waveform);
  EXPECT_TRUE(screen.buttons.front()->usable);
  // No description, picture or analysis cache: nothing at all in the data folder.
  EXPECT_FALSE(AnyFileIn(data_.path())) << "the default track wrote a file";
}

TEST_F(CustomTrackScreenTest, APickedSongIsStoredUnderItsNameAndItsSecondPickReadsTheCache) {
  CustomTrackScreen& screen = Open();
  // The default track must finish first, so that the log captured below speaks of the picked song
  // alone.
  WaitUntilReady(screen);
  const std::string path = Song("My Song.mp3");
  platform::LogCapture log;
  screen.LoadSongFile(path);
  EXPECT_TRUE(screen.loadingOverlay->activeSelf());
  WaitUntilReady(screen);
  EXPECT_EQ(screen.nameLabel->text, "My Song");
  EXPECT_TRUE(log.Contains("Analysed My Song"));
  const auto record = platform::ReadXmlFile<CustomTrackInfo>(data_ / "custom_tracks" / "My_Song.xml");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->songPath, path);
  EXPECT_EQ(record->imagePath, (data_ / "custom_tracks" / "My_Song.png").string());
  EXPECT_EQ(record->songSource, screen.songSource);
  EXPECT_NEAR(record->length, 3.0f, 0.1f);
  EXPECT_TRUE(fs::is_regular_file(data_ / "custom_tracks" / "My_Song.png"));
  // The saved list takes in the new track during the same visit, without the scene being loaded
  // again.
  ASSERT_EQ(screen.savedTracks->tracks.size(), 1u);
  // A beatless song shows 0 and the unit.
  EXPECT_EQ(screen.tempoLabel->text, "0 BPM");

  // The saved track again: from the cache, no new analysis.
  log.Clear();
  // The load button acts on the selected entry, so the selection has to come first.
  screen.savedTracks->SelectTrack(screen.savedTracks->entries[0], 0);
  screen.savedTracks->OnLoadButton();
  EXPECT_FALSE(screen.savedTracks->gameObject().activeSelf());
  WaitUntilReady(screen);
  // The two log checks belong together: the cache was read, and no analysis ran beside it. The log
  // was cleared before the load, so the message of the first pick cannot spoil the second check.
  EXPECT_TRUE(log.Contains("The analysis of My Song was read from the cache"));
  EXPECT_FALSE(log.Contains("Analysed My Song"));
  EXPECT_TRUE(log.Contains("Custom track ready: My Song"));
}

TEST_F(CustomTrackScreenTest, ASavedTrackWhoseSongIsGoneIsTakenOffTheListWithItsFiles) {
  CustomTrackScreen& screen = Open();
  WaitUntilReady(screen);
  const std::string path = Song("Gone.mp3");
  screen.LoadSongFile(path);
  WaitUntilReady(screen);
  ASSERT_TRUE(fs::exists(data_ / "custom_tracks" / "Gone.xml"));
  // Only the song goes; its description and picture are still on disk, so the list still offers
  // the track until loading it fails.
  fs::remove(path);
  SavedTrackList& list = *screen.savedTracks;
  screen.OnLoadedTracksButton();
  list.SelectTrack(list.entries[0], 0);
  list.OnLoadButton();
  EXPECT_TRUE(list.failureNotice->activeSelf());
  EXPECT_TRUE(list.entries.empty());
  EXPECT_TRUE(list.tracks.empty());
  // With the entry gone nothing is left to load, so the button must not stay usable.
  EXPECT_FALSE(list.loadButton->usable);
  EXPECT_FALSE(fs::exists(data_ / "custom_tracks" / "Gone.xml"));
  EXPECT_FALSE(fs::exists(data_ / "custom_tracks" / "Gone.png"));
}

TEST_F(CustomTrackScreenTest, TheTempoButtonTwiceComesBackAndOnePressStaysForTheNextVisit) {
  CustomTrackScreen& screen = Open();
  WaitUntilReady(screen);
  LevelManager& level = *LevelManager::Instance;
  // Uses the default track because its tempo is above 0; the short fixture song has no beats, and
  // doubling 0 would prove nothing.
  const float analysed = level.currentTrack.bpm;
  screen.OnTempoButton();
  EXPECT_EQ(level.currentTrack.bpm, analysed * 2);
  // The label names what the next press will do, not what the last one did.
  EXPECT_EQ(screen.tempoButton->text, "make :2");
  screen.OnTempoButton();
  EXPECT_EQ(level.currentTrack.bpm, analysed);
  EXPECT_EQ(screen.tempoButton->text, "make x2");
  screen.OnTempoButton();
  // Leaving and coming back: still doubled, no new analysis, the button ready to double again.
  CustomTrackScreen& again = Open();
  // Reads through the reference taken before the scene was loaded again: the level manager
  // outlives the change of scene and carries the tempo across.
  EXPECT_EQ(level.currentTrack.bpm, analysed * 2);
  EXPECT_TRUE(again.tempoDoubling);
  EXPECT_EQ(again.tempoButton->text, "make x2");
  EXPECT_FALSE(again.loadingOverlay->activeSelf());
  EXPECT_EQ(again.tempoLabel->text, CustomTrackScreen::TempoText(analysed * 2));
  again.OnTempoButton();
  // The direction of the button starts afresh on each visit while the tempo does not, so the
  // doubled value is the new base and a further press gives four times the analysed tempo.
  EXPECT_EQ(level.currentTrack.bpm, analysed * 4);
}

TEST_F(CustomTrackScreenTest, ALongNameIsCutToFortyCharactersAndPlayHandsTheCutNameAndTheTempoOn) {
  CustomTrackScreen& screen = Open();
  WaitUntilReady(screen);
  // The name has 51 characters; the first 40 end with the word "forty".
  const std::string name = "A song with a name far longer than forty characters";
  const std::string path = Song(name + ".mp3");
  // Dropped onto the window: the same as a pick in the browser.
  engine_.input().QueueDroppedFile(path);
  // The drop waits in the input queue until a frame is run, and that frame starts the load.
  engine_.StepFrames(1);
  EXPECT_TRUE(screen.loadingSong());
  WaitUntilReady(screen);
  EXPECT_EQ(screen.nameLabel->text, name.substr(0, 40));
  screen.OnTempoButton();
  screen.difficultySelector->SetDifficulty(Difficulty::Hard);
  screen.OnPlayButton();
  const LevelManager& level = *LevelManager::Instance;
  // Only the shown name is cut. The pick below keeps the full path, without which the run could
  // not find the song.
  EXPECT_EQ(level.levelName, name.substr(0, 40));
  EXPECT_TRUE(level.customMode);
  EXPECT_EQ(level.expReward, 0);
  // Guards the checks below, which read through the pick.
  ASSERT_TRUE(FrontEnd::Pick());
  EXPECT_EQ(FrontEnd::Pick()->songPath, path);
  EXPECT_EQ(FrontEnd::Pick()->difficulty, Difficulty::Hard);
  EXPECT_TRUE(FrontEnd::Pick()->custom.fromCustomScreen);
  EXPECT_EQ(FrontEnd::Pick()->custom.bpm, level.currentTrack.bpm);
  ASSERT_TRUE(FrontEnd::Pick()->waveform) << "the run shows the waveform the screen drew";
  // Compares the picture itself and not its pixels, so the run must be handed the same one rather
  // than draw it again.
  EXPECT_EQ(FrontEnd::Pick()->waveform, screen.waveform->shown());
  // What the menus keep for their next start.
  EXPECT_EQ(FrontEnd::memory().mp3Path, path);
  EXPECT_FALSE(FrontEnd::memory().useDefaultTrack);
}

TEST_F(CustomTrackScreenTest, AFileThatIsNoSongIsRefusedWithItsReasonAndTheTrackBeforeStays) {
  CustomTrackScreen& screen = Open();
  WaitUntilReady(screen);
  const float before = LevelManager::Instance->currentTrack.bpm;
  const fs::path bad = songs_ / "noise.mp3";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the screen opens it.
  std::ofstream(bad) << "not a song at all";
  screen.LoadSongFile(bad.string());
  // A refused file has to end the loading state too, or this wait would run out.
  WaitUntilReady(screen);
  EXPECT_TRUE(screen.notice->gameObject().activeSelf());
  EXPECT_NE(screen.notice->text.find("noise.mp3"), std::string::npos) << screen.notice->text;
  // The refused file must leave the current track, the play button and the stored descriptions as
  // they were, so the player can go on with the song loaded before.
  EXPECT_EQ(LevelManager::Instance->currentTrack.bpm, before);
  EXPECT_TRUE(screen.buttons.front()->usable);
  EXPECT_FALSE(fs::exists(data_ / "custom_tracks" / "noise.xml"));
}

}  // namespace
}  // namespace bb
