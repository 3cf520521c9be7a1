// A player's song imported as beatbrawl-analyze imports it (decode at 44.1 kHz,
// the frame spectra worked out beside it, then the whole-song analysis) beside
// `mpg123 -q -s FILE > /dev/null` on the same file in the same iteration, the
// whole process (its worker threads and the mpg123 child too) pinned to the
// first 4 or 2 processors it may use. The game's worker pool is sized once, by
// the processors the process may use when it starts, so each size is run in a
// process of its own started on that many processors, e.g.
//   taskset -c 4-7 bb_bench --benchmark_filter='ImportThree.*/4/'
//   taskset -c 4,5 bb_bench --benchmark_filter='ImportThree.*/2/'
// (a size whose pool does not match is skipped and says so).
// The song is 3 minutes of 44.1 kHz stereo VBR (lame -V 2), made once per run
// with sox and lame. Counters:
//   import_to_mpg123      (decode + analysis) / mpg123     goal: 0.5 on 4 cores, 0.75 on 2
//   median_import_to_mpg123  the median of that ratio taken iteration by iteration
//                         (one iteration whose fresh memory came slowly moves it less)
//   first_import_to_mpg123  the first iteration's ratio: the one import whose song
//                         lands in fresh memory (each later one is written into the
//                         last one's, which the clips keep for the next song, as in
//                         the game when a player imports one song after another)
//   decode_to_mpg123      the game's decode alone (spectra included) / mpg123
//   analysis_to_mpg123    the analysis after the decode / mpg123
//   sequential_to_mpg123  one decoder reading the whole file / mpg123
//   import_cpu_to_mpg123  the import's processor time (all its threads) / mpg123's wall time
//   ideal_to_mpg123       that over the processors: the import spread perfectly / mpg123
//   import_system_to_mpg123  of that, the kernel's (the decoded song's memory handed out) / mpg123
//   mpg123_cpu_to_wall    mpg123's own processor time / its wall time
//   cores                 processors the run was pinned to (fewer when the machine has fewer)
//   pool_threads          the worker pool's threads
// BM_ImportPeakMemory compares the peak memory of the import with that of the
// import that analysed frame by frame after decoding (goal: at most 1.2).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "audio/mp3_reader.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "bench_song.h"
#include "platform/worker_pool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string& Song() {
  static const std::string path = bench::MakeSong(
      "beatbrawl-import-bench", "three_minutes_vbr.mp3", [](const std::string& f, const std::string& mp3) {
        return bench::BeatSongCommand(f, mp3, "synth 180 sine 220-880 sine 330 synth 180 pinknoise mix vol 0.3",
                                      "-V 2");
      });
  return path;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor seconds this process, or its waited-for children, have used so far:
// user and system together, or the system's alone.
double CpuSeconds(int who, bool systemOnly = false) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return (systemOnly ? 0.0 : seconds(usage.ru_utime)) + seconds(usage.ru_stime);
}

// Pins every thread of the process (and the children it starts) to the first
// `cores` processors it may run on; the count it got.
int Pin(int cores) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  int got = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && got < cores; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &chosen);
      ++got;
    }
  }
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    sched_setaffinity(std::stoi(task.path().filename().string()), sizeof chosen, &chosen);
  return got;
}

void Unpin(const cpu_set_t& before) {
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    sched_setaffinity(std::stoi(task.path().filename().string()), sizeof before, &before);
}

