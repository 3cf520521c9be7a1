// The beat clock on the heard music, the judge centred on the heard beat and
// the press timings, with a sound card whose clock the test drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "platform/monotonic_clock.h"
#include "platform/prefs.h"
#include "play/game_controller.h"
#include "play/play_world.h"
#include "play/timing_stats.h"

namespace bb {
namespace {

using test::PlayWorld;

constexpr double kFrame = 1.0 / 240.0;

// A bare clock at 120 bpm (half a second a beat) stepped in small frames, so a
// press can be placed within a few milliseconds of where it is meant.
struct JudgeWorld {
  PlayWorld world;
  JudgeWorld() {
    world.MakeController();
    static_cast<platform::HeadlessBackend*>(world.engine.backend())->SetFrameSeconds(kFrame);
    world.RunBareClock(120);
  }
  GameController& g() { return *world.controller; }
  // Steps until the clock stands at `beats` (in beats from the song's start), then strikes.
  bool StrikeAt(double beats) {
    while (g().beatClock().position() + 1e-9 < beats * 0.5) world.engine.Step();
    return world.Strike();
  }
};

struct JudgeCase {
  const char* what;
  Difficulty difficulty;
  bool custom;
  int confidence;
  bool doubleTempo;
  float inputDelay;             // seconds
  std::vector<double> presses;  // in beats from the song's start
  bool lastOnBeat;
};

TEST(BeatJudge, EachPressBelongsToItsNearestBeat) {
  using D = Difficulty;
  const JudgeCase cases[] = {
      {"a press on the beat", D::Normal, false, 0, false, 0, {2.0}, true},
      // Late on one beat, early on the next: two beats, two actions.
      {"late then early on the next beat", D::Normal, false, 0, false, 0, {2.09, 2.91}, true},
      {"just before and just after one beat are one beat's", D::Normal, false, 0, false, 0, {1.92, 2.08}, false},
      {"a second press in the beat", D::Relax, false, 0, false, 0, {2.0, 2.3}, false},
      {"the press after, from the next beat", D::Normal, false, 0, false, 0, {2.0, 2.6}, true},
      // The input delay moves the judge's phase: 0.1 s is a fifth of a beat.
      {"no delay: 2.45 and 2.55 are two beats", D::Normal, false, 0, false, 0, {2.45, 2.55}, true},
      {"delay 0.1 s: 2.45 and 2.55 are one beat", D::Normal, false, 0, false, 0.1f, {2.45, 2.55}, false},
      // Hard keeps its spacing of 0.8 beat between actions.
      {"hard, 0.7 beat after the last", D::Hard, false, 0, false, 0, {2.0, 2.7}, false},
      {"hard, 0.85 beat after the last", D::Terror, false, 0, false, 0, {2.0, 2.85}, true},
      {"hard, early on the next beat after a late one", D::Hard, false, 0, false, 0, {2.05, 2.95}, true},
      // Double tempo: two actions a beat.
      {"double tempo, second", D::Hard, false, 0, true, 0, {2.0, 2.2}, true},
      {"double tempo, third", D::Normal, false, 0, true, 0, {2.0, 2.2, 2.3}, false},
      // Custom songs by the clock's confidence.
      {"unsure custom clock, second", D::Hard, true, 4, false, 0, {2.0, 2.1}, true},
      {"unsure custom clock, third", D::Normal, true, 0, false, 0, {2.0, 2.1, 2.2}, false},
      {"sure custom clock, second", D::Normal, true, 5, false, 0, {2.0, 2.2}, false},
      {"sure custom clock, hard, 0.75 beat", D::Hard, true, 5, false, 0, {2.0, 2.75}, true},
      {"sure custom clock, hard, 0.65 beat", D::Hard, true, 5, false, 0, {2.0, 2.65}, false},
  };
  for (const JudgeCase& c : cases) {
    JudgeWorld w;
    w.world.level->difficulty = c.difficulty;
    w.world.level->customMode = c.custom;
    w.g().syncConfidence = c.confidence;
    w.g().doubleTempo = c.doubleTempo;
    w.g().inputDelay = c.inputDelay;
    bool last = false;
    for (double p : c.presses) last = w.StrikeAt(p);
    EXPECT_EQ(last, c.lastOnBeat) << c.what;
  }
}

TEST(BeatJudge, PressesAroundTheHeardBeatAllPassAndHalfABeatOffIsReported) {
  JudgeWorld w;
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> spread(-0.045, 0.045);
  int passed = 0;
  for (int beat = 2; beat < 62; ++beat) passed += w.StrikeAt(beat + spread(rng) / 0.5) ? 1 : 0;
  EXPECT_EQ(passed, 60);
  EXPECT_EQ(w.g().combo, 61);
  const TimingStats& t = w.g().timing;
  EXPECT_EQ(t.onBeat(), 60);
  EXPECT_LT(std::abs(t.meanMs()), 10.0);
  EXPECT_GT(t.spreadMs(), 15.0);  // uniform over +-45 ms: about 26 ms
  EXPECT_LT(t.spreadMs(), 35.0);

  // Half a beat off, either side of the boundary between two beats.
  w.StrikeAt(62.45);
  EXPECT_EQ(TimingStats::Classify(w.g().lastPressOffset), PressTiming::Late);
  EXPECT_NEAR(w.g().lastPressOffset, 0.225, 0.005);
  w.StrikeAt(63.55);
  EXPECT_EQ(TimingStats::Classify(w.g().lastPressOffset), PressTiming::Early);
  EXPECT_NEAR(w.g().lastPressOffset, -0.225, 0.005);
  EXPECT_EQ(t.late(), 1);
  EXPECT_EQ(t.early(), 1);
}

TEST(BeatJudge, TheSyncPhaseCompletesInSixPressesAroundTheBeat) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    JudgeWorld w;
    w.g().syncPhase = true;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(-0.045, 0.045);
    int presses = 0;
    for (int beat = 2; w.g().syncPhase && presses < 12; ++beat, ++presses) w.StrikeAt(beat + spread(rng) / 0.5);
    EXPECT_EQ(presses, 6) << seed;
  }
}

