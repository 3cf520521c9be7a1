// A whole run in the headless backend, played by a simple player that acts
// once in the middle of every beat, recorded, then watched as a replay: the
// replay ends with the live run's score, kills and misses.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "combat/enemy.h"
#include "combat/lane_strikes.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "play/play_world.h"

namespace bb {
namespace {

// Drives two RecordedRun worlds one after the other and compares their RunResults. The constructor
// builds the same level, templates, zone and pools for both; a null argument gives a live run, a
// non-null one sets replayMode and feeds that result's spawns and actions back in. Play then steps
// the engine until the run ends: with autoplay it calls Act at most once per counted beat, without
// it no key is tapped and the actions come from the recording.
constexpr float kBpm = 120;
constexpr float kSongSeconds = 24;

struct RunResult {
  int score = 0;
  int kills = 0;
  int misses = 0;
  int damageTaken = 0;
  std::vector<RecordedBeatSpawn> spawns;
  std::vector<RecordedAction> actions;
  int played = 0;
};

// A chunk of eight beats: plain enemies and a sturdier one on both sides.
LevelEnemySet EnemySet() {
  auto entry = [](const char* kind, bool left) {
    SpawnInfo info;
    info.prefabPath = kind;
    info.isLeft = left;
    info.frontBox = 20;
    info.backBox = 20;
    return info;
  };
  EnemyChunk chunk;
  // Killing everything in one pass of the chunk is worth 3 * 10 for the Kappas plus 2 * 25 for the
  // Grolms, 80 points.
  chunk.spawnList = {BeatSpawnInfo{{entry("Kappa", true)}}, BeatSpawnInfo{},
                     BeatSpawnInfo{{entry("Kappa", false)}}, BeatSpawnInfo{},
                     BeatSpawnInfo{{entry("Grolm", true)}},  BeatSpawnInfo{{entry("Kappa", false)}},
                     BeatSpawnInfo{},                       BeatSpawnInfo{{entry("Grolm", false)}}};
  IntensityLevel level;
  level.difficulty = 0;
  level.enemyChunkList.push_back(chunk);
  LevelEnemySet set;
  set.intesityLevelList.push_back(level);
  return set;
}

class RecordedRun {
 public:
  test::PlayWorld world;
  EnemySpawner* spawner = nullptr;
  PlayerCharacter* fighter = nullptr;
  StrikeZone* zone = nullptr;

  explicit RecordedRun(const RunResult* replay) {
    auto& engine = world.engine;
    world.level->SetSong(test::ClickTrack("clicks", kSongSeconds, kBpm), kBpm);
    world.level->enemySet = EnemySet();
    world.level->chunkSet = LevelChunkSet{std::vector<int>(12, 0)};
    world.level->replayMode = replay != nullptr;
    for (const auto& [kind, health, value] : {std::tuple{"Kappa", 1, 10}, std::tuple{"Grolm", 2, 25}}) {
      const std::string name = kind;
      // Plain locals for the factory to capture by value, since the engine keeps it after this
      // loop pass has ended.
      const int startHealth = health, scoreValue = value;
      engine.RegisterTemplate(name, [=](platform::Engine& e, platform::GameObject* parent) {
        platform::GameObject* object = e.CreateObject(name, parent);
        auto* enemy = object->AddComponent<Enemy>();
        enemy->startHealth = startHealth;
        enemy->scoreValue = scoreValue;
        enemy->speed = 80;
        return object;
      });
    }
    world.MakeController(false);  // the real spawner, fighter and zone follow
    zone = engine.CreateObject("StrikeZone")->AddComponent<StrikeZone>();
    zone->fieldWidth = 1000;
    zone->zoneMaxWidth = 300;
    zone->baseReachLeft = zone->baseReachRight = 100;
    platform::GameObject* field = engine.CreateObject("Field");
    platform::GameObject* spawnerObject = engine.CreateObject("EnemySpawner");
    spawner = spawnerObject->AddComponent<EnemySpawner>();
    spawner->fieldRoot = field;
    // The names have to match the templates registered above and the prefabPath values in
    // EnemySet.
    spawner->poolSpecs = {{"Kappa", "Kappa", 10}, {"Grolm", "Grolm", 6}};
    spawnerObject->AddComponent<LaneStrikes>();
    fighter = engine.CreateObject("Fighter")->AddComponent<PlayerCharacter>();
    fighter->maxHealth = 50;
    fighter->lungeOffset = -20;
    if (replay) {
      // Both sources hold their own copy of the lists, so they do not depend on the RunResult
      // behind the pointer staying alive.
      spawner->replayBeatSpawns = [spawns = replay->spawns] { return spawns; };
      fighter->replayActions = [actions = replay->actions] { return actions; };
    }
  }

