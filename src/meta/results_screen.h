#pragma once
// The screen at the end of a run: the run's numbers, the final score with the
// difficulty factor (per minute and with the duration factor for a custom
// run), the level's local score board, the experience bar filling up, and
// saving the run as a replay.

#include <ctime>
#include <functional>
#include <string>

#include "meta/experience_levels.h"
#include "meta/local_score_board.h"
#include "platform/animator.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/ui/input_field.h"
#include "level/difficulty.h"
#include "play/results_display.h"

namespace bb {

class ResultsScreen : public platform::Behaviour, public ResultsDisplay {
 public:
  static constexpr float kExperienceSeconds = 1.5f;

  platform::Label* scoreLabel = nullptr;
  platform::Label* killsLabel = nullptr;
  platform::Label* missesLabel = nullptr;
  platform::Label* beatsPlayedLabel = nullptr;
  platform::Label* damageLabel = nullptr;
  platform::Label* maxComboLabel = nullptr;
  platform::Label* tempoLabel = nullptr;
  platform::Label* levelNameLabel = nullptr;
  platform::Label* difficultyLabel = nullptr;
  platform::Label* boardNameLabel = nullptr;
  platform::Label* difficultyFactorLabel = nullptr;
  platform::Label* finalScoreLabel = nullptr;
  platform::Label* durationFactorLabel = nullptr;
  // The player's timing (mean and spread of the offset from the beat); empty
  // until ShowTiming is given figures.
  platform::Label* timingLabel = nullptr;
  platform::Image* banner = nullptr;
  platform::Label* bannerLabel = nullptr;
  platform::Color victoryColor{0.25f, 0.62f, 0.3f, 1};
  platform::Color defeatColor{0.66f, 0.2f, 0.22f, 1};
  platform::GameObject* normalGroup = nullptr;
  platform::GameObject* customGroup = nullptr;
  platform::GameObject* replaySaveObject = nullptr;
  platform::GameObject* saveDialog = nullptr;
  platform::InputField* saveNameField = nullptr;
  platform::Label* saveDialogCaption = nullptr;  // what the dialog asks
  platform::Label* saveMessage = nullptr;        // what was saved
  LocalScoreBoard* localBoard = nullptr;
  platform::Animator* rankUpAnimation = nullptr;
  platform::Image* experienceBar = nullptr;
  platform::Label* levelLabel = nullptr;
  platform::Label* progressLabel = nullptr;
  platform::Label* footerLabel = nullptr;
  platform::Label* noticeLabel = nullptr;  // a result that could not be stored
  std::string levelRankText = "Level";  // the words before the player's level
  std::string saveReplayKey = "S";
  // The local time of a save (the default replay name): this device's clock
  // (tests set another).
  std::function<std::tm()> localTime = LocalNow;
  static std::tm LocalNow();

  bool animating = false;
  float elapsed = 0;
  float startExp = 0;
  float endExp = 0;

  // The run's numbers (the controller's bpm and songTime and the level
  // manager's names, difficulty and modes are read here).
  void ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                   int maxCombo) override;
  void AnimateExperience(int startExp, int endExp) override;
  void RefreshLocalScores() override;
  bool Typing() const override;
  void ShowNotice(const std::string& notice) override;
  // The player's timing figures, in milliseconds.
  void ShowTiming(float meanOffsetMs, float spreadMs);

  // The save dialog, its field holding the default name (a free one).
  void OnSaveReplayButton();
  // Saves under the field's name. A name that names a saved replay is only
  // replaced when asked a second time with the same name; until then the
  // dialog stays and says so.
  void SaveReplay();
  void CloseSaveDialog();

  static float DifficultyFactor(Difficulty difficulty);
  static float DurationFactor(float seconds);
  static int PerMinuteScore(int score, float seconds, Difficulty difficulty);
  static int FinalScore(int score, Difficulty difficulty);

  // The screen's layout under `parent` (hidden with it until a run ends).
  static ResultsScreen* Build(platform::Engine& engine, platform::GameObject* parent, const std::string& footer);

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Routine FocusNameField();
  void ShowExperience(float shownTotal);
  void ShowProgress(const LevelProgress& progress);
  std::string pendingReplace_;  // a name the player was warned exists
  std::int64_t dialogClosedFrame_ = -1;
};

}  // namespace bb
