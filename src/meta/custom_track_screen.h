#pragma once
// The custom-track screen ("MetaGameCustom"): turns one song into a playable
// custom track. The song (the built-in default track, a file the player picks
// in the song browser or drops onto the window, or a saved track) is decoded
// and analysed (a song analysed before is read from the analysis cache); the
// screen then shows its name, tempo and waveform, stores its description and
// picture, lets the player double or halve the tempo, pick a difficulty and
// play it.

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "analysis/song_analyzer.h"
#include "meta/custom_track_info.h"
#include "meta/level_list_screen.h"
#include "meta/saved_track_list.h"
#include "meta/waveform_image.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "play/track_info.h"

namespace bb {

class CustomTrackScreen : public platform::Behaviour {
 public:
  static constexpr const char* kDefaultTrackName = "Default Custom Track 130bpm";
  static constexpr std::size_t kNameLimit = 40;

  // Configured with the screen.
  TrackInfo defaultTrack;          // its clip is the built-in default song
  std::string defaultSongName;     // the built-in song of the default track
  std::string enemySetPath;        // Relax and Normal
  std::string enemySetPathHard;    // Hard and Terror
  std::string chunkSetPath;
  bool skipAnalysis = false;
  std::string songSource = "Beatbrawl";
  platform::Label* nameLabel = nullptr;
  platform::Label* tempoLabel = nullptr;
  platform::Button* tempoButton = nullptr;
  std::vector<platform::Widget*> buttons;  // usable once the analysis is done
  platform::GameObject* loadingOverlay = nullptr;
  platform::Label* loadingLabel = nullptr;
  platform::Image* loadingBar = nullptr;
  platform::GameObject* runOverlay = nullptr;
  platform::Image* progressBar = nullptr;
  platform::ScrollView* scroll = nullptr;
  DifficultySelector* difficultySelector = nullptr;
  WaveformImage* waveform = nullptr;
  SavedTrackList* savedTracks = nullptr;
  platform::Label* notice = nullptr;  // why the last song could not be used

  // State.
  bool tempoDoubling = true;
  std::vector<CustomTrackInfo> tracks;
  const analysis::BandAnalysisData* analysisData = nullptr;
  analysis::SongAnalyzer* analyzer = nullptr;  // on an object that outlives the menus' scenes

  void OnSongLoaded(std::shared_ptr<platform::AudioClip> clip);
  void OnAnalysisDone();
  void OnTempoButton();
  void OnPlayButton();
  void OnLoadedTracksButton();
  // Opens the song browser on the song files the game plays.
  void OpenSongFile();
  // A player's song file: decoded on a worker with the loading overlay up,
  // then analysed as OnSongLoaded does. Its file name becomes the track's name.
  void LoadSongFile(const std::string& path);
  // Plays a saved track's song again (read from its stored location, its
  // analysis from the cache); false when the song is no longer there.
  bool LoadSavedTrack(const CustomTrackInfo& record);
  void LoadSavedTracks();
  // False (and the reason in the notice) when the description cannot be written.
  bool SaveTrackInfo(const CustomTrackInfo& record);
  void TruncateTrackName();
  // "<tempo> <bpm_label>": the shortest form that reads back exactly.
  static std::string TempoText(float bpm);
  bool loadingSong() const { return decoding_.valid(); }

  static void Register(platform::Engine& engine);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowTempo();
  void SetButtonsUsable(bool usable);
  void ShowNotice(const std::string& text);
  void ShowLoading(const std::string& text);
  void FinishSongFailure(const std::string& reason);
  analysis::SongAnalyzer& Analyzer();

  std::future<std::pair<std::shared_ptr<platform::AudioClip>, std::string>> decoding_;
  std::string decodingPath_;
  std::string pendingPath_;  // the song file whose analysis is under way
  bool analysing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  float loadingTime_ = 0;
};

}  // namespace bb