// The stored offsets, in ms: the visual one brings the pulse's peak that much
// before the heard beat; the input delay moves the judge (the table above).
TEST(BeatOffsets, TheStoredVisualOffsetPeaksThePulseBeforeTheHeardBeat) {
  for (const float offsetMs : {0.0f, 100.0f}) {
    PlayWorld world;
    platform::Prefs::SetFloat("VisualOffset", offsetMs);
    platform::Prefs::SetFloat("InputDelay", 40);
    world.MakeController();
    static_cast<platform::HeadlessBackend*>(world.engine.backend())->SetFrameSeconds(kFrame);
    world.RunBareClock(120);
    GameController& g = *world.controller;
    EXPECT_FLOAT_EQ(g.visualOffset, offsetMs / 1000.0f);
    EXPECT_FLOAT_EQ(g.inputDelay, 0.04f);
    // Where the pulse is highest over beats 4 to 6, as seconds after the last tick.
    double peakAt = 0;
    float peak = -1;
    while (g.beatClock().position() < 2.0) world.engine.Step();
    while (g.beatClock().position() < 3.0) {
      world.engine.Step();
      if (g.beatPulse > peak) {
        peak = g.beatPulse;
        peakAt = g.beatClock().sinceBeat();
      }
    }
    const double expected = offsetMs == 0 ? 0.0 : 0.5 - 0.1;
    EXPECT_NEAR(peakAt, expected, 2 * kFrame) << offsetMs;
  }
}

TEST(TimingStats, CountsMeanSpreadAndWords) {
  TimingStats t;
  EXPECT_EQ(t.ToJson(), "{\"meanMs\": 0.0, \"spreadMs\": 0.0, \"early\": 0, \"late\": 0, \"onBeat\": 0}");
  for (double o : {-0.08, -0.02, 0.0, 0.02, 0.13}) t.Add(o);
  EXPECT_EQ(t.early(), 1);
  EXPECT_EQ(t.late(), 1);
  EXPECT_EQ(t.onBeat(), 3);
  EXPECT_NEAR(t.meanMs(), 10.0, 1e-9);
  EXPECT_NEAR(t.spreadMs(), std::sqrt((90.0 * 90 + 30 * 30 + 10 * 10 + 10 * 10 + 120 * 120) / 4), 1e-9);
  EXPECT_EQ(TimingStats::Describe(-0.062), "Early 62 ms");
  EXPECT_EQ(TimingStats::Describe(0.12), "Late 120 ms");
  EXPECT_EQ(TimingStats::Describe(0.008), "On beat +8 ms");
}

// ---- the clock against a sound card the test drives

// A sound card: renders 1024-frame buffers on its own clock (`rate` times the
// nominal speed), each heard `latency` after it is rendered, and can stall.
class DrivenCard {
 public:
  static constexpr int kBuffer = 1024;
  explicit DrivenCard(double rate) : rate_(rate) {
    output_.SetLatency(kLatency);
    platform::AudioOutput::SetCurrent(&output_);
  }
  ~DrivenCard() { platform::AudioOutput::SetCurrent(nullptr); }
  static constexpr double kLatency = 0.03;

