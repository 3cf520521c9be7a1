/*
 * Checks that event hubs pass a song's frames, onsets, beats, changes and end to their listeners
 * at the right frame and in the right order. Each test builds a HubWorld, adds hubs and listeners,
 * and calls Load, which saves the prepared cache and loads a silent clip whose results then come
 * from that file. Beats, onsets and changes must therefore be put in the cache before Load. Where
 * a test needs playback it steps the engine, and one test calls a dispatch directly with chosen
 * positions.
 */
#include "analysis/analysis_events.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/analysis_cache.h"
#include "analysis/song_world.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace bb::analysis {
namespace {

constexpr int kFrames = 600;

// A ready song whose results are known: read from a cache written by the test. Beats
// every 20 frames, onsets and changes where the test puts them.
struct HubWorld {
  // Declared first, so it is destroyed last and the folder outlives the world.
  bb::test::TempFolder folder{"bb-hubs"};
  test::SongWorld world;
  AnalysisCache cache;

  HubWorld() {
    // The data folder is a static setting, so it has to point at the temporary folder before Load
    // saves the cache.
    platform::Paths::SetDataFolder(folder.path());
    world.analyzer->SetCacheAnalysis(true);
    cache.name = "known";
    cache.length = kFrames;
    // This order fixes the indices the tests use to place onsets: 0 low, 1 mid, 2 high, 3 all.
    for (const char* name : {"low", "mid", "high", "all"}) {
      StoredBand band;
      band.name = name;
      band.magnitude = band.flux = band.magnitudeSmooth = band.magnitudeAvg = std::vector<float>(kFrames, 1.0f);
      cache.analyses.push_back(std::move(band));
    }
  }
  void WithBeats() {
    for (int f = 0; f < kFrames; f += 20) {
      cache.beatFrames.push_back(f);
      // The values are length, tempo and frame. The length 20 matches the step of the loop, and
      // the beat's own index equals the frame it is stored under.
      cache.beats.emplace_back(f, Beat{20, 90, f});
    }
  }
  AnalysisEvents* AddHub(int offset = 0) {
    auto* hub = world.engine.CreateObject("hub")->AddComponent<AnalysisEvents>();
    hub->offset = offset;
    return hub;
  }
  void Load() {
    const auto clip = test::Silence("known", kFrames * test::kFrame);
    // The digest is taken from the very clip that is loaded below, so the stored results belong to
    // its samples.
    cache.content = AnalysisCache::ContentDigest(clip->Samples());
    // A failed ASSERT leaves only Load, not the test that called it, so later expectations of that
    // test still run.
    ASSERT_TRUE(cache.Save());
    world.Load(clip);
    ASSERT_TRUE(world.analyzer->analysisComplete());
  }
};

TEST(AnalysisEvents, AHubWithOffsetHearsEveryFrameAheadButNeverFrameOffset) {
  struct Case {
    int offset;
    int held;  // what the hub holds after the first dispatch
  };
  // 400 is cut to 275 and -3 is raised to 0; the dispatch writes the value it uses back to the
  // hub's offset.
  for (const Case c : {Case{0, 0}, Case{5, 5}, Case{400, 275}, Case{-3, 0}}) {
    HubWorld h;
    auto* hub = h.AddHub(c.offset);
    std::vector<int> frames;
    hub->onFrameChanged.AddListener([&](int frame, int) { frames.push_back(frame); });
    h.Load();
    h.world.engine.StepFrames(2);  // ready, not playing: the catch-up of frames 0 ... offset - 1
    EXPECT_EQ(hub->offset, c.held);
    h.world.analyzer->Play();
    h.world.engine.StepFrames(10);

    std::vector<int> expected;
    for (int f = 0; f < c.held; ++f) expected.push_back(f);
    // Playback begins with frame 1, heard as 1 + held, so frame held itself falls between the
    // catch-up and playback. Offset 5 gives 0 ... 4 and then 6 ... 15.
    for (int j = 1; j <= 10; ++j) expected.push_back(j + c.held);
    EXPECT_EQ(frames, expected) << "offset " << c.offset;
  }
}

TEST(AnalysisEvents, FramesSkippedByAHitchStillArriveInOrder) {
  HubWorld h;
  auto* hub = h.AddHub(3);
  std::vector<int> frames;
  hub->onFrameChanged.AddListener([&](int frame, int) { frames.push_back(frame); });
  h.Load();
  h.world.analyzer->Play();
  h.world.engine.StepFrames(2);
  frames.clear();
  h.world.engine.StepWithDelta(0.5);  // 15 frames at once
  std::vector<int> expected;
  // Playback stood at frame 2, so the jump covers 3 ... 17, which a hub with offset 3 hears as 6
  // ... 20.
  for (int j = 3; j <= 17; ++j) expected.push_back(j + 3);
  EXPECT_EQ(frames, expected);
}

TEST(AnalysisEvents, AHubAddedLateHearsOfTheSongAtOnce) {
  HubWorld h;
  std::vector<std::pair<std::string, int>> early, late;
  auto* first = h.AddHub();
  first->onNewSong.AddListener([&](std::string name, int frames) { early.emplace_back(name, frames); });
  h.Load();
  // Loading alone raises the event; no engine step is needed.
  EXPECT_EQ(early, (std::vector<std::pair<std::string, int>>{{"known", kFrames}}));

  auto* object = h.world.engine.CreateObject("late");
  // Inactive while the listener is attached, because activation is what raises onNewSong for a hub
  // that missed the load.
  object->SetActive(false);
  auto* second = object->AddComponent<AnalysisEvents>();
  second->onNewSong.AddListener([&](std::string name, int frames) { late.emplace_back(name, frames); });
  EXPECT_TRUE(late.empty());
  object->SetActive(true);
  EXPECT_EQ(late, (std::vector<std::pair<std::string, int>>{{"known", kFrames}}));
  EXPECT_EQ(second->totalFrames, kFrames);
  const auto& hubs = AnalysisEvents::_eventProviders();
  ASSERT_EQ(hubs.size(), 2u);
  EXPECT_EQ(hubs[0], first);
  EXPECT_EQ(hubs[1], second);
  object->SetActive(false);
  // Deactivating takes the hub off the list again, though its object still exists.
  EXPECT_EQ(AnalysisEvents::_eventProviders().size(), 1u);
}

TEST(AnalysisEvents, OnsetsBeatsAndChangesOfAFrame) {
  HubWorld h;
  h.WithBeats();
  // An Onset holds its frame, strength and rank; the frame is given twice, as key and as index.
  h.cache.analyses[0].onsets.Set(5, Onset{5, 4.0f, 3});   // low
  h.cache.analyses[2].onsets.Set(5, Onset{5, 6.0f, 1});   // high
  h.cache.analyses[3].onsets.Set(5, Onset{5, 0.0f, 2});   // all, strength 0: no event
  h.cache.analyses[1].onsets.Set(7, Onset{7, 2.0f, 5});   // mid
  h.cache.changeFrames = {6};
  h.cache.changes = {{6, -3.5f}};
  auto* hub = h.AddHub(0);
  std::vector<std::pair<int, OnsetType>> onsets;
  std::vector<int> beats;
  std::vector<std::pair<int, float>> changes;
  hub->onOnset.AddListener([&](OnsetType type, Onset onset) { onsets.emplace_back(onset.index, type); });
  hub->onBeat.AddListener([&](Beat beat) { beats.push_back(beat.index); });
  hub->onChange.AddListener([&](int frame, float value) { changes.emplace_back(frame, value); });
  h.Load();
  h.world.analyzer->Play();
  // Frames 1 ... 45 take in the beats at 20 and 40 but stop short of 60.
  h.world.engine.StepFrames(45);

  EXPECT_EQ(onsets, (std::vector<std::pair<int, OnsetType>>{{5, OnsetType::Low}, {5, OnsetType::High}, {7, OnsetType::Mid}}));
  EXPECT_EQ(beats, (std::vector<int>{20, 40}));  // frame 0 is never raised with offset 0
  EXPECT_EQ(changes, (std::vector<std::pair<int, float>>{{6, -3.5f}}));
}

TEST(AnalysisEvents, ListenersCountedOnlyByAddAndRemove) {
  HubWorld h;
  h.cache.analyses[0].onsets.Set(5, Onset{5, 4.0f, 3});
  auto* hub = h.AddHub(0);
  int heard = 0;
  const auto id = hub->onOnset.AddListener([&](OnsetType, Onset) { ++heard; });
  hub->onOnset.RemoveAllListeners();  // the count stays 1: the dispatch still looks
  EXPECT_EQ(hub->onOnset.listenerCount, 1);
  hub->onOnset.RemoveListener(id);
  EXPECT_EQ(hub->onOnset.listenerCount, 1) << "already gone: nothing removed";
  h.Load();
  h.world.analyzer->Play();
  // Ten steps pass the onset at frame 5, so the event has its occasion and silence proves the
  // listener is gone.
  h.world.engine.StepFrames(10);
  EXPECT_EQ(heard, 0);
}

TEST(AnalysisEvents, SubBeatsOfAJumpComeInTheOrderTwoOneThree) {
  HubWorld h;
  h.WithBeats();
  auto* hub = h.AddHub();
  h.Load();
  std::vector<std::pair<int, int>> heard;  // beat frame, sub-beat
  hub->onSubBeat.AddListener([&](Beat beat, int sub) { heard.emplace_back(beat.index, sub); });
  const SongAnalyzer& a = *h.world.analyzer;
  // Set by hand so the jump starts at a known timing: going from 0.1 to 0.85 passes sub-beats 1, 2
  // and 3 in one call.
  hub->lastBeatTiming = 0.1f;
  hub->DispatchBeatTiming(a, 37.0f);  // 0.85 of the beat from 20 to 40
  EXPECT_FLOAT_EQ(hub->lastBeatTiming, 0.85f);
  // Frame 41 is 0.05 into the beat from 40 to 60. The timing drops from 0.85, and the new beat is
  // reported as sub-beat 0.
  hub->DispatchBeatTiming(a, 41.0f);  // a new beat
  hub->DispatchBeatTiming(a, 46.0f);  // 0.3
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{20, 2}, {20, 1}, {20, 3}, {40, 0}, {40, 1}}));
}

