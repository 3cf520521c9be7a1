// The game.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/demo/demo_ui_scene.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/sdl/sdl_backend.h"
#include "play/game_controller.h"
#include "platform/prefs.h"
#include "play/headless_run.h"
#include "play/level_manager.h"
#include "play/level_tools.h"
#include "play/play_hud.h"
#include "play/run_profile.h"
#include "play/start_screen.h"
#include "shell/command_line.h"

namespace {

using namespace bb::platform;

constexpr const char* kNoDisplay =
    "beatbrawl: %s.\n"
    "The game needs a display. Without one, run it headless (no window, no sound card):\n"
    "  beatbrawl --headless ...\n"
    "or give it a virtual display:\n"
    "  xvfb-run -a beatbrawl --demo-ui\n";

// The game's window, or nothing after telling the player how to run without one.
std::unique_ptr<sdl::SdlBackend> OpenWindow() {
  std::string error;
  auto backend = sdl::SdlBackend::Create({}, &error);
  if (!backend) std::fprintf(stderr, kNoDisplay, error.c_str());
  return backend;
}

// Once `when` holds, saves one screenshot (to `path`, or the usual screenshot
// name when empty) and quits on the next frame; `status` becomes 1 when no
// picture was written.
void ScreenshotThenQuit(Engine& engine, sdl::SdlBackend* window, std::function<bool(const Engine&)> when,
                        std::filesystem::path path, int* status) {
  auto asked = std::make_shared<bool>(false);
  engine.beforeRender.Add([=](Engine& e) {
    if (!*asked && when(e)) {
      if (path.empty()) {
        window->RequestScreenshot();
      } else {
        window->RequestScreenshot(path);
      }
      *asked = true;
    } else if (*asked) {
      if (status && !window->lastScreenshot()) *status = 1;
      e.Quit();
    }
  });
}

// The presentation demo. With --screenshot it saves one picture of the scene
// after two seconds (as F12 does) and quits; with --headless it runs three
// seconds without a window.
int RunDemoUi(const bb::CommandLine& options) {
  const bool screenshot = options.Has("--screenshot");
  if (options.headless) {
    Engine engine(std::make_unique<HeadlessBackend>(1.0 / 60.0));
    Presentation presentation(engine);
    RegisterDemoUiScene(engine);
    engine.LoadScene(kDemoUiScene);
    engine.StepFrames(180);
    std::printf("demo ran %lld frames headless; the last frame held %zu draw items\n",
                static_cast<long long>(engine.frameCount), presentation.drawList().items.size());
    return 0;
  }
  auto backend = OpenWindow();
  if (!backend) return 1;
  sdl::SdlBackend* window = backend.get();
  Engine engine(std::move(backend));
  engine.targetFrameRate = 60;
  Presentation presentation(engine);
  RegisterDemoUiScene(engine);
  engine.LoadScene(kDemoUiScene);
  int status = 0;
  if (screenshot) {
    ScreenshotThenQuit(engine, window, [](const Engine& e) { return e.unscaledTime >= 2.0; }, {}, &status);
  }
  Log::Info("Presentation demo: " + window->rendererName() + " renderer");
  engine.Run();
  return status;
}

// Pauses the run `seconds` into the song with the player's pause key, a second
// later restarts it with the restart key, and quits three seconds after that:
// what the sound card was sent then shows where the music started again.
void PauseRestartThenQuit(Engine& engine, double seconds) {
  struct Steps {
    int step = 0;
    double at = 0;
  };
  auto steps = std::make_shared<Steps>();
  engine.beforeRender.Add([steps, seconds](Engine& e) {
    const auto* controller = bb::GameController::Instance;
    const auto* level = bb::LevelManager::Instance;
    if (!controller || !level || !controller->analyzer()) return;
    Steps& s = *steps;
    if (s.step == 0 && controller->analyzer()->CurrentTime() >= seconds) {
      Log::Info("Pausing at " + std::to_string(controller->analyzer()->CurrentTime()) + " s of the song");
      e.input().Tap(level->pauseKey);
      s = {1, e.unscaledTime};
    } else if (s.step == 1 && controller->paused && e.unscaledTime >= s.at + 1.0) {
      Log::Info("Restarting the run");
      e.input().Tap(level->restartKey);
      s = {2, e.unscaledTime};
    } else if (s.step == 2 && !controller->paused && e.unscaledTime >= s.at + 3.0) {
      e.Quit();
    }
  });
}

// Hitches on purpose: the main thread sleeps once the song is as far in as each stall says.
void StallMainThread(Engine& engine, std::vector<std::pair<double, int>> stalls) {
  if (stalls.empty()) return;
  auto left = std::make_shared<std::vector<std::pair<double, int>>>(std::move(stalls));
  engine.beforeRender.Add([left](Engine&) {
    const auto* controller = bb::GameController::Instance;
    if (!controller || left->empty() || controller->songTime < left->front().first) return;
    Log::Info("Stalling the main thread for " + std::to_string(left->front().second) + " ms");
    std::this_thread::sleep_for(std::chrono::milliseconds(left->front().second));
    left->erase(left->begin());
  });
}

// A built-in level in a window, with sound when there is a sound card. With
// --screenshot it saves one picture 20 seconds into the song and quits.
// The level or song of `request` in a window; 1 when it cannot be set up (`why` says why, when given).
int RunLevelWindowed(const bb::RunRequest& request, bool screenshot, std::string* why = nullptr,
                     std::optional<double> restartAt = std::nullopt) {
  auto backend = OpenWindow();
  if (!backend) return 1;
  sdl::SdlBackend* window = backend.get();
  int status = 0;
  {
    SdlAudioDevice audio;
    if (!audio.Open()) Log::Warning("No sound device; the run plays silently");
    Engine engine(std::move(backend));
    engine.targetFrameRate = 60;
    Presentation presentation(engine);
    if (bb::HeadlessRun::SetUp(engine, request, true, why) <= 0) return 1;
    if (screenshot) {
      ScreenshotThenQuit(
          engine, window,
          [](const Engine&) {
            const auto* controller = bb::GameController::Instance;
            return controller && controller->songTime >= 20;
          },
          Paths::DataFolder() / "mid_fight.png", &status);
    }
    if (restartAt) PauseRestartThenQuit(engine, *restartAt);
    StallMainThread(engine, request.mainStalls);
    engine.Run();
  }
  return status;
}

// The start screen; the level or song picked there is then played in a window,
// and M after the run (or while paused) comes back to it. With --screenshot it
// saves one picture of the screen after a second and quits.
int RunStartScreen(bool screenshot) {
  int status = 0;
  for (;;) {
    std::optional<bb::StartChoice> choice;
    {
      auto backend = OpenWindow();
      if (!backend) return 1;
      sdl::SdlBackend* window = backend.get();
      SdlAudioDevice audio;
      if (!audio.Open()) Log::Warning("No sound device; the menu is silent");
      Engine engine(std::move(backend));
      engine.targetFrameRate = 60;
      Presentation presentation(engine);
      if (screenshot) {
        ScreenshotThenQuit(engine, window, [](const Engine& e) { return e.unscaledTime >= 1.0; },
                           Paths::DataFolder() / "start_screen.png", nullptr);
      }
      bb::StartScreen::Register(engine);
      engine.LoadScene(bb::StartScreen::kName);
      engine.Run();
      choice = bb::StartScreen::Choice();
    }
    if (!choice) return status;
    bb::RunRequest request;
    request.level = choice->level > 0 ? choice->level : 1;
    request.songPath = choice->songPath;
    request.difficulty = choice->difficulty;
    request.fromStartScreen = true;
    Prefs::Open(Paths::DataFolder() / "prefs.db");
    std::string why;
    status = RunLevelWindowed(request, false, &why);
    Prefs::Close();
    // A song that cannot be played sends the player back to pick another, with the reason.
    if (status != 0 && !request.songPath.empty()) {
      bb::StartScreen::SetProblem(
          why.empty() ? "Cannot play " + std::filesystem::path(request.songPath).filename().string() : why,
          request.songPath);
      continue;
    }
    if (!bb::PlayKeys::TakeBackToMenu()) return status;
  }
}

// A built-in level played headless to its end; --results writes its numbers.
int RunLevel(const bb::CommandLine& options) {
  bb::RunRequest request;
  request.level = options.level.value_or(1);
  request.songPath = options.song;
  request.autoplay = options.autoplay;
  request.resultsPath = options.results;
  request.clockReportPath = options.clockReport;
  request.mainStalls = options.mainStalls;
  request.seed = options.seed.value_or(1);
  if (!options.difficulty.empty() && !bb::HeadlessRun::ParseDifficulty(options.difficulty, &request.difficulty)) {
    std::fprintf(stderr, "beatbrawl: unknown difficulty '%s' (relax, normal, hard or terror)\n",
                 options.difficulty.c_str());
    return 2;
  }
  // Nobody's own run: what it earns stays out of the player's profile unless asked.
  const bool scratch = (options.autoplay || options.headless) && !options.Has("--keep-progress");
  const bb::RunProfile profile(Paths::DataFolder() / "prefs.db", scratch);
  if (!options.headless) return RunLevelWindowed(request, options.Has("--screenshot"), nullptr, options.restartAt);
  bb::RunReport report;
  if (!bb::HeadlessRun::Play(request, &report)) return 1;
  std::printf("%s", report.ToJson().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = bb::CommandLine::Parse(args, &error);
  if (!options) {
    std::fprintf(stderr, "beatbrawl: %s\n\n%s", error.c_str(), bb::CommandLine::Usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(bb::CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  bb::platform::Paths::Init(argv[0], options->data);
  bb::platform::Log::OpenFile(bb::platform::Paths::DataFolder() / "beatbrawl.log");
  if (options->Has("--serialization-test")) return bb::RunSerializationTest();
  // --write-samples is the only flag that takes a value so far.
  if (options->Has("--write-samples")) return bb::RunWriteSamples(options->flagValues.front());
  if (options->Has("--demo-ui")) {
    const int status = RunDemoUi(*options);
    bb::platform::sdl::ShutDownSdl();
    return status;
  }
  int status = 0;
  if (options->level || !options->song.empty()) {
    status = RunLevel(*options);
  } else if (options->flags.empty() || (options->flags.size() == 1 && options->Has("--screenshot"))) {
    status = RunStartScreen(options->Has("--screenshot"));
  } else {
    std::fputs(bb::CommandLine::Usage().c_str(), stdout);
  }
  bb::platform::sdl::ShutDownSdl();
  return status;
}
