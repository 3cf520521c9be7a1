// A player's song on its way into a run (--song, and the start screen's pick):
// brought to 44.1 kHz whatever the file's rate, and refused with the reason
// when it cannot be played to.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/song_analyzer.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/headless_run.h"
#include "play/level_manager.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// One 20 s song at 120 bpm (a kick on every beat, a hat between), as MP3s at the given rates.
class SongFiles {
 public:
  SongFiles() {
    const std::string w = "'" + folder_.path().string() + "/";
    Run("sox -n -r 44100 -c 1 " + w + "kick.wav' synth 0.12 sine 60 fade h 0 0.12 0.11 pad 0 0.38");
    Run("sox -n -r 44100 -c 1 " + w + "hat.wav' synth 0.03 whitenoise vol 0.3 fade 0 0.03 0.028 pad 0.25 0.22");
    Run("sox -m " + w + "kick.wav' " + w + "hat.wav' -c 2 " + w + "beat.wav'");
    Run("sox " + w + "beat.wav' " + w + "song.wav' repeat 39");
  }
  // `khz` as lame takes it: 22.05, 32, 44.1, 48; `seconds` trims the song.
  std::string Mp3(const std::string& khz, int seconds = 20) {
    const std::string w = "'" + folder_.path().string() + "/";
    const std::string name = "song" + khz + "_" + std::to_string(seconds) + ".mp3";
    Run("sox " + w + "song.wav' " + w + "part.wav' trim 0 " + std::to_string(seconds));
    Run("lame --quiet --resample " + khz + " -b 96 " + w + "part.wav' " + w + name + "'");
    return (folder_ / name).string();
  }
  const test::TempFolder& folder() const { return folder_; }

 private:
  test::TempFolder folder_{"songs"};
};

struct Prepared {
  double seconds = 0;
  float bpm = 0;
  int frequency = 0;
  std::string why;
  std::string name;
};

Prepared SetUpSong(const std::string& path, const test::TempFolder& folder, RunRequest request = {}) {
  // The analysis cache goes to the data folder: the test's own, never the user's.
  const std::filesystem::path savedData = platform::Paths::DataFolder();
  platform::Paths::SetDataFolder(folder.path());
  platform::Prefs::Open(folder / "prefs.db");
  Prepared p;
  {
    platform::Engine engine;
    platform::LogCapture log;
    request.songPath = path;
    p.seconds = HeadlessRun::SetUp(engine, request, false, &p.why);
    if (LevelManager::Instance) p.name = LevelManager::Instance->customTrackName;
    if (LevelManager::Instance && LevelManager::Instance->currentTrack.clip) {
      p.bpm = LevelManager::Instance->currentTrack.bpm;
      p.frequency = LevelManager::Instance->currentTrack.clip->frequency();
    }
  }
  platform::Prefs::Close();
  platform::Paths::SetDataFolder(savedData);
  return p;
}

TEST(CustomSong, EveryRateGivesTheTempoOfTheSameSongAt44k) {
  SongFiles songs;
  const Prepared reference = SetUpSong(songs.Mp3("44.1"), songs.folder());
  ASSERT_GT(reference.seconds, 0) << reference.why;
  EXPECT_NEAR(reference.bpm, 120, 1);
  for (const char* khz : {"22.05", "32", "48"}) {
    SCOPED_TRACE(khz);
    const Prepared p = SetUpSong(songs.Mp3(khz), songs.folder());
    ASSERT_GT(p.seconds, 0) << p.why;
    EXPECT_EQ(p.frequency, 44100);
    EXPECT_NEAR(p.seconds, 20, 0.1);
    EXPECT_NEAR(p.bpm, reference.bpm, 1);
  }
}

// A song the run cannot keep time by, or whose analysis cannot run, is refused
// at once with its reason (it used to divide by a tempo of 0, or wait forever).
TEST(CustomSong, ASongThatCannotBePlayedToIsRefusedWithItsReason) {
  SongFiles songs;
  struct Case {
    const char* what;
    std::string path;
    bool workerFails;
    std::string reason;
  };
  const std::string ten = songs.Mp3("44.1", 10);
  const Case cases[] = {
      {"ten seconds, no beat", ten, false, "No beat found in " + ten + " (10.0 s long)"},
      {"no thread for the analysis", songs.Mp3("44.1"), true, "the analysis worker cannot start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    analysis::SongAnalyzer::failWorkerStart = c.workerFails;
    const Prepared p = SetUpSong(c.path, songs.folder());
    analysis::SongAnalyzer::failWorkerStart = false;
    EXPECT_EQ(p.seconds, 0);
    EXPECT_NE(p.why.find(c.reason), std::string::npos) << p.why;
  }
}

// The custom-track screen hands its run the tempo it shows (doubled or halved)
// and, for its default track, the built-in song instead of a file.
TEST(CustomSong, ARunFromTheCustomTrackScreenKeepsItsTempoAndPlaysTheDefaultTrack) {
  SongFiles songs;
  RunRequest halved;
  halved.customBpm = 60;
  const Prepared file = SetUpSong(songs.Mp3("44.1"), songs.folder(), halved);
  ASSERT_GT(file.seconds, 0) << file.why;
  EXPECT_EQ(file.bpm, 60);
  EXPECT_EQ(file.name, "song44.1_20");
  RunRequest builtin;
  builtin.customBuiltinSong = "default_custom_track";
  const Prepared track = SetUpSong("", songs.folder(), builtin);
  ASSERT_GT(track.seconds, 100) << track.why;
  EXPECT_NEAR(track.bpm, 130, 1);
  EXPECT_EQ(track.name, "Default Custom Track 130bpm");
}

}  // namespace
}  // namespace bb