  // Renders every buffer due by wall time `now` (none while stalled: the card then resumes late).
  void RunUntil(double now, platform::AudioSource& music) {
    while (next_ <= now) {
      if (stallFor_ > 0 && next_ >= stallAt_) {
        next_ += stallFor_;
        stallFor_ = 0;
        continue;
      }
      buffers_.push_back({music.timeSamples(), next_, music.isPlaying()});
      output_.Render(mix_.data(), kBuffer, next_);
      next_ += kBuffer / (44100.0 * rate_);
    }
  }
  void Stall(double from, double seconds) {
    stallAt_ = from;
    stallFor_ = seconds;
  }
  // When the clip's frame `sample` was heard (by this card's own count), or -1.
  double HeardAt(double sample) const {
    for (size_t i = 0; i + 1 < buffers_.size(); ++i) {
      const Buffer& b = buffers_[i];
      const Buffer& n = buffers_[i + 1];
      if (b.playing && sample >= b.start && sample < n.start)
        return b.at + kLatency + (sample - b.start) / (44100.0 * rate_);
    }
    return -1;
  }

 private:
  struct Buffer {
    int start;
    double at;
    bool playing;
  };
  platform::AudioOutput output_{44100};
  std::vector<float> mix_ = std::vector<float>(kBuffer * 2);
  std::vector<Buffer> buffers_;
  double rate_;
  double next_ = 0;
  double stallAt_ = 0, stallFor_ = 0;
};

struct ClockCase {
  const char* what;
  double cardRate;
  double audioStallAt, audioStall;  // seconds
  double longFrameAt, longFrame;
  int pauses;  // pause/resume pairs of 0.4 s each, one every 4 s from 3 s
  double seconds;
  double lateScripts = 0;  // the frame's scripts read the clock up to this long after the frame began
};

TEST(HeardBeatClock, EveryTickWithinAFrameOfItsHeardBeatAfterEachHitch) {
  const ClockCase cases[] = {
      {"steady", 1.0, 0, 0, 0, 0, 0, 12},
      {"audio stalls 300 ms", 1.0, 4.0, 0.3, 0, 0, 0, 12},
      {"one 500 ms frame", 1.0, 0, 0, 4.0, 0.5, 0, 12},
      {"card 0.5 % fast", 1.005, 0, 0, 0, 0, 0, 40},
      {"five pause/resume pairs", 1.0, 0, 0, 0, 0, 5, 25},
      {"scripts run up to 6 ms late in their frames", 1.0, 0, 0, 0, 0, 0, 12, 0.006},
  };
  constexpr double kFrameWall = 1.0 / 60.0;
  for (const ClockCase& c : cases) {
    double wall = 0;
    double late = 0;  // of this frame's scripts
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lateness(0.0, c.lateScripts);
    platform::SetMonotonicSource([&wall, &late] { return wall + late; });
    {
      DrivenCard card(c.cardRate);
      PlayWorld world;
      world.MakeController();
      static_cast<platform::HeadlessBackend*>(world.engine.backend())->SetFrameSeconds(kFrameWall);
      world.RunBareClock(156);
      auto& g = *world.controller;
      world.music->SetClip(test::ClickTrack("song", static_cast<float>(c.seconds + 5), 156));
      world.music->Play();
      card.Stall(c.audioStallAt, c.audioStall);
      std::vector<std::pair<long long, double>> ticks;
      g.beatTicked.Add([&](long long beat) { ticks.emplace_back(beat, platform::MonotonicSeconds()); }, &world);
      std::vector<std::pair<double, double>> hitches;  // wall spans after which ticks are checked
      if (c.audioStall > 0) hitches.emplace_back(c.audioStallAt, c.audioStallAt + c.audioStall);
      bool longDone = false;
      int pausesDone = 0;
      while (wall < c.seconds) {
        double dt = kFrameWall;
        if (c.longFrame > 0 && !longDone && wall >= c.longFrameAt) {
          dt = c.longFrame;
          longDone = true;
          hitches.emplace_back(wall, wall + dt);
        }
        if (pausesDone < c.pauses && wall >= 3.0 + 4.0 * pausesDone) {
          const double from = wall;
          g.SetPaused(true);
          while (wall < from + 0.4) {
            wall += kFrameWall;
            card.RunUntil(wall, *world.music);
            world.engine.StepWithDelta(kFrameWall);
          }
          g.SetPaused(false);
          hitches.emplace_back(from, wall);
          ++pausesDone;
        }
        wall += dt;
        late = c.lateScripts > 0 ? lateness(random) : 0.0;
        card.RunUntil(wall + late, *world.music);
        world.engine.StepWithDelta(dt);
      }
      ASSERT_GT(ticks.size(), 20u) << c.what;
      int checked = 0;
      for (size_t i = 0; i < ticks.size(); ++i) {
        const auto [beat, at] = ticks[i];
        if (i > 0) {
          EXPECT_EQ(beat, ticks[i - 1].first + 1) << c.what << ": every beat ticks once";
        }
        const bool settling = std::any_of(hitches.begin(), hitches.end(), [&](const auto& h) {
          return at >= h.first && at < h.second + 0.5;
        });
        const double heard = card.HeardAt(static_cast<double>(beat) * 60.0 / 156.0 * 44100.0);
        if (settling || heard < 0) continue;
        ++checked;
        // A tick can only come at a frame: on the one nearest to the heard beat.
        EXPECT_LE(std::abs(at - heard), kFrameWall / 2 + c.lateScripts + 1e-3)
            << c.what << ": beat " << beat << " ticked at " << at << ", heard at " << heard;
      }
      EXPECT_GT(checked, 15) << c.what;
    }
    platform::SetMonotonicSource(nullptr);
  }
}

