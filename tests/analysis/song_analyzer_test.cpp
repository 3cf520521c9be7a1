#include "analysis/song_analyzer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "analysis/analysis_cache.h"
#include "analysis/analysis_events.h"
#include "analysis/song_world.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb::analysis {
namespace {

using test::Clicks;
using test::kFrame;
using test::Silence;
using test::SongWorld;

TEST(SongAnalyzer, WholeSongIsAnalysedOnTheWorkerAndReportedOnce) {
  SongWorld w;
  auto clip = Clicks("clicks", 30, 2);
  w.analyzer->NewSong(clip);
  EXPECT_FALSE(w.analyzer->songReady());
  ASSERT_TRUE(w.StepUntilReady());
  w.engine.StepFrames(3);

  const auto& a = *w.analyzer;
  EXPECT_EQ(w.loaded, 1);
  EXPECT_TRUE(a.analysisComplete());
  EXPECT_EQ(a.totalFrames(), 30 * test::kRate / kFrame);
  EXPECT_EQ(a.lastAnalyzedFrame(), a.totalFrames() - 1);
  EXPECT_FLOAT_EQ(a.frameLength(), 1.0f / 30);
  EXPECT_EQ(w.player->clip(), clip);
  EXPECT_FALSE(w.player->isPlaying());
  // 120 bpm at 30 frames per second: a click every 15 frames.
  ASSERT_GT(a.beats().Count(), 30);
  for (const auto& beat : a.beats().Values()) EXPECT_NEAR(beat.length, 15, 0.5) << beat.index;
  ASSERT_GT(a.allData().onsets().Count(), 50);
  for (const auto& frame : a.allData().onsets().Keys()) {
    const int fromClick = frame % 15;
    EXPECT_TRUE(fromClick <= 1 || fromClick == 14) << frame;
  }
  EXPECT_EQ(a.Analyses().size(), 4u);
  EXPECT_EQ(&a.lowData(), a.Analyses()[0]);
  EXPECT_EQ(a.highData().name(), "high");
}

TEST(SongAnalyzer, IncrementalModeStaysALookAheadInFrontOfPlayback) {
  SongWorld w(false);
  w.analyzer->SetCacheAnalysis(true);
  w.Load(Clicks("clicks", 60, 2));
  const auto& a = *w.analyzer;
  EXPECT_FALSE(a.cacheAnalysis()) << "switched off without whole-song analysis";
  EXPECT_FALSE(a.analysisComplete());
  EXPECT_EQ(a.lastAnalyzedFrame(), 599);

  w.analyzer->Play();
  w.engine.StepFrames(100);
  EXPECT_EQ(a.currentFrame(), 100);
  EXPECT_EQ(a.lastAnalyzedFrame(), a.currentFrame() + 599);

  // A larger look-ahead is filled in on the next frame.
  w.analyzer->SetLookAheadFrames(400);
  w.engine.Step();
  EXPECT_EQ(a.lastAnalyzedFrame(), a.currentFrame() + 699);

  w.engine.StepFrames(1200);
  EXPECT_TRUE(a.analysisComplete());
  EXPECT_EQ(a.lastAnalyzedFrame(), a.totalFrames() - 1);
}

TEST(SongAnalyzer, SwitchesChangeOnlyWhileReadyEqualsComplete) {
  SongWorld w(false);
  w.analyzer->SetLookAheadFrames(100);
  EXPECT_EQ(w.analyzer->lookAheadFrames(), 300);
  w.analyzer->SetLookAheadFrames(350);
  EXPECT_EQ(w.analyzer->lookAheadFrames(), 350);
  w.analyzer->SetLookAheadFrames(300);

  w.analyzer->SetTrackBeats(false);  // no song yet: taken
  EXPECT_FALSE(w.analyzer->trackBeats());
  w.analyzer->SetTrackBeats(true);
  w.Load(Clicks("clicks", 40, 2));
  ASSERT_FALSE(w.analyzer->analysisComplete());
  w.analyzer->SetTrackBeats(false);  // ready, still analysing: ignored
  w.analyzer->SetAnalyzeWholeSong(true);
  EXPECT_TRUE(w.analyzer->trackBeats());
  EXPECT_FALSE(w.analyzer->analyzeWholeSong());

  w.analyzer->Play();
  while (!w.analyzer->analysisComplete()) w.engine.Step();
  w.analyzer->SetTrackBeats(false);  // complete: taken
  EXPECT_FALSE(w.analyzer->trackBeats());
}

TEST(SongAnalyzer, WindowsEndAtTheFrameStartExceptIncrementalMono) {
  // One click just after the start of frame 700, past the first 600 frames (which the
  // worker analyses in both modes): a window ending at the frame start misses it, a
  // window centred there holds it.
  struct Case {
    int channels;
    bool wholeSong;
    bool frame700Hears;
  };
  for (const Case c : {Case{1, false, true}, Case{2, false, false}, Case{1, true, false}, Case{2, true, false}}) {
    SongWorld w(c.wholeSong);
    auto clip = Silence("click", 800 * kFrame, c.channels);
    auto samples = clip->MutableSamples();
    for (int s = 0; s < 200; ++s) {
      for (int ch = 0; ch < c.channels; ++ch) {
        samples[static_cast<size_t>(700 * kFrame + 300 + s) * c.channels + ch] = 0.5f;
      }
    }
    w.Load(clip);
    w.analyzer->Play();
    w.engine.StepFrames(150);
    ASSERT_GE(w.analyzer->lastAnalyzedFrame(), 701);
    const auto magnitude = w.analyzer->allData().magnitude();
    EXPECT_EQ(magnitude[700] > 0, c.frame700Hears) << c.channels << " channels, whole song " << c.wholeSong;
    EXPECT_GT(magnitude[701], 0) << c.channels << " channels, whole song " << c.wholeSong;
    EXPECT_EQ(magnitude[699], 0);
  }
}

TEST(SongAnalyzer, EndOfSongIsTheLastFrame) {
  SongWorld w;
  w.Load(Clicks("short", 100.0 * kFrame / test::kRate, 2));
  ASSERT_EQ(w.analyzer->totalFrames(), 100);
  int endedAt = -1;
  w.analyzer->SongEnded.Add([&] { endedAt = w.analyzer->currentFrame(); });
  w.analyzer->Play();
  w.engine.StepFrames(98);
  EXPECT_EQ(w.ended, 0);
  EXPECT_EQ(w.analyzer->currentFrame(), 98);
  w.engine.Step();
  EXPECT_EQ(w.ended, 1);
  EXPECT_EQ(endedAt, 99);
  EXPECT_FALSE(w.player->isPlaying());
  EXPECT_EQ(w.analyzer->currentSample(), 0);
}

TEST(SongAnalyzer, IgnoringTheEndHoldsTheLastFrameQuietly) {
  SongWorld w;
  w.Load(Clicks("short", 100.0 * kFrame / test::kRate, 2));
  w.analyzer->ignoreEndOfSong = true;
  auto* hub = w.engine.CreateObject("hub")->AddComponent<AnalysisEvents>();
  int frameEvents = 0;
  hub->onFrameChanged.AddListener([&](int, int) { ++frameEvents; });
  w.analyzer->Play();
  w.engine.StepFrames(99);
  ASSERT_EQ(w.analyzer->currentFrame(), 99);
  const int before = frameEvents;
  w.engine.StepFrames(30);
  EXPECT_EQ(w.ended, 0);
  EXPECT_EQ(frameEvents, before);
  EXPECT_EQ(w.analyzer->currentFrame(), 99);
}

TEST(SongAnalyzer, AClipShorterThanAFrameIsReadyAndEndsAtOnce) {
  for (const bool wholeSong : {true, false}) {
    SongWorld w(wholeSong);
    w.Load(Silence("tiny", 1000));
    EXPECT_EQ(w.analyzer->totalFrames(), 0);
    EXPECT_TRUE(w.analyzer->analysisComplete());
    EXPECT_EQ(w.loaded, 1);
    EXPECT_EQ(w.ended, 0);
    w.engine.Step();
    EXPECT_EQ(w.ended, 1) << "whole song " << wholeSong;
  }
}

TEST(SongAnalyzer, OnlyTheLastSongHandedInLoads) {
  SongWorld w;
  auto first = Clicks("first", 20, 2);
  auto second = Clicks("second", 10, 1);
  w.analyzer->NewSong(first);
  w.analyzer->NewSong(second);
  ASSERT_TRUE(w.StepUntilReady());
  w.engine.StepFrames(5);
  EXPECT_EQ(w.loaded, 1);
  EXPECT_EQ(w.player->clip(), second);
  EXPECT_EQ(w.analyzer->channels(), 1);
}

TEST(SongAnalyzer, ANewSongStopsTheWorkerAndTheFirstNeverBecomesReady) {
  SongWorld w;
  auto longSong = Silence("long", 180 * test::kRate);
  auto shortSong = Clicks("short", 10, 2);
  w.analyzer->NewSong(longSong);
  w.engine.Step();  // set-up: the worker starts
  ASSERT_FALSE(w.analyzer->songReady());
  w.analyzer->NewSong(shortSong);
  std::vector<int> totals;
  w.analyzer->SongLoaded.Add([&] { totals.push_back(w.analyzer->totalFrames()); });
  ASSERT_TRUE(w.StepUntilReady());
  w.engine.StepFrames(5);
  EXPECT_EQ(totals, std::vector<int>{300});
  EXPECT_EQ(w.player->clip(), shortSong);
  EXPECT_TRUE(w.analyzer->analysisComplete());
}

TEST(SongAnalyzer, PositionStaysWithinHalfAFrameOfThePlayer) {
  struct Case {
    const char* what;
    float smoothedAhead;  // set before the frame
    int playerBack;       // the player seeks back before the frame (a sound card that lags)
    double seconds;       // length of the frame
    float expectedAhead;  // currentSample - player position after the frame
  };
  for (const Case c : {Case{"steady", 0, 0, 1.0 / 30, 0}, Case{"smoothed far ahead", 20000, 0, 1.0 / 30, 735},
                       Case{"smoothed far behind", -20000, 0, 1.0 / 30, -735},
                       Case{"half a second hitch, player lagging", 0, 20000, 0.5, 735}}) {
    SongWorld w;
    w.Load(Clicks("clicks", 30, 2));
    w.analyzer->Play();
    w.engine.StepFrames(200);
    const int position = w.player->timeSamples();
    w.analyzer->SetCurrentSample(static_cast<float>(position) + c.smoothedAhead);
    w.player->SetTimeSamples(position - c.playerBack);
    w.engine.StepWithDelta(c.seconds);
    EXPECT_NEAR(w.analyzer->currentSample() - static_cast<float>(w.player->timeSamples()), c.expectedAhead, 1.0)
        << c.what;
  }
}

TEST(SongAnalyzer, PlayBeforeReadyDoesNothingAndPauseHoldsThePosition) {
  SongWorld w;
  w.analyzer->NewSong(Clicks("clicks", 30, 2));
  w.analyzer->Play();
  ASSERT_TRUE(w.StepUntilReady());
  w.engine.Step();
  EXPECT_FALSE(w.analyzer->isPlaying());
  EXPECT_EQ(w.analyzer->currentFrame(), 0);

  w.analyzer->Play();
  w.engine.StepFrames(30);
  EXPECT_EQ(w.analyzer->currentFrame(), 30);
  w.analyzer->Pause();
  w.engine.StepFrames(10);
  EXPECT_EQ(w.analyzer->currentFrame(), 30);
  w.analyzer->UnPause();
  w.engine.StepFrames(10);
  EXPECT_EQ(w.analyzer->currentFrame(), 40);
  EXPECT_FLOAT_EQ(w.analyzer->CurrentTime(), 40.0f / 30);
  w.analyzer->Stop();
  EXPECT_EQ(w.analyzer->currentSample(), 0);
  EXPECT_FALSE(w.analyzer->isPlaying());
}

TEST(SongAnalyzer, AddedAnalysesJoinThePipelineAndNamesAreChecked) {
  SongWorld w(false);
  platform::LogCapture log;
  const BandAnalysisData* bass = w.analyzer->AddAnalysis(0, 10, "bass");
  ASSERT_NE(bass, nullptr);
  EXPECT_EQ(w.analyzer->AddAnalysis(5, 20, "bass"), nullptr);
  EXPECT_TRUE(log.Contains("Analysis with name bass already exists"));
  EXPECT_EQ(w.analyzer->AddAnalysis(0, 30, "low"), nullptr);
  EXPECT_EQ(w.analyzer->GetAnalysis("treble"), nullptr);
  EXPECT_TRUE(log.Contains("Analysis with name treble was not found"));
  ASSERT_NE(w.analyzer->AddAnalysis(900, 2000, "beyond"), nullptr);

  w.Load(Clicks("clicks", 30, 2));
  EXPECT_EQ(w.analyzer->GetAnalysis("bass"), bass);
  EXPECT_EQ(bass->magnitude().size(), 900u);
  EXPECT_GT(bass->magnitude()[300], 0);
  EXPECT_EQ(w.analyzer->GetAnalysis("beyond")->magnitude()[300], 0) << "a range outside the spectrum stays empty";
  EXPECT_TRUE(log.Contains("Invalid range for analysis beyond"));
}

// Incremental and whole-song analysis of one stereo song read the same windows; they
// differ only where the beat tracker's fill-in back to the start of the song runs, which
// incremental mode does after its first 600 frames and the worker after the whole song.
TEST(SongAnalyzer, IncrementalAndWholeSongAgree) {
  auto clip = Clicks("clicks", 60, 2, 128, true);
  SongWorld whole;
  whole.Load(clip);
  SongWorld step(false);
  step.Load(clip);
  step.analyzer->ignoreEndOfSong = true;
  step.analyzer->Play();
  while (!step.analyzer->analysisComplete()) step.engine.Step();

  const auto& a = *whole.analyzer;
  const auto& b = *step.analyzer;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& x = *a.Analyses()[i];
    const auto& y = *b.Analyses()[i];
    EXPECT_TRUE(std::equal(x.magnitude().begin(), x.magnitude().end(), y.magnitude().begin())) << x.name();
    EXPECT_TRUE(std::equal(x.magnitudeAvg().begin(), x.magnitudeAvg().end(), y.magnitudeAvg().begin())) << x.name();
    ASSERT_EQ(x.onsets().Count(), y.onsets().Count()) << x.name();
    for (const auto& [frame, onset] : x.onsets()) {
      const Onset* other = y.onsets().Find(frame);
      ASSERT_NE(other, nullptr) << x.name() << " " << frame;
      EXPECT_EQ(onset.strength, other->strength);
      EXPECT_EQ(onset.rank, other->rank);
    }
  }
  EXPECT_GT(a.changes().Count(), 0);
  EXPECT_TRUE(std::equal(a.changes().begin(), a.changes().end(), b.changes().begin(), b.changes().end()));