// The whole-song analysis of `clip` as the tool runs it; false when it failed.
bool Analyse(const std::shared_ptr<bb::platform::AudioClip>& clip) {
  bb::platform::Engine engine{std::make_unique<bb::platform::HeadlessBackend>()};
  auto* object = engine.CreateObject("Song");
  object->AddComponent<bb::platform::AudioSource>();
  auto* analyzer = object->AddComponent<bb::analysis::SongAnalyzer>();
  analyzer->SetAnalyzeWholeSong(true);
  analyzer->NewSong(clip);
  while (!analyzer->songReady() && !analyzer->songFailed()) {
    engine.Step();
    if (!analyzer->songReady()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return analyzer->songReady();
}

void BM_ImportThreeMinutesVsMpg123(benchmark::State& state) {
  const std::string& song = Song();
  if (song.empty()) {
    state.SkipWithError("could not make the song (sox and lame needed)");
    return;
  }
  bb::platform::Log::SetStderr(false);
  bb::platform::WorkerPool::Shared();  // its threads exist before pinning
  cpu_set_t before;
  CPU_ZERO(&before);
  sched_getaffinity(0, sizeof before, &before);
  const int cores = Pin(static_cast<int>(state.range(0)));
  const int threads = bb::platform::WorkerPool::Shared().ThreadCount();
  if (threads != bb::platform::WorkerPool::SharedThreads(cores)) {
    Unpin(before);
    state.SkipWithError(("the worker pool has " + std::to_string(threads) + " threads, sized for other than " +
                         std::to_string(cores) + " processors: run this size under taskset -c on " +
                         std::to_string(cores) + " processors")
                            .c_str());
    return;
  }
  const std::string reference = "mpg123 -q -s '" + song + "' > /dev/null";
  double mpg123 = 0, decode = 0, analysis = 0, sequential = 0, mpg123Cpu = 0, importCpu = 0, importSystem = 0;
  std::vector<double> ratios;  // import / mpg123, iteration by iteration
  for (auto _ : state) {
    const double childCpu = CpuSeconds(RUSAGE_CHILDREN);
    auto start = Clock::now();
    if (std::system(reference.c_str()) != 0) {
      state.SkipWithError("mpg123 failed");
      break;
    }
    const double m = Seconds(Clock::now() - start);
    mpg123 += m;
    mpg123Cpu += CpuSeconds(RUSAGE_CHILDREN) - childCpu;

    const double ownCpu = CpuSeconds(RUSAGE_SELF);
    const double ownSystem = CpuSeconds(RUSAGE_SELF, true);
    start = Clock::now();
    auto clip = bb::DecodeSong(song);
    const double d = Seconds(Clock::now() - start);
    if (!clip) {
      state.SkipWithError("decoding failed");
      break;
    }
    start = Clock::now();
    Analyse(clip);
    const double a = Seconds(Clock::now() - start);
    importCpu += CpuSeconds(RUSAGE_SELF) - ownCpu;
    importSystem += CpuSeconds(RUSAGE_SELF, true) - ownSystem;
    decode += d;
    analysis += a;
    ratios.push_back((d + a) / m);
    state.SetIterationTime(d + a);
    clip->Destroy();

    std::string error;
    start = Clock::now();
    if (auto reader = bb::Mp3Reader::Open(song, &error)) {
      if (auto whole = bb::DecodeReaderToClip(*reader, "sequential", &error)) whole->Destroy();
    }
    sequential += Seconds(Clock::now() - start);
  }
  Unpin(before);
  state.counters["import_to_mpg123"] = (decode + analysis) / mpg123;
  if (!ratios.empty()) {
    state.counters["first_import_to_mpg123"] = ratios.front();
    std::sort(ratios.begin(), ratios.end());
    state.counters["median_import_to_mpg123"] = ratios[ratios.size() / 2];
  }
  state.counters["decode_to_mpg123"] = decode / mpg123;
  state.counters["analysis_to_mpg123"] = analysis / mpg123;
  state.counters["pool_threads"] = threads;
  state.counters["sequential_to_mpg123"] = sequential / mpg123;
  state.counters["mpg123_ms"] = 1000.0 * mpg123 / static_cast<double>(state.iterations());
  // The import's processor time over mpg123's wall time, and over this many
  // processors: the least the import could take were it spread perfectly.
  state.counters["import_cpu_to_mpg123"] = importCpu / mpg123;
  state.counters["ideal_to_mpg123"] = importCpu / mpg123 / cores;
  state.counters["mpg123_cpu_to_wall"] = mpg123Cpu / mpg123;
  // Of the import's processor time, the kernel's (mostly handing out the song's memory).
  state.counters["import_system_to_mpg123"] = importSystem / mpg123;
  state.counters["cores"] = cores;
}
BENCHMARK(BM_ImportThreeMinutesVsMpg123)->Arg(4)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One import in a process of its own, run by BM_ImportPeakMemory with
// BB_IMPORT_MODE set: "frame-by-frame" imports as before the analysis ran
// beside the decoding (the parts decoded on the pool, then every frame
// analysed in turn on the worker), "parallel" as the game does now.
void BM_ImportOnce(benchmark::State& state) {
  const char* mode = std::getenv("BB_IMPORT_MODE");
  if (!mode) {
    state.SkipWithError("run by BM_ImportPeakMemory");
    return;
  }
  const bool frameByFrame = std::string(mode) == "frame-by-frame";
  bb::platform::Log::SetStderr(false);
  for (auto _ : state) {
    std::string error;
    auto reader = bb::Mp3Reader::Open(Song(), &error);
    auto clip = reader ? bb::DecodeFileToClip(*reader, "song", &error, 44100, !frameByFrame) : nullptr;
    bb::analysis::SongAnalyzer::analyseOneFrameAtATime = frameByFrame;
    // The parent reads the exit status.
    if (!clip || !Analyse(clip)) std::_Exit(3);
  }
}
BENCHMARK(BM_ImportOnce)->Iterations(1);

// Peak resident memory of the import now over that of the import analysing
// frame by frame after the decoding; each in a child process of its own (this
// program, running BM_ImportOnce). Goal: at most 1.2.
void BM_ImportPeakMemory(benchmark::State& state) {
  if (Song().empty()) {
    state.SkipWithError("could not make the song (sox and lame needed)");
    return;
  }
  const auto peakKb = [](const char* mode) -> long {
    // Everything the child needs is made before the fork (this process has threads).
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string("BB_IMPORT_MODE=") + mode);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "bb_bench";
    char filter[] = "--benchmark_filter=^BM_ImportOnce";
    char* argv[] = {name, filter, nullptr};
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      ::execve("/proc/self/exe", argv, envp.data());
      ::_exit(127);
    }
    if (quiet >= 0) ::close(quiet);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return -1;
    }
    return usage.ru_maxrss;
  };
  long parallel = 0, frameByFrame = 0;
  for (auto _ : state) {
    frameByFrame = peakKb("frame-by-frame");
    parallel = peakKb("parallel");
    if (parallel <= 0 || frameByFrame <= 0) {
      state.SkipWithError("an import process failed");
      return;
    }
  }
  state.counters["peak_to_frame_by_frame"] = static_cast<double>(parallel) / static_cast<double>(frameByFrame);
  state.counters["peak_MiB"] = static_cast<double>(parallel) / 1024.0;
  state.counters["frame_by_frame_peak_MiB"] = static_cast<double>(frameByFrame) / 1024.0;
}
BENCHMARK(BM_ImportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
