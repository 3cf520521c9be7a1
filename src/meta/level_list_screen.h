#pragma once
// The level list ("MetaGame"): the built-in levels as entries, locked until
// the player's level reaches their rank, the chosen level's name, tempo and
// description, the difficulty selector with each difficulty's description,
// the arena choice, the level's best local runs, the player's level and
// experience, and Play and Back. Coming back after a run chooses the played
// level again.

#include <string>
#include <vector>

#include "meta/builtin_levels.h"
#include "meta/replay_list.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"
#include "play/click_binding.h"
#include "level/difficulty.h"
#include "platform/language_listener.h"

namespace bb {

class LevelListScreen;

// One level's button; its object's name is the localization key of the level's name.
class LevelEntry : public platform::Behaviour, public platform::LanguageListener {
 public:
  BuiltinLevel level;
  LevelListScreen* screen = nullptr;
  platform::Button* button = nullptr;
  platform::Label* requiredLabel = nullptr;  // "Level 3"
  platform::GameObject* lockOverlay = nullptr;
  platform::Label* lockLabel = nullptr;      // "Locked"
  platform::GameObject* marker = nullptr;    // shown while chosen

  void OnClick();
  // Usable from `playerLevel` on; never locked again during the visit.
  void Unlock(int playerLevel);
  void Deselect();
  void Highlight();
  bool locked() const { return lockOverlay && lockOverlay->activeSelf(); }
  void ChangedLanguage(const std::string& language) override;

 protected:
  void Start() override;
  void OnDestroy() override { click_.Unbind(); }

 private:
  ClickBinding click_;
};

// Four toggles, one per difficulty, and a label with the chosen one's description.
class DifficultySelector : public platform::Behaviour, public platform::LanguageListener {
 public:
  static constexpr const char* kDescriptionKeys[4] = {"difficulty_relax_desc", "difficulty_normal_desc",
                                                      "difficulty_hard_desc", "difficulty_terror_desc"};
  platform::Toggle* toggles[4] = {};
  platform::Label* label = nullptr;
  Difficulty difficulty = Difficulty::Relax;

  // Exactly the toggle of `d` on, and its description shown; a value outside
  // Relax..Terror is kept and changes neither.
  void SetDifficulty(Difficulty d);
  void ChangedLanguage(const std::string& language) override;
  // A caption at (x, y), the four toggles under it and the description under them, in `parent`.
  static DifficultySelector* Build(platform::Engine& engine, platform::GameObject* parent, float x, float y);

 protected:
  void Start() override;

 private:
  // The toggles are children of the selector's object and go with it, handlers included.
  void Attach();
  void Detach();
  platform::ListenerId handlers_[4] = {};
  bool attached_ = false;
  bool chosen_ = false;
};

class LevelListScreen : public platform::Behaviour, public platform::LanguageListener {
 public:
  static constexpr const char* kArenas[2] = {"dojo", "rooftop"};

  std::vector<LevelEntry*> entries;
  DifficultySelector* difficultySelector = nullptr;
  platform::Label* levelNameLabel = nullptr;
  platform::Label* descriptionLabel = nullptr;
  platform::Label* tempoLabel = nullptr;
  platform::Label* playerLevelLabel = nullptr;
  platform::Label* progressLabel = nullptr;
  platform::Image* experienceBar = nullptr;
  platform::Label* boardLabel = nullptr;
  platform::Label* arenaLabel = nullptr;
  platform::Button* playButton = nullptr;
  // The chosen level's saved replays; its Play watches one through OnPlayButton.
  ReplayList* replayList = nullptr;
  // The tablet: three pages (messages, profile, gallery) with their tabs.
  platform::GameObject* tablet = nullptr;
  platform::GameObject* pages[3] = {};
  platform::Button* tabs[3] = {};
  platform::Label* profileLabel = nullptr;       // level, experience, runs and time played
  platform::Label* profileStatsLabel = nullptr;  // enemies defeated, combos, best score

  bool selectionLocked = false;
  // The chosen level.
  BuiltinLevel chosen;
  int chosenIndex = -1;
  int arenaIndex = -1;  // -1: the level's own arena

  static void Register(platform::Engine& engine);

  // False, changing nothing, while a choice of the last second holds.
  bool SelectLevel(const BuiltinLevel& level, const std::string& levelName);
  // Plays the chosen level, or watches the replay the replay panel put in the level manager.
  void OnPlayButton();
  // Shows the chosen level's replays, or hides them when shown.
  void OnReplaysButton();
  void RefreshPlayerLevel();
  // The next arena in the list (after the level's own, then "random").
  void OnArenaButton();
  void OnTabletButton();
  void OnTabletBackButton();
  void OnTabletMessages() { ShowTabletPage(0); }
  void OnTabletProfile() { ShowTabletPage(1); }
  void OnTabletGallery() { ShowTabletPage(2); }
  void ChangedLanguage(const std::string& language) override;

 protected:
  void Start() override;

 private:
  platform::Routine StartSelection();
  platform::Routine LockSelection();
  void ShowChosen();
  void ShowBoard();
  void ShowArena();
  void ShowTabletPage(int page);
  void ShowProfile();
  // Seconds as hours, minutes and seconds: "1:05:09".
  static std::string PlayTimeText(float seconds);
};

}  // namespace bb
