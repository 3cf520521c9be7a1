/*
 * Feeds the two lanes with enemies in time with the song. OnBeat spawns the next entry of the
 * current chunk, choosing another chunk when the list has run out, and each side's enemies go from
 * the pools through batch_ into their lane. A live run records its spawned beats and miniboss
 * snapshots; a replay leaves the chunks alone and spawns the recorded beats from Update once the
 * song reaches their times. FillPools makes the enemies, which then pass between pool and lane,
 * with pooled_ telling where each one is. Start comes before all this, since it loads the sets and
 * fills the pools.
 */
#include "level/enemy_spawner.h"

#include "level/run_counts.h"

#include <cmath>
#include <limits>
#include <utility>

#include "level/beat_length.h"
#include "level/enemy_kind.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/xml_record.h"
#include "audio/menu_audio.h"
#include "level/fighter_place.h"
#include "level/lane_field.h"
#include "level/run_clock.h"
#include "level/run_setup.h"
#include "level/scene_names.h"

namespace bb {

using platform::Log;

// ---- pools -------------------------------------------------------------------

bool EnemySpawner::Pool::Push(LaneEnemy* enemy) {
  // With a full ring of 4 and front at 2, the enemies at 2, 3, 0, 1 move to 0 to 3 of a ring of 9
  // and front goes back to 0. An empty ring grows to 1, so the remainder below never divides by
  // zero.
  if (size == ring.size()) {
    // Only an object of a foreign pool's name can overfill a queue; make room
    // rather than lose it.
    std::vector<LaneEnemy*> grown(ring.size() * 2 + 1);
    for (std::size_t i = 0; i < size; ++i) grown[i] = ring[(front + i) % ring.size()];
    ring = std::move(grown);
    front = 0;
  }
  ring[(front + size) % ring.size()] = enemy;
  ++size;
  return true;
}

// Takes from the front while Push adds at the back, so the enemy returned longest ago is spawned
// first.
LaneEnemy* EnemySpawner::Pool::Pop() {
  if (size == 0) return nullptr;
  LaneEnemy* enemy = ring[front];
  front = (front + 1) % ring.size();
  --size;
  return enemy;
}

EnemySpawner::~EnemySpawner() {
  if (Instance == this) Instance = nullptr;
  // The listener holds this spawner's address, so it must not outlive it.
  if (putBackHooked_) putBackHooked_->afterInput.RemoveOwner(this);
  // The enemies may outlive the lanes by a moment while the scene is torn down.
  leftLane.Clear();
  rightLane.Clear();
}

// A deactivated object's routines stop: the picture's walk ahead starts again with it.
void EnemySpawner::OnEnable() { StartRoutine(WalkAheadEveryFrame()); }

void EnemySpawner::Start() {
  RunSetup* manager = RunSetup::Instance;
  if (manager && manager->replayMode) {
    // Both sources are optional; without the first, a replay has no records and so spawns nothing.
    recordedSpawns = replayBeatSpawns ? replayBeatSpawns() : std::vector<RecordedBeatSpawn>{};
    recordedMinibossSteps = replayMinibossSteps ? replayMinibossSteps() : std::vector<MinibossSteps>{};
  } else {
    recordedSpawns.clear();
    recordedMinibossSteps.clear();
  }
  playIndex = minibossPlayIndex = 0;
  platform::Time::SetTimeScale(1);
  Instance = this;
  if (!putBackHooked_) {
    // Before anything of the next frame reads a position.
    putBackHooked_ = &gameObject().engine();
    putBackHooked_->afterInput.Add([this](platform::Engine&) { PutBackWalkAhead(); }, this);
  }
  if (!manager) {
    Log::Error("LevelManager not found!");
    return;
  }
  enemySet = manager->enemySet.value_or(LevelEnemySet{});
  chunkSet = manager->chunkSet.value_or(LevelChunkSet{});
  beatIndex = sequenceIndex = 0;
  FillPools();
  // A player's own song gets its first chunk from the game controller once
  // the song is analysed.
  if (!CustomSong() || InTournament()) NextChunkFromSequence();
}

void EnemySpawner::FillPools() {
  pools_.clear();
  allEnemies_.clear();
  std::size_t total = 0;
  for (const PoolSpec& spec : poolSpecs) {
    // Specs with the same key share one pool: counts of 4 and 2 under "Kappa" give a ring of 6,
    // with the first 4 enemies carried over to its start.
    Pool& pool = FindPool(spec.key) ? *FindPool(spec.key) : pools_.emplace_back();
    pool.key = spec.key;
    const std::size_t room = pool.ring.size() + static_cast<std::size_t>(std::max(0, spec.count));
    std::vector<LaneEnemy*> ring(room);
    for (std::size_t i = 0; i < pool.size; ++i) ring[i] = pool.ring[(pool.front + i) % pool.ring.size()];
    pool.ring = std::move(ring);
    pool.front = 0;
    auto& engine = gameObject().engine();
    for (int i = 0; i < spec.count; ++i) {
      platform::GameObject* object = engine.Instantiate(spec.templateName, fieldRoot);
      LaneEnemy* enemy = object ? object->GetComponentInChildren<LaneEnemy>() : nullptr;
      if (!enemy) {
        Log::Error("Pool " + spec.key + ": template " + spec.templateName + " makes no enemy");
        if (object) engine.Destroy(object);
        break;
      }
      object->transform().localPosition = {-1000, 0, 0};
      // Room for a GUID, so that taking the spawn record's identifier allocates nothing.
      enemy->replayId.reserve(40);
      enemy->pooled_ = true;
      pool.Push(enemy);
      allEnemies_.push_back(enemy);
    }
    total += static_cast<std::size_t>(std::max(0, spec.count));
  }
  // A batch draws on the pools, so room for all their enemies spares it from growing in the middle
  // of a fight.
  batch_.reserve(total);
  StartRoutine(Preload());
}

// Every pooled enemy stays active, out of sight, for a moment: its scripts
// start now, while the song loads, not on the beat it is first spawned.
platform::Routine EnemySpawner::Preload() {
  co_await platform::WaitSeconds(0.05f);
  for (LaneEnemy* enemy : allEnemies_) {
    // An enemy spawned during the wait is already in play and must stay active.
    if (enemy->pooled_) enemy->gameObject().SetActive(false);
  }
  Log::Info("Preloaded");
}

EnemySpawner::Pool* EnemySpawner::FindPool(std::string_view key) {
  for (Pool& pool : pools_) {
    if (pool.key == key) return &pool;
  }
  return nullptr;
}

std::size_t EnemySpawner::PoolSize(std::string_view key) const {
  for (const Pool& pool : pools_) {
    if (pool.key == key) return pool.size;
  }
  return 0;
}

LaneEnemy* EnemySpawner::TakeFromPool(std::string_view key) {
  Pool* pool = FindPool(key);
  LaneEnemy* enemy = pool ? pool->Pop() : nullptr;
  if (enemy) {
    enemy->pooled_ = false;
    // Kept on the enemy so that ReturnToPool finds the same pool again without going by the
    // object's name.
    enemy->poolKey_ = std::string(key);
  }
  return enemy;
}

void EnemySpawner::ReturnToPool(LaneEnemy& enemy) {
  const std::string& name = enemy.gameObject().name();
  // Kinds of their own ("Kappa_ghost", "Grolm_stone") share a name with another pool's.
  std::string_view key = enemy.poolKey_;
  // Without a kept key the object's name decides. "Kappa_fast" is tested before "Kappa", since the
  // shorter text is found in it too.
  if (!key.empty()) {
  } else if (name.find("Kappa_fast") != std::string::npos) {
    key = "Kappa_fast";
  } else if (name.find("Kappa") != std::string::npos) {
    key = "Kappa";
  } else if (name.find("Grolm") != std::string::npos) {
    key = "Grolm";
  } else if (name.find("Jumper") != std::string::npos) {
    key = "Jumper";
  } else if (name.find("Miniboss") != std::string::npos) {
    key = "Miniboss";
  } else {
    return;
  }
  Pool* pool = FindPool(key);
  // An enemy returned twice would stand in the ring twice and be handed to two spawns.
  if (!pool || enemy.pooled_) return;
  enemy.pooled_ = pool->Push(&enemy);
}

// ---- per frame ---------------------------------------------------------------

void EnemySpawner::Update() {
  PlayRecordedSpawns();
  // A pause stops the lanes here, but not the check for recorded spawns above.
  if (RunClock::Paused()) return;
  enemyCount = static_cast<int>(leftLane.size() + rightLane.size());
  MoveLanes();
}

void EnemySpawner::PlayRecordedSpawns() {
  if (!InReplay()) return;
  if (playIndex >= static_cast<int>(recordedSpawns.size())) return;
  const RecordedBeatSpawn& entry = recordedSpawns[static_cast<std::size_t>(playIndex)];
  if (!(SongTime() >= entry.time)) return;  // in the frame it was spawned in, as the fighter's actions
  // One record is played per call, so two that are due together spawn in successive frames.
  ++playIndex;
  SpawnBatch(entry.beat.enemies);
}

// ---- chunks and beats --------------------------------------------------------

void EnemySpawner::SetSpawnPaused(bool paused, bool onlySpawn) {
  spawnPaused = paused;
  // With onlySpawn the lanes keep their present speed and only new spawns are held back.
  if (!onlySpawn) laneSpeed = paused ? 0.0f : 1.0f;
}

void EnemySpawner::OnBeat() {
  if (RunClock::Instance && RunClock::Instance->testMode) return;
  if (currentChunk) {
    // After the last of 8 beats the index is 8; the next OnBeat chooses a chunk, which sets the
    // index to 0, and spawns its first beat in the same call. A tutorial chunk is not replaced and
    // simply runs out.
    if (beatIndex >= static_cast<int>(currentChunk->spawnList.size()) && !chunkFromTutorial) {
      if (CustomSong()) {
        ChooseChunkByMagnitude();
      } else {
        NextChunkFromSequence();
      }
    }
    SpawnNextBeat();
  }
  ThawLanesTick();
}

void EnemySpawner::SpawnNextBeat() {
  enemyCount = static_cast<int>(leftLane.size() + rightLane.size());
  // Returning here leaves beatIndex alone, so the beat is put off, not lost. The limit is tested
  // before the batch: with maxEnemies 10 and 9 enemies in the lanes, a beat of 3 still makes 12.
  if (InReplay() || spawnPaused || enemyCount >= maxEnemies) return;
  if (!currentChunk || beatIndex >= static_cast<int>(currentChunk->spawnList.size())) return;
  BeatSpawnInfo& beat = currentChunk->spawnList[static_cast<std::size_t>(beatIndex)];
  RecordedBeatSpawn record;
  record.time = SongTime();
  record.beat.enemies.reserve(beat.enemies.size());
  for (SpawnInfo& info : beat.enemies) {
    // Written into the chunk's own entry, so that the record copied from it and the enemy spawned
    // from it below share one identifier. A chunk played again gets new ones.
    info.replayID = platform::Random::Shared().NewGuid();
    record.beat.enemies.push_back(info);
  }
  if (!record.beat.enemies.empty()) recordedSpawns.push_back(std::move(record));
  SpawnBatch(beat.enemies);
  ++beatIndex;
}

void EnemySpawner::PickChunk(IntensityLevel& level) {
  // When the level yields no chunk, the current one stays.
  if (EnemyChunk* chunk = level.RandomChunk(platform::Random::Shared())) currentChunk = chunk;
}

void EnemySpawner::NextChunkFromSequence() {
  const auto& sequence = chunkSet.difficultySequence;
  // Past the end of the sequence the current chunk stays and starts over: with {1, 3}, the third
  // call repeats the chunk picked for 3.
  if (sequenceIndex >= 0 && sequenceIndex < static_cast<int>(sequence.size())) {
    const int wanted = sequence[static_cast<std::size_t>(sequenceIndex)];
    if (difficultyLabel) difficultyLabel->text = "Diff: " + std::to_string(wanted);
    // The loop goes on after a match, so a later level of the same difficulty replaces the pick of
    // an earlier one.
    for (IntensityLevel& level : enemySet.intesityLevelList) {
      // A level without chunks cannot be picked.
      if (level.difficulty != wanted || level.enemyChunkList.empty()) continue;
      PickChunk(level);
      // Once a double-tempo level was picked the run stays in double tempo.
      if (level.doubleTempo && RunClock::Instance) RunClock::Instance->doubleTempoWanted.Invoke();
    }
    ++sequenceIndex;
  }
  beatIndex = 0;
}

void EnemySpawner::ChooseChunkByMagnitude() {
  if (InTournament()) {
    NextChunkFromSequence();
    return;
  }
  // Stays NaN unless a listener of averageMagnitudeWanted writes a value.
  float magnitude = std::numeric_limits<float>::quiet_NaN();
  if (RunClock::Instance) RunClock::Instance->averageMagnitudeWanted.Invoke(magnitude);
  Log::Info("Current avg mag: " + platform::FormatXmlFloat(magnitude));
  for (IntensityLevel& level : enemySet.intesityLevelList) {
    if (!level.Contains(magnitude) || level.enemyChunkList.empty()) continue;
    PickChunk(level);
    Log::Info("Setting spawn chunk custom. Difficulty: " + std::to_string(level.difficulty));
  }
  // Reached without a match too; the current chunk then plays again from its start.
  beatIndex = 0;
}

void EnemySpawner::SetChunk(const EnemyChunk& chunk) {
  ClearAll();
  // currentChunk points into this copy, so the caller's chunk need not live on.
  tutorialChunk_ = chunk;
  currentChunk = &*tutorialChunk_;
  beatIndex = sequenceIndex = 0;
  chunkFromTutorial = true;
}

void EnemySpawner::ResetChunk() {
  ClearAll();
  // Without a current chunk OnBeat neither spawns nor chooses another, so nothing comes until a
  // chunk is set from elsewhere.
  currentChunk = nullptr;
  beatIndex = sequenceIndex = 0;
}

void EnemySpawner::SetChunkSet(const LevelChunkSet& set) { chunkSet = set; }

// ---- spawning a batch --------------------------------------------------------

void EnemySpawner::SpawnBatch(const std::vector<SpawnInfo>& enemies) {
  // The sides share batch_, so the left one must have joined its lane before the right one starts.
  SpawnSide(enemies, true);
  SpawnSide(enemies, false);
}

void EnemySpawner::SpawnSide(const std::vector<SpawnInfo>& enemies, bool left) {
  Lane& lane = left ? leftLane : rightLane;
  int entries = 0;
  // Counted ahead, because the loop below has to know which entry is the last of its side.
  for (const SpawnInfo& info : enemies) entries += info.isLeft == left ? 1 : 0;
  if (entries == 0) return;
  const float edge = PlayerX() + (left ? -0.5f : 0.5f) * FieldWidth();
  const float outward = left ? -5.0f : 5.0f;
  batch_.clear();
  int k = -1;
  for (const SpawnInfo& info : enemies) {
    if (info.isLeft != left) continue;
    // Counts entries that spawn nothing as well, so they leave a gap. With the player at 0 and a
    // field 800 wide, three left entries belong at -400, -405 and -410; if the second fails, the
    // third still stands at -410.
    ++k;
    if (info.prefabPath.empty()) {
      Log::Warning("NO SUCH ENEMY: " + info.prefabPath);
      continue;
    }
    const std::optional<EnemyKind> kind = FindEnemyKind(info.prefabPath);
    if (!kind || (kind->needsEmptyLane && !lane.empty())) continue;
    LaneEnemy* enemy = TakeFromPool(kind->pool);
    if (!enemy) {
      if (!left) Log::Error("No free enemy in pool " + std::string(kind->pool));
      ++RunCounts::Current().spawnsLost;
      continue;
    }
    enemy->kindKey = kind->key;
    enemy->Spawn(left, info.frontBox, info.backBox, info.bonusType, info.bonusAmount, kind->armour);
    if (enemy->IsMiniboss()) {
      // A replay takes the snapshots in the order in which the live run stored them, so its
      // minibosses must spawn in that order too.
      if (InReplay() && minibossPlayIndex < static_cast<int>(recordedMinibossSteps.size())) {
        enemy->ApplySnapshot(recordedMinibossSteps[static_cast<std::size_t>(minibossPlayIndex++)]);
      } else {
        recordedMinibossSteps.push_back(enemy->TakeSnapshot());
      }
    }
    enemy->replayId = info.replayID;
    platform::GameObject& object = enemy->gameObject();
    object.SetParent(fieldRoot);
    object.transform().localScale = {1, 1, 1};
    object.transform().localPosition = {edge + outward * static_cast<float>(k), 0, 0};
    object.SetActive(true);
    // Of three entries the first two are marked and the third is not; JoinLane passes over marked
    // enemies only.
    enemy->inGroup = k < entries - 1;
    batch_.push_back(enemy);
    // This sends away the enemies in both lanes. The miniboss itself is spared because it is still
    // in batch_ and joins its lane only after the loop.
    if (enemy->IsMiniboss()) ShowMinibossStep();
  }
  if (batch_.empty()) return;
  PlayBeatAnimation(left ? leftBeatAnimator : rightBeatAnimator);
  JoinLane(lane);
}

void EnemySpawner::PlayBeatAnimation(platform::Animator* animator) {
  if (!animator) return;
  // Drawing the null entry plays nothing, so some batches come without an animation.
  static constexpr const char* kStates[] = {"beat_1", nullptr, "beat_2", "beat_3", "beat_4"};
  if (const char* state = kStates[platform::Random::Shared().Range(0, 5)]) animator->Play(state);
}

void EnemySpawner::JoinLane(Lane& lane) {
  // Members of an earlier batch that have not crossed the field edge yet keep
  // their batch together: the new batch goes in front of them.
  const float half = FieldWidth() * 0.5f;
  // The walk from the tail ends at the first enemy that is unmarked or within half the field's
  // width of the player.
  LaneEnemy* after = lane.tail();
  while (after && after->inGroup && std::fabs(after->DistanceToPlayer()) > half) after = Lane::Previous(*after);
  for (LaneEnemy* enemy : batch_) {
    lane.InsertAfter(after, *enemy);
    // Moving on to the enemy just inserted keeps the batch in entry order.
    after = enemy;
  }
  batch_.clear();
}

// ---- clearing ----------------------------------------------------------------

void EnemySpawner::ClearAll() {
  for (LaneEnemy* enemy : allEnemies_) {
    platform::GameObject& object = enemy->gameObject();
    if (!object.activeSelf() || object.parent() != fieldRoot) continue;
    object.SetActive(false);
    ReturnToPool(*enemy);
  }
  // The loop returned the enemies without unlinking them, so the lanes are emptied as a whole.
  leftLane.Clear();
  rightLane.Clear();
}

void EnemySpawner::RetreatAll() {
  // Holds back further beats until the flag is cleared, as ResumeAfterMiniboss does.
  spawnPaused = true;
  for (Lane* lane : {&leftLane, &rightLane}) {
    while (LaneEnemy* enemy = lane->PopHead()) {
      enemy->Retreat();
      ReturnToPool(*enemy);
    }
  }
}

void EnemySpawner::RemoveById(std::string_view chargerId) {
  for (Lane* lane : {&leftLane, &rightLane}) {
    for (LaneEnemy* enemy : *lane) {
      const std::string_view own = enemy->ChargerId();
      // An enemy without an identifier never matches, even if an empty one is asked for.
      if (own.empty() || own != chargerId) continue;
      lane->Remove(*enemy);
      ReturnToPool(*enemy);
      // Leaves at once, as the loop stands on the enemy just taken out of the lane.
      return;
    }
  }
}

// ---- miniboss display --------------------------------------------------------

void EnemySpawner::ShowMinibossStep() {
  if (minibossDisplay) minibossDisplay->SetActive(true);
  if (minibossStepAnimator) {
    // Fits the animation to the tempo: 120 bpm plays at speed 1, 90 bpm at 0.75.
    minibossStepAnimator->speed = Bpm() / 120.0f;
    minibossStepAnimator->Play("miniboss_cur_step", 0);
  }
  RetreatAll();
}

void EnemySpawner::ShowMinibossSequence(const std::vector<MinibossStep>& steps) {
  // Steps beyond the last icon are not shown, and icons beyond the last step keep their look.
  for (std::size_t i = 0; i < steps.size() && i < stepIcons.size(); ++i) {
    platform::Image* icon = stepIcons[i];
    if (!icon) continue;
    switch (steps[i]) {
      case MinibossStep::None: icon->picture = noneStepSprite; break;
      case MinibossStep::Jump: icon->picture = jumpStepSprite; break;
      case MinibossStep::Armor: icon->picture = armorStepSprite; break;
      // Hides the icon; continue moves on to the next step, past the line that would make it
      // opaque again.
      case MinibossStep::Null: icon->color = {1, 1, 1, 0}; continue;
    }
    icon->color = {1, 1, 1, 1};
  }
  if (minibossSequenceAnimator) minibossSequenceAnimator->Play("minibossUIpop");
}

void EnemySpawner::ResumeAfterMiniboss() {
  spawnPaused = false;
  if (minibossDisplay) minibossDisplay->SetActive(false);
}

// ---- controls ----------------------------------------------------------------

void EnemySpawner::RestartLevel() {
  platform::Time::SetTimeScale(1);
  ClearAll();
  // A replay keeps its records and only rewinds; a live run drops them, so that a recording holds
  // one run.
  if (InReplay()) {
    playIndex = minibossPlayIndex = 0;
  } else {
    recordedSpawns.clear();
    recordedMinibossSteps.clear();
  }
  beatIndex = sequenceIndex = 0;
  if (minibossDisplay) minibossDisplay->SetActive(false);
  spawnPaused = false;
  // A freeze or a slow-down of the run before does not reach into the new one.
  StopRoutine(restore_);
  lanesFrozen = false;
  frozenBeats = 0;
  laneSpeed = 1;
  // The fighter, the controller and the strike zone start the run again.
  if (RunClock::Instance) RunClock::Instance->restartRun.Invoke();
}

void EnemySpawner::GoBackToMenu() {
  MenuAudio::Click();
  // PauseButtonClick may have left the scale at 0.
  platform::Time::SetTimeScale(1);
  const RunSetup* manager = RunSetup::Instance;
  gameObject().engine().LoadScene(manager ? manager->MenuSceneAfterRun() : scenes::kMetaGame);
}

void EnemySpawner::PauseButtonClick() {
  // The time scale itself is the pause state, so resuming sets 1 whatever the scale was before.
  if (platform::Time::timeScale() > 0) {
    platform::Time::SetTimeScale(0);
    if (pausePanel) pausePanel->SetActive(true);
  } else {
    platform::Time::SetTimeScale(1);
    if (pausePanel) pausePanel->SetActive(false);
  }
}

// ---- what the run and the fight below it say ----------------------------------------------

float EnemySpawner::Bpm() const { return RunClock::Bpm(); }
float EnemySpawner::BeatDuration() const { return RunClock::BeatDuration(); }
float EnemySpawner::SongTime() const { return RunClock::SongTime(); }
float EnemySpawner::PlayerX() const { return FighterPlace::X(); }
float EnemySpawner::FieldWidth() const { return LaneField::Width(); }
bool EnemySpawner::IsDoubleTempo() const { return RunClock::Instance && RunClock::Instance->doubleTempo; }

// Without a RunSetup these three answer false, which means a live run with neither a custom song
// nor a tournament.
bool EnemySpawner::InReplay() const { return RunSetup::Instance && RunSetup::Instance->replayMode; }
bool EnemySpawner::CustomSong() const { return RunSetup::Instance && RunSetup::Instance->customMode; }
bool EnemySpawner::InTournament() const { return RunSetup::Instance && RunSetup::Instance->tournamentMode; }

}  // namespace bb