// The count-in is the song's first four beats as heard: the first beat the
// fight counts is the fifth, headless, on a card that plays 30 ms after it
// renders, and after a hitch of a whole second inside the count-in (game time,
// capped at a third of a second a frame, would have run two beats short).
TEST(HeardBeatClock, TheCountInEndsWithItsFourthHeardBeat) {
  struct Case {
    const char* what;
    bool card;
    double hitchAt, hitch;  // seconds after the run starts; the frame's length
  };
  const Case cases[] = {
      {"headless", false, 0, 0},
      {"on a sound card", true, 0, 0},
      {"a one-second frame in the count-in", true, 0.2, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double wall = 0;
    platform::SetMonotonicSource([&wall] { return wall; });
    {
      std::optional<DrivenCard> card;
      if (c.card) card.emplace(1.0);
      PlayWorld world;
      world.level->SetSong(test::ClickTrack("clicks", 16, 156), 156);
      world.MakeController();
      GameController& g = *world.controller;
      auto step = [&](double dt) {
        wall += dt;
        if (card) card->RunUntil(wall, *world.music);
        world.engine.StepWithDelta(dt);
      };
      // The song is analysed on a worker first.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!g.timerRunning && std::chrono::steady_clock::now() < until) {
        step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      ASSERT_TRUE(g.timerRunning);
      const double runStart = wall;
      bool hitched = false;
      long long firstCounted = -1;
      while (firstCounted < 0 && wall < runStart + 5) {
        double dt = 1.0 / 60.0;
        if (c.hitch > 0 && !hitched && wall >= runStart + c.hitchAt) {
          dt = c.hitch;
          hitched = true;
        }
        step(dt);
        if (g.beatsPlayed > 0) firstCounted = g.beatClock().beat();
      }
      EXPECT_EQ(firstCounted, 5);
      EXPECT_EQ(g.beatsPlayed, 1);
    }
    platform::SetMonotonicSource(nullptr);
  }
}

// On a sound card a press is judged where its event was stamped, not at the
// (later) frame that read it.
TEST(HeardBeatClock, APressIsJudgedAtItsEventsTime) {
  double wall = 0;
  platform::SetMonotonicSource([&wall] { return wall; });
  {
    DrivenCard card(1.0);
    PlayWorld world;
    world.MakeController();
    world.RunBareClock(120);
    world.music->SetClip(test::ClickTrack("song", 10, 120));
    world.music->Play();
    for (int i = 0; i < 100; ++i) {
      wall += 1.0 / 60.0;
      card.RunUntil(wall, *world.music);
      world.engine.StepWithDelta(1.0 / 60.0);
    }
    wall += 1.0 / 60.0;
    card.RunUntil(wall, *world.music);
    world.engine.input().QueueKeyDown("LeftArrow", wall - 0.012);
    world.engine.StepWithDelta(1.0 / 60.0);
    const GameController& g = *world.controller;
    const double atFrame = g.beatClock().OffsetFromNearestBeat(g.beatClock().position());
    world.Strike();
    EXPECT_NEAR(g.lastPressOffset, atFrame - 0.012, 1e-6);
  }
  platform::SetMonotonicSource(nullptr);
}

}  // namespace
}  // namespace bb