TEST(AnalysisEvents, TimingWithoutBeatsReportsAnEmptyBeat) {
  HubWorld h;
  auto* hub = h.AddHub(4);
  std::vector<std::tuple<int, float, float>> updates;  // frame, beat length, timing
  int beats = 0;
  hub->onBeat.AddListener([&](Beat) { ++beats; });
  hub->onTimingUpdate.AddListener(
      [&](int frame, float, float length, float timing) { updates.emplace_back(frame, length, timing); });
  h.Load();
  h.world.analyzer->Play();
  h.world.engine.StepFrames(3);
  ASSERT_FALSE(updates.empty());
  // Three steps reach frame 3 and the offset adds 4. Updates go on without beats, with length and
  // timing 0.
  EXPECT_EQ(updates.back(), std::make_tuple(3 + 4, 0.0f, 0.0f));
  EXPECT_EQ(beats, 0);
}

TEST(AnalysisEvents, EverySongEndReachesEveryHub) {
  HubWorld h;
  auto* a = h.AddHub();
  auto* b = h.AddHub();
  std::string order;
  a->onSongEnded.Add([&] { order += "a"; });
  b->onSongEnded.Add([&] { order += "b"; });
  h.Load();
  h.world.analyzer->Play();
  h.world.engine.StepFrames(kFrames);
  // Each hub is told once, in the order the hubs were added.
  EXPECT_EQ(order, "ab");
  EXPECT_EQ(h.world.ended, 1);
}

}  // namespace
}  // namespace bb::analysis
