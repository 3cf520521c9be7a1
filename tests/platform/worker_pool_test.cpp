/*
 * Checks a job pool and a command-line parser, each through its public calls alone. The pool tests
 * submit jobs, wait for them and look at the handles, first with three threads and then in inline
 * mode. The affinity test narrows the processors of the running thread for one reading and puts
 * them back. The parser tests share one error string between good and bad argument lists.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>
#include <utility>

#include "platform/worker_pool.h"
#include "shell/command_line.h"

namespace bb::platform {
namespace {

TEST(WorkerPool, RunsJobsOnThreadsOrInline) {
  WorkerPool pool(3);
  std::atomic<int> sum{0};
  std::vector<JobHandle> jobs;
  // Each job copies i, since the loop variable changes while jobs wait, but refers to sum, which
  // outlives them because WaitIdle comes first. The total is 100 * 101 / 2 = 5050.
  for (int i = 1; i <= 100; ++i) jobs.push_back(pool.Submit([&, i] { sum += i; }));
  pool.WaitIdle();
  EXPECT_EQ(sum, 5050);
  for (auto& j : jobs) EXPECT_TRUE(j.IsDone());

  pool.SetInline(true);
  const auto caller = std::this_thread::get_id();
  // A plain variable is enough here: an inline job has finished on the calling thread when Submit
  // returns, so no Wait is needed.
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

TEST(WorkerPool, TheSharedPoolCountsTheProcessorsItMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  // Only processors already in the mask are picked. On a machine with one, taken ends at 1, which
  // is why the result is compared with taken and not with 2.
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const int pinned = WorkerPool::UsableProcessors();
  // Restored before any check, so the narrowed mask cannot reach the next reading or later tests.
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(pinned, taken);
  EXPECT_EQ(WorkerPool::UsableProcessors(), CPU_COUNT(&before));
  // One thread per processor but one (the game's), at least one, at most four.
  for (const auto& [processors, threads] : {std::pair{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}, {15, 4}}) {
    EXPECT_EQ(WorkerPool::SharedThreads(processors), threads) << processors;
  }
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
  // Given as "Hard" above: the value is matched without regard to case and kept in lower case.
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
