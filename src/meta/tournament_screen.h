#pragma once
// The tournament screens: the card on the main menu (the first event open to
// the player, with its countdown), the event screen "TournamentScene" (every
// event as a row; the chosen one's song found on this device, checked against
// the event's length, analysed and played), and the reward popup of a
// finished event.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meta/tournament.h"
#include "platform/audio_clip.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"

namespace bb {

namespace analysis {
class SongAnalyzer;
}
class WaveformImage;

// A label that counts an event's time down once a second: "1d 0h 5m 3s",
// then the event-over text every second once nothing is left.
class TournamentCountdown : public platform::Behaviour {
 public:
  platform::Label* label = nullptr;
  std::int64_t secondsLeft = 0;
  std::string overText;
  std::function<void()> onOver;  // each second while the event is over

  void Restart(std::int64_t seconds);
  // One second passed (the routine calls it; tests may too).
  void Tick();

 protected:
  void Start() override;

 private:
  platform::Routine Run();
  platform::RoutineHandle running_;
};

// The main menu's card.
class TournamentMenuCard : public platform::Behaviour {
 public:
  platform::GameObject* card = nullptr;
  platform::Label* title = nullptr;
  platform::Label* countdownLabel = nullptr;
  platform::Image* badge = nullptr;
  platform::GameObject* liveMark = nullptr;  // hidden once the event is over
  TournamentCountdown* countdown = nullptr;
  std::int64_t secondsLeft = 0;

  // Builds the card (hidden) and its downloads into the main menu.
  static TournamentMenuCard* Add(platform::Engine& engine);
  // Step 3 of the menu start: the first event open to the player fills the card.
  void Fill();
  void GoToTournamentScene();
};

// The finished event's popup: the player's rank and the badge it earned.
class RewardPopup : public platform::Behaviour {
 public:
  platform::Label* title = nullptr;
  platform::Label* rankLabel = nullptr;
  platform::Label* badgeName = nullptr;
  platform::Label* badgeExp = nullptr;
  platform::Image* badgePicture = nullptr;

  static RewardPopup* Create(platform::Engine& engine);
  // Hidden for ranks above 100; otherwise shows the badge the rank earns and
  // adds its experience to the player's.
  void Show(const TournamentInfo& info, int rank);
  void Close();
};

class TournamentRow : public platform::Behaviour {
 public:
  int index = 0;
  platform::Button* button = nullptr;
  platform::Label* title = nullptr;
  platform::Image* picture = nullptr;
  platform::Image* icon = nullptr;
  std::vector<platform::Label*> rankLabels;
  platform::Label* countdownLabel = nullptr;
  TournamentCountdown* countdown = nullptr;
  std::vector<std::string> iconChoices;  // the row's own pictures; one replaces the event's icon

  void Init(int rowIndex, const TournamentInfo& info);
};

class TournamentScreen : public platform::Behaviour {
 public:
  static constexpr int kFallbackScreenSeconds = 10;

  static void Register(platform::Engine& engine);
  static TournamentScreen* Instance;

  // Widgets (built by Register's scene).
  platform::GameObject* rowContainer = nullptr;
  platform::Label* trackNameLabel = nullptr;
  platform::Label* tempoLabel = nullptr;
  platform::Image* badgePictures[3] = {};
  platform::Label* badgeLabels[3] = {};
  platform::Label* countdownLabel = nullptr;
  TournamentCountdown* countdown = nullptr;
  platform::GameObject* loadingOverlay = nullptr;
  platform::GameObject* songNeededGroup = nullptr;
  platform::GameObject* readyGroup = nullptr;
  platform::GameObject* errorPopup = nullptr;
  platform::Label* errorText = nullptr;
  platform::Label* emptyNote = nullptr;
  std::vector<platform::Button*> buttons;  // usable only while no song is being read
  platform::Image* progressBar = nullptr;
  platform::InputField* songField = nullptr;
  platform::Label* analysisLabel = nullptr;
  analysis::SongAnalyzer* analyzer = nullptr;
  WaveformImage* waveform = nullptr;
  std::vector<TournamentRow*> rows;

  // State.
  int playerLevel = 0;
  int selectedEvent = -1;
  std::int64_t secondsLeft = 0;
  bool songLoaded = false;
  bool analysisDone = false;
  std::string songPath;

  void SelectEvent(int index);
  // The clip's length in seconds (-1 when the file cannot be read).
  double LoadEventSong(const std::string& path, double expected);
  // The path typed or picked for the selected event's song.
  void OpenSongFile(const std::string& path);
  // The song browser, on the song files of this device; the one picked is opened as above.
  void BrowseForSong();
  void OnPlayButton();
  void OnBuyTrackButton();
  void ShowError(const std::string& text);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void HandOn(std::shared_ptr<platform::AudioClip> clip);
  platform::Routine WaitForAnalysis();
  void SetButtonsUsable(bool usable);
  void CheckEndTime(const TournamentInfo& info);
  std::shared_ptr<platform::AudioClip> clip_;
};

}  // namespace bb