  // The same beat frames and lengths. The tempo differs only on the beats filled in back
  // to the start, which take the tempo of the last beat known when the fill runs.
  ASSERT_EQ(a.beats().Count(), b.beats().Count());
  ASSERT_GT(a.beats().Count(), 100);
  int differing = 0;
  bool leading = true;
  for (int i = 0; i < a.beats().Count(); ++i) {
    const auto& [frameA, beatA] = a.beats().Items()[i];
    const auto& [frameB, beatB] = b.beats().Items()[i];
    ASSERT_EQ(frameA, frameB);
    EXPECT_EQ(beatA.length, beatB.length) << frameA;
    if (beatA.bpm != beatB.bpm) {
      EXPECT_TRUE(leading) << "tempo differs at " << frameA;
      EXPECT_EQ(beatA.bpm, a.beats().Items()[0].second.bpm);
      EXPECT_EQ(beatB.bpm, b.beats().Items()[0].second.bpm);
      ++differing;
    } else {
      leading = false;
    }
  }
  // In this song the fill-in gives frames 3, 17 and 31: 130 bpm after 600 frames, 128 after all.
  EXPECT_LT(differing, a.beats().Count() / 10);
}

// Steps until the song is ready or has failed; false when neither came within 20 s.
bool StepUntilSettled(SongWorld& w) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!w.analyzer->songReady() && !w.analyzer->songFailed() && std::chrono::steady_clock::now() < until) {
    w.engine.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return w.analyzer->songReady() || w.analyzer->songFailed();
}

