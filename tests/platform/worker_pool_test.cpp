#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/worker_pool.h"
#include "shell/command_line.h"

namespace bb::platform {
namespace {

TEST(WorkerPool, RunsJobsOnThreadsOrInline) {
  WorkerPool pool(3);
  std::atomic<int> sum{0};
  std::vector<JobHandle> jobs;
  for (int i = 1; i <= 100; ++i) jobs.push_back(pool.Submit([&, i] { sum += i; }));
  pool.WaitIdle();
  EXPECT_EQ(sum, 5050);
  for (auto& j : jobs) EXPECT_TRUE(j.IsDone());

  pool.SetInline(true);
  const auto caller = std::this_thread::get_id();
  std::thread::id ran;
  auto h = pool.Submit([&] { ran = std::this_thread::get_id(); });
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(ran, caller);
  // A failing job is logged, and the pool goes on.
  pool.SetInline(false);
  pool.Submit([] { throw std::runtime_error("boom"); }).Wait();
  EXPECT_TRUE(pool.Submit([] {}).Valid());
  pool.WaitIdle();
}

}  // namespace
}  // namespace bb::platform

namespace bb {
namespace {

TEST(CommandLine, ParsesTheGameOptions) {
  std::string error;
  auto c = CommandLine::Parse({"--level", "3", "--difficulty", "Hard", "--autoplay", "--headless", "--results",
                               "r.json", "--seed", "9", "--data", "/tmp/d", "--replay", "replay_a.xml",
                               "--save-replay", "out.xml", "--virtual-gamepad", "/tmp/pad", "--frame-rate", "37"},
                              &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->level, 3);
  EXPECT_EQ(c->difficulty, "hard");
  EXPECT_TRUE(c->autoplay && c->headless);
  EXPECT_EQ(c->results, "r.json");
  EXPECT_EQ(c->seed, 9u);
  EXPECT_EQ(c->data, "/tmp/d");
  EXPECT_EQ(c->replay, "replay_a.xml");
  EXPECT_EQ(c->saveReplay, "out.xml");
  EXPECT_EQ(c->virtualGamepad, "/tmp/pad");
  EXPECT_EQ(c->frameRate, 37);
  EXPECT_FALSE(CommandLine::Parse({"--level", "1"}, &error)->frameRate);
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--level"}, {"--level", "x"}, {"--difficulty", "easy"}, {"--seed", "-1"}, {"stray"}, {"--scene"},
           {"--replay"}, {"--save-replay"}, {"--virtual-gamepad"}, {"--virtual-gamepad", ""}, {"--frame-rate"},
           {"--frame-rate", "9"}, {"--frame-rate", "241"}, {"--frame-rate", "0"}}) {
    EXPECT_FALSE(CommandLine::Parse(bad, &error));
    EXPECT_FALSE(error.empty());
  }
  // An option the game does not know is named, whatever it looks like.
  for (const char* unknown : {"--fullscreen", "-x", "--demo"}) {
    EXPECT_FALSE(CommandLine::Parse({"--level", "1", unknown}, &error));
    EXPECT_EQ(error, std::string("unknown option '") + unknown + "'");
  }
}

}  // namespace
}  // namespace bb
