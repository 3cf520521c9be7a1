#pragma once
// Turns the beat ticks into enemies: owns the enemy pools filled at scene
// start, the two lanes and their walk towards the fighter, the choice of the
// chunk being played, the recording of every spawned beat for replays (and
// their playback), clearing and retreating, the miniboss step display and the
// run's restart and exit. One per play scene, reachable as Instance. The
// tempo and song time come from the RunClock, the fighter's place from the
// FighterPlace and the field's width from the LaneField.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/game_tuning.h"
#include "level/lane.h"
#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "level/miniboss_steps.h"
#include "level/position_stamp.h"
#include "level/recorded_beat_spawn.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/label.h"

namespace bb {

// One enemy kind's pool: `count` copies of the engine template `templateName`.
struct PoolSpec {
  std::string key;  // "Kappa", "Kappa_fast", "Grolm", "Jumper" or "Miniboss"
  std::string templateName;
  int count = 0;
};

class EnemySpawner : public platform::Behaviour {
 public:
  static inline EnemySpawner* Instance = nullptr;
  ~EnemySpawner() override;

  // ---- configured by the scene
  std::vector<PoolSpec> poolSpecs;
  // No beat is spawned while both lanes together hold at least this many.
  int maxEnemies = 24;
  float slowLaneSpeed = 0.5f;
  float fastLaneSpeed = 1.5f;
  // Bounce and leap duration in beats (read by the fighter and the enemies).
  float knockbackBeats = 0.5f;
  // Parent of every enemy; enemy x positions are local to it.
  platform::GameObject* fieldRoot = nullptr;
  platform::Animator* leftBeatAnimator = nullptr;   // optional
  platform::Animator* rightBeatAnimator = nullptr;  // optional
  platform::Label* difficultyLabel = nullptr;
  platform::GameObject* pausePanel = nullptr;
  platform::GameObject* minibossDisplay = nullptr;
  platform::Animator* minibossStepAnimator = nullptr;
  platform::Animator* minibossSequenceAnimator = nullptr;
  std::vector<platform::Image*> stepIcons;
  // Pictures of the None, Jump and Armor steps.
  std::string noneStepSprite, jumpStepSprite, armorStepSprite;
  GameTuning* tuning = nullptr;  // defaults when absent
  // The spawns and miniboss steps of the replay being watched (read at scene
  // start in replay mode).
  std::function<std::vector<RecordedBeatSpawn>()> replayBeatSpawns;
  std::function<std::vector<MinibossSteps>()> replayMinibossSteps;

  // ---- run state
  Lane leftLane, rightLane;
  LevelEnemySet enemySet;
  LevelChunkSet chunkSet;
  EnemyChunk* currentChunk = nullptr;
  int beatIndex = 0;
  int sequenceIndex = 0;
  bool chunkFromTutorial = false;
  bool spawnPaused = false;
  float laneSpeed = 1;
  bool lanesFrozen = false;
  int frozenBeats = 0;
  int enemyCount = 0;
  std::vector<RecordedBeatSpawn> recordedSpawns;
  std::vector<MinibossSteps> recordedMinibossSteps;
  int playIndex = 0;
  int minibossPlayIndex = 0;

  // ---- spawning
  virtual void SetSpawnPaused(bool paused, bool onlySpawn);
  // Every beat tick after the start pause.
  virtual void OnBeat();
  virtual void NextChunkFromSequence();
  virtual void ChooseChunkByMagnitude();
  // The tutorial's chunk: played once, not replaced when it runs out.
  void SetChunk(const EnemyChunk& chunk);
  void ResetChunk();
  void SetChunkSet(const LevelChunkSet& set);
  void SpawnBatch(const std::vector<SpawnInfo>& enemies);
  // Queues the enemy in the pool its object's name belongs to, unless it is
  // there already. It stays active and in its lane: the caller sees to that.
  void ReturnToPool(LaneEnemy& enemy);
  virtual void ClearAll();
  void RetreatAll();
  // The charger with this identifier leaves its lane for its pool.
  void RemoveById(std::string_view chargerId);

  // ---- miniboss display
  void ShowMinibossStep();
  void ShowMinibossSequence(const std::vector<MinibossStep>& steps);
  void ResumeAfterMiniboss();

  // ---- controls
  void RestartLevel();
  void GoBackToMenu();
  void PauseButtonClick();

  // ---- lane walk and speed
  void MoveLanes();
  // Field units per second of speed 1 at the current tempo: bpm / 100 x speedFactor.
  float LaneSpeedScale() const;
  void SlowLanes();
  void SpeedUpLanes();
  void FreezeLanes();
  void ThawLanesTick();
  bool AreLanesFrozen() const { return lanesFrozen; }
  // The picture of the walk runs ahead of the sound by the visual offset:
  // at the end of a frame each walking enemy is put where its walk takes it
  // that much later, for the drawing only, and back where it was before the
  // next frame runs (the fight stays on the heard beat, headless runs exact).
  void ShowWalkAhead();
  void PutBackWalkAhead();
  std::vector<PositionStamp> TakePositionStamp() const;
  void ApplyPositionStamp(const std::vector<PositionStamp>& stamps);

  // Free objects waiting in a kind's pool.
  std::size_t PoolSize(std::string_view key) const;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  // A queue over storage reserved at scene start, so taking and returning
  // objects allocate nothing.
  struct Pool {
    std::string key;
    std::vector<LaneEnemy*> ring;
    std::size_t front = 0;
    std::size_t size = 0;
    bool Push(LaneEnemy* enemy);
    LaneEnemy* Pop();
  };

  void FillPools();
  platform::Routine Preload();
  Pool* FindPool(std::string_view key);
  LaneEnemy* TakeFromPool(std::string_view key);
  void SpawnNextBeat();
  void PlayRecordedSpawns();
  void SpawnSide(const std::vector<SpawnInfo>& enemies, bool left);
  void JoinLane(Lane& lane);
  void PlayBeatAnimation(platform::Animator* animator);
  void PickChunk(IntensityLevel& level);
  void SetLaneSpeedFor(float speed, float beats);
  platform::Routine RestoreLaneSpeed(float seconds);
  void MoveLane(Lane& lane, float direction, float step);

  float Bpm() const;
  float BeatDuration() const;
  float SongTime() const;
  float PlayerX() const;
  float FieldWidth() const;
  bool IsDoubleTempo() const;
  bool InReplay() const;
  bool CustomSong() const;
  bool InTournament() const;
  const GameTuning& Tuning() const { return tuning ? *tuning : defaultTuning_; }

  std::vector<Pool> pools_;
  std::vector<LaneEnemy*> allEnemies_;
  std::vector<LaneEnemy*> batch_;
  std::optional<EnemyChunk> tutorialChunk_;
  platform::RoutineHandle restore_;
  GameTuning defaultTuning_;
  platform::Routine WalkAheadEveryFrame();
  struct ShownAhead {
    LaneEnemy* enemy;
    float x;  // where it stands in the fight
  };
  std::vector<ShownAhead> shownAhead_;
  platform::Engine* putBackHooked_ = nullptr;  // the engine whose frames put the enemies back
};

}  // namespace bb