// Whatever stops a song's analysis reaches whoever waits for it, with the reason.
TEST(SongAnalyzer, ASongThatCannotBeAnalysedSaysWhyInsteadOfNeverBeingReady) {
  struct Case {
    const char* what;
    bool wholeSong;
    bool workerFails;  // else the clip is destroyed before the analysis starts
    const char* reason;
  };
  const Case cases[] = {
      {"worker, whole song", true, true, "the analysis worker cannot start ("},
      {"worker, look-ahead", false, true, "the analysis worker cannot start ("},
      {"clip gone, whole song", true, false, "its clip was destroyed before it could be analysed"},
      {"clip gone, look-ahead", false, false, "its clip was destroyed before it could be analysed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongWorld w(c.wholeSong);
    platform::LogCapture log;
    int failed = 0;
    w.analyzer->SongFailed.Add([&] { ++failed; });
    SongAnalyzer::failWorkerStart = c.workerFails;
    auto clip = Clicks("doomed", 20, 2);
    w.analyzer->NewSong(clip);
    if (!c.workerFails) clip->Destroy();
    ASSERT_TRUE(StepUntilSettled(w));
    SongAnalyzer::failWorkerStart = false;
    EXPECT_TRUE(w.analyzer->songFailed());
    EXPECT_FALSE(w.analyzer->songReady());
    EXPECT_EQ(w.analyzer->failure().rfind(c.reason, 0), 0u) << w.analyzer->failure();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(w.loaded, 0);
    EXPECT_TRUE(log.Contains("Cannot analyse doomed: " + w.analyzer->failure()));
    // The next song is analysed as usual.
    w.Load(Clicks("next", 20, 2));
    EXPECT_TRUE(w.analyzer->songReady());
    EXPECT_FALSE(w.analyzer->songFailed());
  }
}

// A cache path that is no plain file is passed over: the song is analysed afresh, not waited on.
TEST(SongAnalyzer, ACacheThatIsAFolderOrAPipeIsPassedOver) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "pipe" : "folder");
    bb::test::TempFolder folder("cache-odd");
    platform::Paths::SetDataFolder(folder.path());
    auto clip = Clicks("odd", 20, 2);
    const auto path = AnalysisCache::FilePath("odd", AnalysisCache::ContentDigest(clip->Samples()));
    if (fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(path);
    }
    SongWorld w;
    w.analyzer->SetCacheAnalysis(true);
    platform::LogCapture log;
    w.analyzer->NewSong(clip);
    ASSERT_TRUE(StepUntilSettled(w));
    EXPECT_TRUE(w.analyzer->songReady());
    EXPECT_GT(w.analyzer->beats().Count(), 10);
    EXPECT_TRUE(log.Contains("is not a file; the song is analysed afresh"));
  }
}

