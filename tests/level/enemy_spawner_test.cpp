// The spawner: pools, batches and their places, the chunk it plays, the beats
// it records and replays, clearing, the miniboss display and the controls.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/bonus_pickup.h"
#include "platform/log.h"
#include "platform/random.h"
#include "spawner_scene.h"

namespace bb {
namespace {

using platform::LogCapture;
using test::AsStandIn;
using test::Beat;
using test::Entry;
using test::LaneKinds;
using test::Level;
using test::SpawnerScene;
using test::StandInEnemy;

using Names = std::vector<std::string>;

class Spawner : public ::testing::Test {
 protected:
  // The level documents the run starts with.
  void Levels(std::vector<IntensityLevel> levels, std::vector<int> sequence) {
    scene.manager->enemySet = LevelEnemySet{std::move(levels)};
    scene.manager->chunkSet = LevelChunkSet{std::move(sequence)};
  }
  EnemySpawner& Start() { return scene.Start(); }
  // The map gives the size of each pool by kind, so a test can run a pool dry or set two kinds
  // with similar names side by side. The other overload leaves the sizes to the scene.
  EnemySpawner& Start(std::map<std::string, int> counts) { return scene.Start(std::move(counts)); }
  EnemySpawner& spawner() { return *scene.spawner; }
  // Object names of the kinds each recorded beat spawned, beat by beat.
  std::vector<Names> Recorded() {
    // Sides and identifiers are dropped and the order of entries is kept: a beat with a left Kappa
    // and a right Grolm reads {"Kappa", "Grolm"}.
    std::vector<Names> beats;
    for (const RecordedBeatSpawn& record : spawner().recordedSpawns) {
      Names kinds;
      for (const SpawnInfo& info : record.beat.enemies) kinds.push_back(info.prefabPath);
      beats.push_back(kinds);
    }
    return beats;
  }
  // GoogleTest builds a new fixture for each test, so lanes, pools and recordings in the scene do
  // not carry over from one test to the next.
  SpawnerScene scene;
};

// The 3 Kappas and 2 Grolms are the field's 5 children, parked inactive at x = -1000. A kind
// without a pool reads as size 0 instead of failing.
TEST_F(Spawner, PoolsHoldEveryEnemyOfTheRunInactiveUnderTheField) {
  LogCapture log;
  Start({{"Kappa", 3}, {"Grolm", 2}});
  EXPECT_TRUE(log.Contains("Preloaded"));
  EXPECT_EQ(spawner().PoolSize("Kappa"), 3u);
  EXPECT_EQ(spawner().PoolSize("Grolm"), 2u);
  EXPECT_EQ(spawner().PoolSize("Jumper"), 0u);
  ASSERT_EQ(scene.field->children().size(), 5u);
  for (const platform::GameObject* enemy : scene.field->children()) {
    EXPECT_FALSE(enemy->activeSelf());
    EXPECT_FLOAT_EQ(enemy->transform().localPosition.x, -1000);
  }
  EXPECT_EQ(EnemySpawner::Instance, &spawner());
}

// The manager has to be gone before Start, where the spawner looks for it and logs the miss. A
// beat after that must cope with having no chunk to play.
TEST_F(Spawner, WithoutALevelManagerItSaysSoAndSpawnsNothing) {
  scene.engine.Destroy(&scene.manager->gameObject());
  scene.engine.StepWithDelta(0);
  LogCapture log;
  Start();
  EXPECT_TRUE(log.Contains("LevelManager not found!"));
  EXPECT_EQ(scene.field->children().size(), 0u);
  spawner().OnBeat();
  EXPECT_TRUE(spawner().leftLane.empty());
}

// A side's first entry stands 50 units from the fighter and each further entry on that side 5
// units more. With the fighter at 10, the Kappa stands at -40 and the Grolm at -45: the Jumper
// listed between them goes right and uses up no place on the left.
TEST_F(Spawner, ALeftBatchStandsAtTheEdgeFiveApartAndAllButTheLastAreInGroup) {
  scene.playerX = 10;
  Start();
  // The part before the slash and the suffix do not change the pool used here: the enemy is a
  // plain Grolm, and _strong shows up as its Armored armour.
  SpawnInfo grolm = Entry("Enemies/Grolm_strong", true, 3, 4);
  grolm.bonusType = BonusType::Health;
  grolm.bonusAmount = 2;
  grolm.replayID = "id-grolm";
  spawner().SpawnBatch({Entry("Kappa", true, 1, 2), Entry("Jumper", false), grolm});
  ASSERT_EQ(LaneKinds(spawner().leftLane), (Names{"Kappa", "Grolm"}));
  auto* kappa = AsStandIn(spawner().leftLane.head());
  auto* heavy = AsStandIn(spawner().leftLane.tail());
  EXPECT_FLOAT_EQ(kappa->x(), 10 - 50);
  EXPECT_FLOAT_EQ(heavy->x(), 10 - 55);
  EXPECT_TRUE(kappa->inGroup);
  EXPECT_FALSE(heavy->inGroup);
  EXPECT_TRUE(kappa->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(kappa->boxForward, 1);
  EXPECT_FLOAT_EQ(kappa->boxBack, 2);
  EXPECT_EQ(heavy->armour, ArmourType::Armored);
  EXPECT_EQ(heavy->bonusType, BonusType::Health);
  EXPECT_EQ(heavy->bonusAmount, 2);
  EXPECT_EQ(heavy->replayId, "id-grolm");
  EXPECT_TRUE(heavy->isLeft);
  // The right entry went to its own side, alone, so not in a group.
  ASSERT_EQ(LaneKinds(spawner().rightLane), (Names{"Jumper"}));
  EXPECT_FLOAT_EQ(spawner().rightLane.head()->x(), 10 + 50);
  EXPECT_FALSE(spawner().rightLane.head()->inGroup);
  EXPECT_FALSE(spawner().rightLane.head()->isLeft);
}

// Places are counted by entry, not by enemy spawned. The Grolm is entry 2 on its side, so it
// stands at 50 + 2 * 5 = 60, and the place at 55 stays empty.
TEST_F(Spawner, AnEntryThatSpawnsNothingStillTakesItsPlaceInTheBatch) {
  Start();
  LogCapture log;
  // The lower-case kappa spawns nothing although a Kappa pool exists, so kind keys are
  // case-sensitive.
  spawner().SpawnBatch({Entry("Kappa_armor", false), Entry("", false), Entry("Grolm", false),
                        Entry("kappa", false), Entry("Unknown/Thing", false)});
  EXPECT_TRUE(log.Contains("NO SUCH ENEMY: "));
  EXPECT_EQ(log.Count("NO SUCH ENEMY"), 1u);  // unknown keys are silent
  ASSERT_EQ(LaneKinds(spawner().rightLane), (Names{"Kappa", "Grolm"}));
  EXPECT_FLOAT_EQ(spawner().rightLane.head()->x(), 50);
  EXPECT_FLOAT_EQ(spawner().rightLane.tail()->x(), 60);
  // The _armor suffix gives Shielded, whereas _strong gives Armored.
  EXPECT_EQ(AsStandIn(spawner().rightLane.head())->armour, ArmourType::Shielded);
  // k counts five right entries: the Grolm (k = 2) is still in the group.
  EXPECT_TRUE(spawner().rightLane.tail()->inGroup);
}

// The single Kappa serves both sides. The first left entry takes it, so the second left entry and
// the later right entry both find the pool empty.
TEST_F(Spawner, AnExhaustedPoolSkipsTheEntryAndOnTheRightSaysSo) {
  Start({{"Kappa", 1}});
  LogCapture log;
  spawner().SpawnBatch({Entry("Kappa", true), Entry("Kappa", true)});
  EXPECT_EQ(spawner().leftLane.size(), 1u);
  // A miss on the left leaves no log line, so the one line counted further down can only come from
  // the right entry.
  EXPECT_EQ(log.Lines().size(), 0u);
  spawner().SpawnBatch({Entry("Kappa", false)});
  EXPECT_TRUE(spawner().rightLane.empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Error);
}

// The edge is at -50 here. The Kappa at -55 is beyond it and still in its group, so the new Jumper
// goes ahead of it; the Grolm stands exactly on the edge, which does not count as outside, so the
// Jumper stays behind it.
TEST_F(Spawner, ANewBatchGoesInFrontOfAnEarlierBatchStillOutsideTheField) {
  Start();
  // The last entry spawned nothing, so the Kappa 5 units outside the edge is
  // the lane's last enemy and still in its group.
  spawner().SpawnBatch({Entry("Grolm", true), Entry("Kappa", true), Entry("", true)});
  spawner().SpawnBatch({Entry("Jumper", true)});
  EXPECT_EQ(LaneKinds(spawner().leftLane), (Names{"Grolm", "Jumper", "Kappa"}));
  // Once the group has walked inside the field the walk stops at it.
  for (LaneEnemy* enemy : spawner().leftLane) enemy->SetX(enemy->x() + 30);
  // The shift by 30 put the three enemies at -20, -20 and -25, all inside the edge, so this Kappa
  // joins at the tail.
  spawner().SpawnBatch({Entry("Kappa", true)});
  EXPECT_EQ(LaneKinds(spawner().leftLane), (Names{"Grolm", "Jumper", "Kappa", "Kappa"}));
  // A whole lane of group members outside the edge: the batch becomes the head.
  spawner().leftLane.Clear();
  spawner().SpawnBatch({Entry("Grolm", true), Entry("Grolm", true), Entry("", true)});
  // Moves the Grolms from -50 and -55 to -70 and -75. Without this the first would stand on the
  // edge and stop the walk, as in the first case.
  for (LaneEnemy* enemy : spawner().leftLane) enemy->SetX(enemy->x() - 20);
  spawner().SpawnBatch({Entry("Jumper", true)});
  EXPECT_EQ(LaneKinds(spawner().leftLane), (Names{"Jumper", "Grolm", "Grolm"}));
}

// Each entry is judged by its own side: the left Kappa blocks only the left Kappa_fast, while the
// right one of the same beat spawns.
TEST_F(Spawner, AFastKappaOnAnOccupiedSideSpawnsNothingButItsBeatIsPlayed) {
  Levels({Level(0, {Beat({Entry("Kappa", true)}), Beat({Entry("Kappa_fast", true), Entry("Kappa_fast", false)}),
                    Beat({Entry("Grolm", true)})})},
         {0});
  Start();
  spawner().OnBeat();
  spawner().OnBeat();
  EXPECT_EQ(LaneKinds(spawner().leftLane), (Names{"Kappa"}));
  // The empty right side takes its fast Kappa.
  EXPECT_EQ(LaneKinds(spawner().rightLane), (Names{"Kappa_fast"}));
  // The index has moved past the second beat although one of its entries was refused. That entry
  // is not tried again, and the next tick goes on to the Grolm.
  EXPECT_EQ(spawner().beatIndex, 2);
  spawner().OnBeat();
  EXPECT_EQ(LaneKinds(spawner().leftLane), (Names{"Kappa", "Grolm"}));
}

// Unlike a refused fast Kappa, a full field holds the whole beat back. The index stays at 1 until
// there is room, so no beat of the chunk is lost.
TEST_F(Spawner, AtMaxEnemiesTheSameBeatIsTriedOnTheNextTick) {
  Levels({Level(0, {Beat({Entry("Kappa", true)}), Beat({Entry("Grolm", false)})})}, {0});
  Start();
  spawner().maxEnemies = 1;
  spawner().OnBeat();
  spawner().OnBeat();
  EXPECT_EQ(spawner().beatIndex, 1);
  EXPECT_TRUE(spawner().rightLane.empty());
  // Takes the Kappa out of its lane and then gives it back to its pool, which brings the field
  // below the limit of 1 again.
  spawner().ReturnToPool(*spawner().leftLane.PopHead());
  spawner().OnBeat();
  EXPECT_EQ(LaneKinds(spawner().rightLane), (Names{"Grolm"}));
  // The tick that was held back left no record, so the Grolm's beat appears once, for the tick
  // that spawned it.
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Kappa"}, {"Grolm"}}));
}

// Kappa_ghost also starts with Kappa. Matching by the first fitting prefix would put the ghost
// into the Kappa pool, giving sizes 3 and 0 instead of 2 and 1, and later ghost entries would find
// nothing to spawn.
TEST_F(Spawner, AnEnemyGoesBackToThePoolItCameFromNotToTheOneItsNameStartsWith) {
  Levels({Level(0, {Beat({Entry("Kappa_ghost", true), Entry("Grolm_stone", false)})})}, {0});
  Start({{"Kappa", 2}, {"Kappa_ghost", 1}, {"Grolm", 1}, {"Grolm_stone", 1}});
  spawner().OnBeat();
  ASSERT_EQ(spawner().PoolSize("Kappa_ghost"), 0u);
  ASSERT_EQ(spawner().PoolSize("Grolm_stone"), 0u);
  spawner().ReturnToPool(*spawner().leftLane.PopHead());
  spawner().ReturnToPool(*spawner().rightLane.PopHead());
  EXPECT_EQ(spawner().PoolSize("Kappa_ghost"), 1u);
  EXPECT_EQ(spawner().PoolSize("Grolm_stone"), 1u);
  EXPECT_EQ(spawner().PoolSize("Kappa"), 2u);
  EXPECT_EQ(spawner().PoolSize("Grolm"), 1u);
}

// The pool holds a single pickup, so each of the three beats can spawn only if the same object
// came back usable from the beat before.
TEST_F(Spawner, ABonusPickupTakenOrMissedStaysInItsPoolAndIsSpawnedAgain) {
  scene.engine.RegisterTemplate("BonusPickup", [](platform::Engine& e, platform::GameObject* parent) {
    platform::GameObject* object = e.CreateObject("BonusPickup", parent);
    auto* pickup = object->AddComponent<BonusPickup>();
    pickup->pickupType = BonusType::ReachZone;
    pickup->speed = 160;  // the pool's walking speed
    return object;
  });
  Levels({Level(0, {Beat({Entry("BonusPickup", true)}), Beat({Entry("BonusPickup", true)}),
                    Beat({Entry("BonusPickup", true)})})},
         {0});
  Start({{"BonusPickup", 1}});
  spawner().OnBeat();
  auto* pickup = dynamic_cast<BonusPickup*>(spawner().leftLane.head());
  ASSERT_NE(pickup, nullptr);
  platform::GameObject* object = &pickup->gameObject();
  // Taken by a blow: the strikes drop it from the lane into its pool, and it hides a moment later.
  EXPECT_TRUE(pickup->TakeHit(AttackType::Hit, 1));
  spawner().ReturnToPool(*spawner().leftLane.PopHead());
  // Ten steps of 0.02 make 0.2 seconds, enough for the pickup to hide. It was already back in its
  // pool by then, so hiding must neither destroy it nor queue it a second time.
  for (int i = 0; i < 10; ++i) scene.engine.StepWithDelta(0.02f);
  ASSERT_EQ(scene.field->children().size(), 1u);  // the object lives on for the pool
  EXPECT_EQ(scene.field->children()[0], object);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(spawner().PoolSize("BonusPickup"), 1u);
  // Spawned again, it walks up to the fighter untaken: it strikes nothing and leaves its lane for its pool.
  spawner().OnBeat();
  ASSERT_EQ(spawner().leftLane.head(), pickup);
  // The blow's effects must not survive the pool: a pickup still marked as dying, or left without
  // its walking speed, would be useless when spawned again.
  EXPECT_FALSE(pickup->dying);
  EXPECT_GT(pickup->speed, 0);
  // Here the pickup removes itself from the lane and returns to its pool, while after the blow
  // above the test did both steps in place of the strikes.
  pickup->StrikePlayer();
  EXPECT_TRUE(spawner().leftLane.empty());
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(spawner().PoolSize("BonusPickup"), 1u);
  spawner().OnBeat();
  EXPECT_EQ(spawner().leftLane.head(), pickup);
}

// The identifier ties a spawned enemy to its entry in the recording, so the chunk's beat, the
// record and the enemy must all carry the same one, and two entries of a beat must differ.
TEST_F(Spawner, ASpawnedBeatGetsFreshIdentifiersInTheChunkTheRecordAndTheEnemies) {
  Levels({Level(0, {Beat({Entry("Kappa", true), Entry("Grolm", false)}), Beat({})})}, {0});
  Start();
  scene.songTime = 3.5f;
  spawner().OnBeat();
  spawner().OnBeat();  // a quiet beat is not recorded
  ASSERT_EQ(spawner().recordedSpawns.size(), 1u);
  const RecordedBeatSpawn& record = spawner().recordedSpawns[0];
  EXPECT_FLOAT_EQ(record.time, 3.5f);
  ASSERT_EQ(record.beat.enemies.size(), 2u);
  const std::vector<SpawnInfo>& chunkBeat = spawner().currentChunk->spawnList[0].enemies;
  // Holds because the new identifiers are written into the chunk's own beat as well as the record.
  // It has to be checked before the chunk comes round again and overwrites them.
  EXPECT_EQ(record.beat.enemies, chunkBeat);
  EXPECT_TRUE(platform::IsGuidText(record.beat.enemies[0].replayID));
  EXPECT_NE(record.beat.enemies[0].replayID, record.beat.enemies[1].replayID);
  EXPECT_EQ(spawner().leftLane.head()->replayId, record.beat.enemies[0].replayID);
  EXPECT_EQ(spawner().rightLane.head()->replayId, record.beat.enemies[1].replayID);
  // The chunk played again hands out new identifiers.
  const std::string first = record.beat.enemies[0].replayID;
  // The chunk has two beats, so this third tick is its first beat again. It also grows the list
  // that `record` refers into, which is why the old identifier was copied beforehand.
  spawner().OnBeat();
  ASSERT_EQ(spawner().recordedSpawns.size(), 2u);
  EXPECT_NE(spawner().recordedSpawns[1].beat.enemies[0].replayID, first);
}

// The five ticks play level 0's Kappa, then level 2's left and right Grolm twice over. Level 1 is
// not in the sequence, so no Jumper appears.
TEST_F(Spawner, TheSequenceIsPlayedInOrderAndItsLastChunkRepeats) {
  Levels({Level(0, {Beat({Entry("Kappa", true)})}), Level(1, {Beat({Entry("Jumper", true)})}),
          Level(2, {Beat({Entry("Grolm", true)}), Beat({Entry("Grolm", false)})}, true)},
         {0, 2});
  platform::Label* label = scene.engine.CreateObject("Diff")->AddComponent<platform::Label>("");
  scene.manager->difficulty = Difficulty::Normal;
  Start();
  // Set after Start, so the text checked below comes from the later change to level 2.
  spawner().difficultyLabel = label;
  for (int beat = 0; beat < 5; ++beat) {
    spawner().OnBeat();
    // Both lanes are emptied after each tick so that neither the enemy limit nor an empty pool can
    // hold back a later beat.
    for (Lane* lane : {&spawner().leftLane, &spawner().rightLane}) {
      while (LaneEnemy* enemy = lane->PopHead()) spawner().ReturnToPool(*enemy);
    }
  }
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Kappa"}, {"Grolm"}, {"Grolm"}, {"Grolm"}, {"Grolm"}}));
  EXPECT_EQ(spawner().recordedSpawns[3].beat.enemies[0].isLeft, true);  // from its first beat again
  EXPECT_EQ(label->text, "Diff: 2");
  // Level 2's chunk is played twice here, yet the call is made once: repeating a chunk does not
  // announce its tempo again.
  EXPECT_EQ(scene.doubleTempoCalls, 1);  // the double-tempo level's chunk only
}

// No level answers to 7, so the third tick falls back to the chunk already loaded and plays its
// Kappa again.
TEST_F(Spawner, AnEntryMatchingNoLevelReplaysThePreviousChunkFromItsStart) {
  Levels({Level(0, {Beat({Entry("Kappa", true)}), Beat({Entry("Grolm", true)})})}, {0, 7});
  Start();
  spawner().OnBeat();
  spawner().OnBeat();
  spawner().OnBeat();
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Kappa"}, {"Grolm"}, {"Kappa"}}));
  // The unmatched entry still counts as used, so the sequence does not get stuck asking for it.
  EXPECT_EQ(spawner().sequenceIndex, 2);
}

// Both window bounds are inclusive, and the levels are gone through to the end instead of stopping
// at the first fit. Loudness 1 fits the window 0 to 1 and the window 1 to 2, so both are logged
// and the later one, with the Grolm, stays.
TEST_F(Spawner, ACustomSongPicksByLoudnessAndTheLaterOfTwoWindowsOnTheirBound) {
  IntensityLevel quiet = Level(0, {Beat({Entry("Kappa", true)})});
  quiet.minMag = 0;
  quiet.maxMag = 1;
  IntensityLevel loud = Level(1, {Beat({Entry("Grolm", true)})});
  loud.minMag = 1;
  loud.maxMag = 2;
  Levels({quiet, loud}, {});
  scene.manager->customMode = true;
  Start();
  EXPECT_EQ(spawner().currentChunk, nullptr);  // the game controller picks the first one
  LogCapture log;
  scene.magnitude = 1;
  spawner().ChooseChunkByMagnitude();
  EXPECT_TRUE(log.Contains("Current avg mag: 1"));
  EXPECT_TRUE(log.Contains("Setting spawn chunk custom. Difficulty: 0"));
  EXPECT_TRUE(log.Contains("Setting spawn chunk custom. Difficulty: 1"));
  spawner().OnBeat();
  // Used up: the next tick asks the loudness again; no frames left (NaN) and
  // out-of-window loudness both keep the chunk, from its first beat.
  scene.magnitude = std::numeric_limits<float>::quiet_NaN();
  spawner().OnBeat();
  scene.magnitude = 0.5f;
  spawner().OnBeat();
  scene.magnitude = 9;
  spawner().OnBeat();
  // Tick by tick: loudness 1 chose the Grolm, NaN fits no window and keeps it, 0.5 fits only the
  // quiet level and switches to the Kappa, and 9 fits none and keeps that.
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Grolm"}, {"Grolm"}, {"Kappa"}, {"Kappa"}}));
  EXPECT_EQ(scene.doubleTempoCalls, 0);
}

// Start has already taken entry 0 of the sequence, so the call made once the song is ready moves
// on to entry 1 before any beat is played. That is why the first recorded kind is the Grolm.
TEST_F(Spawner, ATournamentSkipsItsFirstChunkUntilARestart) {
  Levels({Level(0, {Beat({Entry("Kappa", true)})}), Level(1, {Beat({Entry("Grolm", true)})})}, {0, 1});
  scene.manager->customMode = true;
  scene.manager->tournamentMode = true;
  Start();
  // The song is ready: the game controller takes the next chunk of the sequence.
  spawner().NextChunkFromSequence();
  spawner().OnBeat();
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Grolm"}}));
  // A restart re-picks through the game controller, which asks by loudness:
  // in a tournament that is the sequence again, from its first entry.
  scene.clock->restartRun.Add([&] { spawner().ChooseChunkByMagnitude(); });
  spawner().RestartLevel();
  EXPECT_TRUE(spawner().recordedSpawns.empty());
  EXPECT_TRUE(spawner().leftLane.empty());
  // A Kappa here shows that the sequence was back at its first entry for the pick made during the
  // restart; otherwise the Grolm would play again.
  spawner().OnBeat();
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Kappa"}}));
}

// Beats fall due by the song's time, not by the engine's deltas, so even steps of 0 spawn them.
TEST_F(Spawner, AReplaySpawnsItsRecordedBeatsOnePerFrameFromTheFrameOfTheirTime) {
  auto record = [](float time, std::string path, std::string id) {
    SpawnInfo info = Entry(std::move(path), true);
    info.replayID = std::move(id);
    return RecordedBeatSpawn{Beat({info}), time};
  };
  // Two beats share time 1, so the second has to wait for the next frame. The third step at time 1
  // then finds nothing due, since the Jumper belongs to time 2.
  scene.replaySpawns = {record(1, "Kappa", "k1"), record(1, "Grolm", "g1"), record(2, "Jumper", "j1")};
  scene.manager->replayMode = true;
  Levels({Level(0, {Beat({Entry("Kappa", false)})})}, {0});
  Start();
  spawner().OnBeat();  // the chunk is never spawned in a replay
  EXPECT_TRUE(spawner().rightLane.empty());

  scene.songTime = 0.99f;
  scene.engine.StepWithDelta(0.01);
  EXPECT_TRUE(spawner().leftLane.empty());  // not before its time
  scene.songTime = 1;  // the frame it was spawned in, as in the recorded run
  // The comparison includes equality: a beat at 1 spawns when the song stands at exactly 1.
  scene.engine.StepWithDelta(0);
  EXPECT_EQ(LaneKinds(spawner().leftLane), (Names{"Kappa"}));
  EXPECT_EQ(spawner().leftLane.head()->replayId, "k1");
  scene.engine.StepWithDelta(0);
  scene.engine.StepWithDelta(0);
  EXPECT_EQ(spawner().leftLane.size(), 2u);
  EXPECT_EQ(spawner().playIndex, 2);
  scene.songTime = 2.5f;
  scene.engine.StepWithDelta(0);
  EXPECT_EQ(spawner().leftLane.size(), 3u);
  EXPECT_EQ(spawner().recordedSpawns.size(), 3u);  // playing records nothing new

  // A restart plays the replay again from its first beat.
  spawner().RestartLevel();
  EXPECT_EQ(spawner().playIndex, 0);
  // In a replay the list is the script being played, so a restart rewinds the index and keeps the
  // list, whereas a restart of a normal run empties it.
  EXPECT_EQ(spawner().recordedSpawns.size(), 3u);
}

// The Kappa and the Grolm come from the same batch as the miniboss and were placed just before it,
// so even they count as already in the lanes.
TEST_F(Spawner, AMinibossMakesTheEnemiesAlreadyInTheLanesRetreat) {
  Levels({Level(0, {Beat({Entry("Kappa", true), Entry("Grolm", true), Entry("Miniboss", false)})})}, {0});
  Start();
  platform::GameObject* display = scene.engine.CreateObject("MinibossDisplay");
  // Hidden first, so that finding it active later shows the miniboss's arrival turned it on.
  display->SetActive(false);
  spawner().minibossDisplay = display;
  spawner().OnBeat();
  EXPECT_TRUE(spawner().leftLane.empty());
  ASSERT_EQ(LaneKinds(spawner().rightLane), (Names{"Miniboss"}));
  // The retreating enemies have left their lanes, so they are found through the field, which stays
  // the parent of the pooled objects.
  int retreated = 0;
  for (platform::GameObject* object : scene.field->children()) {
    retreated += object->GetComponent<StandInEnemy>()->retreats;
  }
  EXPECT_EQ(retreated, 2);
  EXPECT_EQ(spawner().PoolSize("Kappa"), 4u);  // back in their pools
  EXPECT_TRUE(spawner().spawnPaused);
  EXPECT_TRUE(display->activeSelf());
  ASSERT_EQ(spawner().recordedMinibossSteps.size(), 1u);
  // Outside a replay the miniboss makes up its own steps, and those are what gets recorded for a
  // later replay to hand back.
  EXPECT_EQ(spawner().recordedMinibossSteps[0], AsStandIn(spawner().rightLane.head())->ownSteps);

  // Undoes both effects of the arrival, the pause and the display. Until this call the pause keeps
  // further beats from spawning.
  spawner().ResumeAfterMiniboss();
  EXPECT_FALSE(spawner().spawnPaused);
  EXPECT_FALSE(display->activeSelf());
}

// Recorded step lists are handed out in order of arrival, one per miniboss, and minibossPlayIndex
// counts those used. With a single list, the first miniboss gets it and the second finds none
// left.
TEST_F(Spawner, AReplayedMinibossFightsWithItsRecordedSteps) {
  const MinibossSteps recorded{{MinibossStep::None, MinibossStep::Armor, MinibossStep::Armor}};
  scene.replaySteps = {recorded};
  scene.manager->replayMode = true;
  Start();
  spawner().SpawnBatch({Entry("Miniboss", true)});
  auto* boss = AsStandIn(spawner().leftLane.head());
  ASSERT_NE(boss, nullptr);
  EXPECT_TRUE(boss->appliedSnapshot);
  EXPECT_EQ(boss->steps, recorded);
  EXPECT_EQ(spawner().minibossPlayIndex, 1);
  // A second one, past the recorded lists, makes and records its own.
  spawner().ReturnToPool(*spawner().leftLane.PopHead());
  spawner().SpawnBatch({Entry("Miniboss", true)});
  EXPECT_FALSE(AsStandIn(spawner().leftLane.head())->appliedSnapshot);
  EXPECT_EQ(spawner().recordedMinibossSteps.size(), 2u);
}

// Null is padding and is hidden through alpha 0, while None is a real step with a picture of its
// own.
TEST_F(Spawner, TheStepDisplayShowsEachStepsPictureAndHidesPadding) {
  Start();
  std::vector<platform::Image*> icons;
  for (int i = 0; i < 4; ++i) icons.push_back(scene.engine.CreateObject("Icon")->AddComponent<platform::Image>());
  // A dim, half-transparent start value, so the last check proves that showing a step also
  // restores full opaque white. Otherwise an icon hidden earlier would stay invisible.
  icons[3]->color = {0.2f, 0.2f, 0.2f, 0.5f};
  spawner().stepIcons = icons;
  spawner().noneStepSprite = "ui/step_none";
  spawner().jumpStepSprite = "ui/step_jump";
  spawner().armorStepSprite = "ui/step_armor";
  spawner().ShowMinibossSequence({MinibossStep::Jump, MinibossStep::Armor, MinibossStep::Null, MinibossStep::None});
  EXPECT_EQ(icons[0]->picture, "ui/step_jump");
  EXPECT_EQ(icons[1]->picture, "ui/step_armor");
  EXPECT_EQ(icons[2]->color.a, 0);
  EXPECT_EQ(icons[3]->picture, "ui/step_none");
  EXPECT_EQ(icons[3]->color, (platform::Color{1, 1, 1, 1}));
}

// The two names share a beginning, so a loose match would let the fast one land in the Kappa pool.
TEST_F(Spawner, ReturningToAPoolGoesByTheObjectsNameAndNeverQueuesTwice) {
  Start({{"Kappa", 1}, {"Kappa_fast", 1}});
  spawner().SpawnBatch({Entry("Kappa", true), Entry("Kappa_fast", false)});
  EXPECT_EQ(spawner().PoolSize("Kappa"), 0u);
  LaneEnemy* fast = spawner().rightLane.head();
  spawner().ReturnToPool(*fast);
  // The repeated return must change nothing: an object queued twice could be handed out for two
  // entries at once.
  spawner().ReturnToPool(*fast);
  EXPECT_EQ(spawner().PoolSize("Kappa_fast"), 1u);
  EXPECT_EQ(spawner().PoolSize("Kappa"), 0u);
  // Returning does not take it out of its lane: the caller does.
  EXPECT_TRUE(spawner().rightLane.Contains(*fast));
  StandInEnemy& stranger = scene.PutInLane(spawner().leftLane, -10);
  spawner().ReturnToPool(stranger);
  // The stranger belongs to no pool and the only Kappa is still out, so the size must stay 0.
  EXPECT_EQ(spawner().PoolSize("Kappa"), 0u);
}

// The two calls differ in what happens to the objects. Both empty the lanes and refill the pools,
// but a retreat leaves the enemies active to walk off, while clearing switches them off at once.
TEST_F(Spawner, ClearAllDeactivatesEveryEnemyAndRetreatAllSendsThemOff) {
  Start();
  spawner().SpawnBatch({Entry("Kappa", true), Entry("Grolm", true), Entry("Jumper", false)});
  spawner().RetreatAll();
  EXPECT_TRUE(spawner().spawnPaused);
  EXPECT_TRUE(spawner().leftLane.empty());
  EXPECT_TRUE(spawner().rightLane.empty());
  // They walk off and deactivate themselves; until then they are still active.
  int active = 0;
  for (platform::GameObject* object : scene.field->children()) active += object->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 3);
  EXPECT_EQ(spawner().PoolSize("Kappa"), 4u);

  spawner().SpawnBatch({Entry("Kappa", true), Entry("Grolm", false)});
  spawner().ClearAll();
  // This covers the Jumper too, which left its lane in the earlier retreat and was not spawned
  // again, so clearing must reach beyond the lanes.
  for (platform::GameObject* object : scene.field->children()) EXPECT_FALSE(object->activeSelf());
  EXPECT_TRUE(spawner().leftLane.empty());
  EXPECT_TRUE(spawner().rightLane.empty());
  // Full sizes, not larger ones: enemies already queued by the retreat are not queued again by the
  // clearing.
  EXPECT_EQ(spawner().PoolSize("Kappa"), 4u);
  EXPECT_EQ(spawner().PoolSize("Grolm"), 4u);
  EXPECT_EQ(spawner().PoolSize("Jumper"), 2u);
}

TEST_F(Spawner, RemoveByIdTakesOnlyTheChargerWithThatIdentifier) {
  Start();
  spawner().SpawnBatch({Entry("Kappa", true), Entry("Kappa", false), Entry("Grolm", false)});
  AsStandIn(spawner().rightLane.tail())->chargerId = "charger-1";
  // An empty identifier and an unknown one both remove nothing, which leaves the two right enemies
  // in place.
  spawner().RemoveById("");
  spawner().RemoveById("charger-2");
  EXPECT_EQ(spawner().rightLane.size(), 2u);
  spawner().RemoveById("charger-1");
  EXPECT_EQ(LaneKinds(spawner().rightLane), (Names{"Kappa"}));
  EXPECT_EQ(spawner().PoolSize("Grolm"), 4u);
}

// Of the three ticks only the first spawns: a chunk set directly is not repeated when used up,
// unlike the last chunk of a sequence.
TEST_F(Spawner, SetChunkPlaysTheTutorialsChunkOnceAndResetChunkStops) {
  Levels({Level(0, {Beat({Entry("Jumper", true)})})}, {0});
  Start();
  spawner().SpawnBatch({Entry("Grolm", true)});
  spawner().SetChunk(EnemyChunk{{Beat({Entry("Kappa", true)})}});
  EXPECT_TRUE(spawner().leftLane.empty());  // cleared
  spawner().OnBeat();
  spawner().OnBeat();
  spawner().OnBeat();
  EXPECT_EQ(Recorded(), (std::vector<Names>{{"Kappa"}}));
  spawner().ResetChunk();
  EXPECT_EQ(spawner().currentChunk, nullptr);
  spawner().OnBeat();
  EXPECT_EQ(spawner().recordedSpawns.size(), 1u);
  spawner().SetChunkSet(LevelChunkSet{{0}});
  // Needed after ResetChunk, which left no current chunk. The new sequence's entry 0 leads to the
  // level with the Jumper.
  spawner().NextChunkFromSequence();
  spawner().OnBeat();
  EXPECT_EQ(Recorded().back(), (Names{"Jumper"}));
}

// Checks the two blocks one after the other: test mode first, then, with it switched off, the
// pause alone.
TEST_F(Spawner, NothingSpawnsInTestModeOrWhileSpawningIsPaused) {
  Levels({Level(0, {Beat({Entry("Kappa", true)})})}, {0});
  Start();
  bool& testMode = scene.clock->testMode;
  testMode = true;
  spawner().FreezeLanes();
  spawner().OnBeat();
  spawner().OnBeat();
  EXPECT_TRUE(spawner().AreLanesFrozen());  // test mode skips the countdown too
  testMode = false;
  spawner().SetSpawnPaused(true, true);
  spawner().OnBeat();
  EXPECT_TRUE(spawner().leftLane.empty());
  // The index has not moved, so the blocked ticks used up no beats and the chunk would start from
  // its first one.
  EXPECT_EQ(spawner().beatIndex, 0);
}

TEST_F(Spawner, RestartStartsTheRunAfreshAndTheControlsSetTheTimeScale) {
  Levels({Level(0, {Beat({Entry("Kappa", true)}), Beat({Entry("Kappa", true)})})}, {0});
  Start();
  // The fighter, the controller and the zone start again on the run clock's news.
  int restarts = 0;
  scene.clock->restartRun.Add([&] { ++restarts; });
  spawner().OnBeat();
  // The miniboss leaves a spawn pause and a recorded step list behind. Together with the frozen
  // lanes and the stopped time, this gives the restart something to undo in each of the checks
  // below.
  spawner().SpawnBatch({Entry("Miniboss", false)});
  spawner().FreezeLanes();
  platform::GameObject* panel = scene.engine.CreateObject("Pause");
  panel->SetActive(false);
  spawner().pausePanel = panel;
  spawner().PauseButtonClick();
  EXPECT_EQ(platform::Time::timeScale(), 0);
  EXPECT_TRUE(panel->activeSelf());

  spawner().RestartLevel();
  EXPECT_EQ(platform::Time::timeScale(), 1);
  EXPECT_TRUE(spawner().leftLane.empty());
  EXPECT_TRUE(spawner().rightLane.empty());
  EXPECT_TRUE(spawner().recordedSpawns.empty());
  EXPECT_TRUE(spawner().recordedMinibossSteps.empty());
  EXPECT_EQ(spawner().beatIndex, 0);
  EXPECT_EQ(spawner().sequenceIndex, 0);
  EXPECT_FALSE(spawner().spawnPaused);
  EXPECT_FALSE(spawner().AreLanesFrozen());
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 1);
  // The listeners are told exactly once per restart, so the objects that reset themselves on this
  // event do not do it twice.
  EXPECT_EQ(restarts, 1);

  // The restart left time running, so the first click pauses again and the second resumes and
  // closes the panel.
  spawner().PauseButtonClick();
  spawner().PauseButtonClick();
  EXPECT_EQ(platform::Time::timeScale(), 1);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Spawner, BackToTheMenuTheRunCameFrom) {
  // Each possible menu is registered, so a wrong choice would show up as a different active scene.
  for (const char* scene_name : {"MetaGame", "MetaGameCustom", "TournamentScene"}) {
    scene.engine.RegisterScene(scene_name, [](platform::Engine&) {});
  }
  Start();
  scene.manager->customMode = true;
  // Imitates leaving from the pause panel. The time scale is global, so without setting it back to
  // 1 the menu would open with time stopped.
  platform::Time::SetTimeScale(0);
  spawner().GoBackToMenu();
  EXPECT_EQ(platform::Time::timeScale(), 1);
  scene.engine.StepWithDelta(0);
  EXPECT_EQ(scene.engine.activeScene(), "MetaGameCustom");
}

}  // namespace
}  // namespace bb
