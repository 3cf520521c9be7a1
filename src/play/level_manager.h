#pragma once
// Carries the chosen level (song, tempo, difficulty, level documents, mode
// flags, leaderboard) from the menus into the play scene; what the fight
// itself reads of it is its RunSetup part. One instance, kept
// across scene changes; the play scene reads it once when it starts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/run_setup.h"
#include "platform/audio_clip.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/png_image.h"
#include "play/track_info.h"

namespace bb {

struct Replay;           // a stored run being watched
struct TournamentEvent;  // a downloaded tournament level

// What the menus keep of the custom track and the tournaments while a run
// has an engine (and a level manager) of its own.
struct KeptAcrossRuns {
  TrackInfo currentTrack;
  std::string mp3Path;  // empty: the built-in default track
  std::string customTrackName;
  bool useDefaultTrack = true;
  bool customMenuEntered = false;
  float customScreenScroll = 0;
  // The downloaded tournaments, fetched once a run of the game.
  std::vector<std::shared_ptr<TournamentEvent>> tournamentEvents;
  bool tournamentsLoaded = false;
  // The tournament host's clock less this device's, in seconds, once a list
  // answer carried a Date header.
  std::optional<std::int64_t> tournamentClockOffset;
};

class LevelManager : public RunSetup, public KeptAcrossRuns {
 public:
  static inline LevelManager* Instance = nullptr;
  ~LevelManager() override;

  std::string levelName;  // key of the local score table and of replays
  std::string enemySetPath;      // for Relax and Normal
  std::string enemySetPathHard;  // for Hard and Terror
  std::string chunkSetPath;
  std::string description;
  std::string leaderboardName;  // empty: no name dialog at the end of a run
  std::string nextLevelKey;     // stored-settings key written "true" on a victory
  int expReward = 0;
  std::shared_ptr<Replay> replay;
  bool fromLevelList = false;
  float levelListScroll = 0;
  // The built-in player plays this run: nobody is asked for a name, unless
  // the player asked to keep what it earns (then its run is named like theirs).
  bool autoplayMode = false;
  bool autoplayNamed = false;

  // The bindings of the stored settings: "leftKey" ... "restartKey" and, for
  // a gamepad, "leftButton" ... "restartButton". An absent one keeps its
  // default; one that names no key (button) keeps it too, with a warning.
  void LoadBindings();

  void SetMp3Path(const std::string& path);
  void SetSong(std::shared_ptr<platform::AudioClip> clip, float bpm);

  // A built-in level (or, in customMode, a song's enemy set without a chunk
  // set), then the play scene loads in the background. A level that could
  // not spawn anything (its enemy set, or outside customMode its chunk set,
  // did not load) is not started: false, and the menu stays. False too while
  // another load is under way.
  bool LoadLevel(const std::string& enemySetFile, const std::string& chunkSetFile, platform::Image* progressBar);
  // The same, started from the level list with a leaderboard.
  bool LoadLevel(const std::string& leaderboard, const std::string& levelDescription,
                 const std::string& enemySetFile, const std::string& chunkSetFile, platform::Image* progressBar);
  // A level whose documents are already read (tournaments).
  bool LoadLevel(std::optional<LevelEnemySet> enemies, std::optional<LevelChunkSet> chunks,
                 platform::Image* progressBar);
  bool isLoadingLevel() const { return loading_ && !loading_->isDone; }

  void StartTutorial(std::shared_ptr<platform::AudioClip> clip, float bpm);
  void LoadScene(const std::string& sceneName);

  // Developer tool: reads the resource "default_enemy_set.xml" and writes it
  // back as "default_enemy_set_new.xml" in the data folder. False with the
  // reason in `error` when either step fails.
  static bool SerializationTest(std::string* error = nullptr);

 protected:
  void Awake() override;

 private:
  bool StartLoading(platform::Image* progressBar);
  // Runs on the bar, so that it ends with the bar's scene.
  static platform::Routine ShowProgress(std::shared_ptr<platform::AsyncOperation> load, platform::Image* bar);

  std::shared_ptr<platform::AsyncOperation> loading_;
};

}  // namespace bb