// At 10 frames a second the position seen last before the player runs out is
// short of the end by more than the smoothing allows: the end still comes.
TEST(SongAnalyzer, TheEndComesWhenThePlayerRunsOutBetweenTwoFrames) {
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(0.1)};
  auto* object = engine.CreateObject("Music");
  object->AddComponent<platform::AudioSource>();
  auto* analyzer = object->AddComponent<SongAnalyzer>();
  analyzer->SetAnalyzeWholeSong(true);
  int ended = 0;
  analyzer->SongEnded.Add([&] { ++ended; });
  analyzer->NewSong(Clicks("twenty", 20, 2));
  while (!analyzer->songReady()) {
    engine.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  analyzer->Play();
  engine.StepFrames(230);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(analyzer->isPlaying());
}

// Switching the analyser off while its worker runs: the analysis routine goes
// on, joins the worker once and makes the song ready.
TEST(SongAnalyzer, DisablingItDuringAWholeSongAnalysisStillEndsInReady) {
  SongWorld w;
  platform::LogCapture log;
  w.analyzer->NewSong(Clicks("long", 240, 1));
  w.engine.Step();  // the worker starts
  ASSERT_LT(w.analyzer->workerProgress(), w.analyzer->totalFrames());
  w.analyzer->SetEnabled(false);
  ASSERT_TRUE(StepUntilSettled(w));
  EXPECT_TRUE(w.analyzer->songReady());
  EXPECT_TRUE(w.analyzer->analysisComplete());
  EXPECT_FALSE(log.Contains("routine failed"));
}

