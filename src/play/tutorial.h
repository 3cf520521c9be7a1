#pragma once
// The tutorial of the scene "TutorialSceneNew": leads the player through five
// steps on the play scene's own controller, spawner, fighter and strike zone.
// Each step shows an instruction panel while the music is muffled and the
// spawner waits, takes a continue action (the touch control or its bound key)
// once its 1.5 s input lock is over, then lets the player practise until the
// step's goal is met. Finishing stores "TutorialCompleted" = "true"; Right then
// leads back to "LevelSelection".
//
// TutorialStep is the small helper the scene's animations can drive: it plays
// a list of animation players at the tutorial's tempo, hands the spawner a
// chunk, opens and closes the music filter and watches one goal.

#include <functional>
#include <string>
#include <vector>

#include "level/enemy_spawner.h"
#include "platform/animator.h"
#include "platform/audio_low_pass_filter.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/touch_ui.h"

namespace bb {

class GameController;
class PlayerCharacter;
class StrikeZone;

class Tutorial : public platform::Behaviour {
 public:
  static inline Tutorial* Instance = nullptr;
  static constexpr float kInputLockSeconds = 1.5f;
  static constexpr float kFilterFadeSeconds = 0.12f;
  static constexpr float kFilterOpenHz = 19000, kFilterClosedHz = 3000;
  static constexpr int kComboGoal = 20;
  static constexpr const char* kCompletedKey = "TutorialCompleted";
  ~Tutorial() override;

  // ---- configured by the scene
  platform::AudioLowPassFilter* musicFilter = nullptr;
  EnemyChunk step2Chunk, step4Chunk, step4_2Chunk, step5Chunk;
  platform::GameObject* introPanel = nullptr;
  platform::GameObject* comboPanel = nullptr;
  platform::GameObject* comboDisplay = nullptr;
  platform::Image* comboFill = nullptr;
  platform::GameObject* step2Panel = nullptr;
  platform::GameObject* reachZonePanel = nullptr;
  platform::GameObject* step3Panel = nullptr;
  platform::GameObject* step4Panel = nullptr;
  platform::GameObject* step4_2Panel = nullptr;
  platform::GameObject* step5Panel = nullptr;
  platform::GameObject* completionPanel = nullptr;
  platform::GameObject* deathPanel = nullptr;
  platform::Animator* pulseAnimator = nullptr;
  // The parts of the play scene; taken from their Instance when left empty.
  GameController* controller = nullptr;
  EnemySpawner* spawner = nullptr;
  PlayerCharacter* player = nullptr;
  StrikeZone* zone = nullptr;
  // The advertisement hook, run when the scene starts.
  std::function<void()> showAdvert;

  // ---- state
  int step = 0;  // 1, 2, 3, 4, 42 (the second part of step 4), 5
  bool inputLocked = false;
  float filterTime = 0;
  bool filterOpening = false, filterClosing = false;
  // What is awaited; at most one continue action at a time.
  bool waitStep1Continue = false, comboTracking = false;
  bool waitStep2Continue = false, waitStep2Reach = false, waitStep2Continue2 = false, waitStep2Kills = false;
  bool waitStep3Continue = false, waitStep3Zone = false;
  bool waitStep4Continue = false, waitStep4Kills = false;
  bool waitStep4_2Continue = false, waitStep4_2Kills = false;
  bool waitStep5Continue = false, waitStep5Kills = false;
  bool waitLeave = false;
  // Steps whose goal was met, in that order ("Step1" ... "Step5"; "Step4_2").
  std::vector<std::string> completedSteps;
  bool completed = false;

  // Restarts the current step (the death panel's button; Return while it is up).
  void OnDeath();
  // toOpen: start opening the music filter; else start closing it.
  void FadeFilter(bool toOpen);
  // The touch action awaited now to continue, if any (for the built-in player and the panels).
  bool AwaitsContinue(platform::TouchAction* action) const;
  // A panel's instruction is up and the spawner waits (steps' instruction phase).
  bool ShowingInstruction() const;

  void StartStep1();
  void StartStep2();
  void StartStep3();
  void StartStep4();
  void StartStep4_2();
  void StartStep5();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  platform::Routine StartAfterHalfSecond();
  platform::Routine UnlockInput();
  platform::Routine WaitAndPause(int forStep);
  void BeginStep(int number, const char* line);
  void LockInput();
  void ClearWaits();
  void Locks(bool left, bool right, bool up, bool down);
  void SetPaused(bool paused);
  void Show(platform::GameObject* object, bool shown);
  void ShowBorders(bool shown);
  void HandOut(const EnemyChunk& chunk);
  bool ContinuePressed(platform::TouchAction action) const;
  bool DownPressed() const;
  int Kills() const;
  void StepDone(const char* name);

  void ContinueActions();
  void TrackCombo();
  void TestZoneLimit();
  void TestKills();
  void TestReach();
  void TestDeathReturn();
  void UpdateFilter();

  platform::RoutineHandle unlock_;
  platform::RoutineHandle waitAndPause_;
};

// Numbers fixed: scene data stores them.
enum class GoalKind { enemiesKilled = 0, reachZoneSize = 1, scoreHitted = 2, syncHitted = 3 };

class TutorialStep : public platform::Behaviour {
 public:
  std::vector<platform::Animator*> animators;
  GoalKind goalKind = GoalKind::enemiesKilled;
  float goalValue = 0;
  EnemyChunk chunk;
  bool ended = false;

  // The player's input off; every animator on at the tutorial's tempo with "enableTrigger" = 1.
  void Play(float tutorialBpm);
  // Every animator: "enableTrigger" = 0, back to "New State".
  void Reset();
  void Chunk();
  // The player's input on again and the music opened.
  void FilterOpen();
  void FilterClose();

 protected:
  void Update() override;
};

}  // namespace bb