  RunResult Play(bool autoplay) {
    EXPECT_TRUE(world.StepUntilRunning());
    GameController& g = *world.controller;
    float previousTimer = g.beatTimer;
    int beat = 0, actedOn = -1;
    for (int frame = 0; frame < 40 * 30 && !g.runEnded(); ++frame) {
      // The timer falls only when a new beat begins, so a drop since the last frame counts one
      // beat.
      if (g.beatTimer < previousTimer) ++beat;
      previousTimer = g.beatTimer;
      // At 120 beats a minute a beat lasts 0.5 s, so the player acts from 0.2 s on; actedOn starts
      // at -1 so that beat 0 can be acted on too.
      if (autoplay && !g.initialising && beat != actedOn && g.beatTimer >= 0.4f * g.beatDuration) {
        actedOn = beat;
        Act(beat);
      }
      world.engine.Step();
    }
    EXPECT_TRUE(g.runEnded());
    // Filled by position: the order must follow the fields of RunResult, as swapped ints would
    // still compile.
    return {fighter->score, g.kills, g.misses, fighter->damageTaken, spawner->recordedSpawns,
            fighter->recordedActions, fighter->playIndex};
  }

 private:
  bool InReach(const Lane& lane) const {
    // An empty lane has a null head and counts as out of reach.
    return lane.head() && zone->Classify(lane.head()->DistanceToPlayer()) != ReachResult::NotReached;
  }

  // Strikes a head in reach, gathers force otherwise; every seventh beat a
  // second action in the same beat misses.
  void Act(int beat) {
    auto& input = world.engine.input();
    if (world.controller->syncPhase) {
      input.Tap("LeftArrow");
      return;
    }
    // With heads in reach on both sides the left one is struck first; the right one waits for a
    // later beat.
    if (InReach(spawner->leftLane)) {
      input.Tap("LeftArrow");
    } else if (InReach(spawner->rightLane)) {
      input.Tap("RightArrow");
    } else {
      input.Tap("UpArrow");
    }
    if (beat % 7 == 0) input.Tap("DownArrow");
  }
};

TEST(ReplayRun, RecordedRunPlayedBackEndsWithTheSameScoreKillsAndMisses) {
  RunResult live;
  {
    // The inner scope destroys the live world before the replay's world is built; only the copied
    // result passes between them.
    RecordedRun run(nullptr);
    live = run.Play(true);
  }
  // Without these checks two runs in which nothing happened would also compare as equal.
  EXPECT_GT(live.kills, 5);
  EXPECT_GT(live.misses, 0);
  EXPECT_GT(live.score, 0);
  ASSERT_FALSE(live.actions.empty());
  ASSERT_FALSE(live.spawns.empty());

  RecordedRun replay(&live);
  const RunResult watched = replay.Play(false);
  EXPECT_EQ(watched.played, static_cast<int>(live.actions.size()));
  EXPECT_EQ(watched.score, live.score);
  EXPECT_EQ(watched.kills, live.kills);
  EXPECT_EQ(watched.misses, live.misses);
  EXPECT_EQ(watched.damageTaken, live.damageTaken);
}

}  // namespace
}  // namespace bb