// A second analyser, ready with its own song on a surviving object, leaves the
// hubs to the one that plays.
TEST(SongAnalyzer, OnlyTheAnalyserThatPlaysFeedsTheHubs) {
  auto beatsHeard = [](bool otherReady) {
    SongWorld w;
    auto* hub = w.engine.CreateObject("hub")->AddComponent<AnalysisEvents>();
    int beats = 0, ticks = 0;
    hub->onBeat.AddListener([&](Beat) { ++beats; });
    hub->onSubBeat.AddListener([&](Beat, int quarter) { ticks += quarter == 0 ? 1 : 0; });
    if (otherReady) {
      auto* object = w.engine.CreateObject("Surviving");
      object->AddComponent<platform::AudioSource>();
      auto* other = object->AddComponent<SongAnalyzer>();
      other->SetAnalyzeWholeSong(true);
      other->NewSong(Clicks("other", 40, 2, 100));
      while (!other->songReady()) {
        w.engine.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    w.Load(Clicks("played", 40, 2));
    w.analyzer->Play();
    w.engine.StepFrames(30 * 30);
    return std::pair{beats, ticks};
  };
  const auto alone = beatsHeard(false);
  ASSERT_GT(alone.first, 50);
  ASSERT_GT(alone.second, 50);
  const auto both = beatsHeard(true);
  EXPECT_EQ(both.first, alone.first);
  EXPECT_EQ(both.second, alone.second);
}

}  // namespace
}  // namespace bb::analysis
