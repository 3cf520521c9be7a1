// The game.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "combat/ability_definition.h"
#include "combat/ability_shop.h"
#include "platform/demo/demo_ui_scene.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/sdl/sdl_backend.h"
#include "play/blow_rules_report.h"
#include "play/fight_shots.h"
#include "meta/replay_run.h"
#include "play/game_controller.h"
#include "platform/prefs.h"
#include "shell/headless_run.h"
#include "play/level_manager.h"
#include "play/level_tools.h"
#include "play/play_hud.h"
#include "play/run_profile.h"
#include "level/scene_names.h"
#include "play/tutorial.h"
#include "shell/tutorial_run.h"
#include "shell/tutorial_scene.h"
#include "shell/command_line.h"
#include "shell/device_tiers.h"
#include "meta/front_end.h"
#include "shell/init.h"
#include "shell/menus.h"
#include "meta/run_title.h"
#include "meta/tournament_maker.h"
#include "shell/region_lookup.h"

namespace {

using namespace bb::platform;

constexpr const char* kNoDisplay =
    "beatbrawl: %s.\n"
    "The game needs a display. Without one, run it headless (no window, no sound card):\n"
    "  beatbrawl --headless ...\n"
    "or give it a virtual display:\n"
    "  xvfb-run -a beatbrawl --demo-ui\n";

// The game's window at the largest 16:9 size that fits the desktop (or where
// the player left it last time, when the stored settings are open), or nothing
// after telling the player how to run without one.
// --virtual-gamepad: the window gets a pad pressed by the names read from this file.
std::string gVirtualGamepad;

std::unique_ptr<sdl::SdlBackend> OpenWindow() {
  sdl::SdlOptions options;
  options.fitDisplay = true;
  if (Prefs::IsOpen() && Prefs::HasKey("windowWidth")) {
    options.place = sdl::WindowPlace{Prefs::GetInt("windowX"), Prefs::GetInt("windowY"), Prefs::GetInt("windowWidth"),
                                     Prefs::GetInt("windowHeight"), Prefs::GetString("windowFullScreen") == "true"};
  }
  std::string error;
  auto backend = sdl::SdlBackend::Create(options, &error);
  if (!backend) {
    std::fprintf(stderr, kNoDisplay, error.c_str());
    return backend;
  }
  if (!gVirtualGamepad.empty() && !backend->AttachVirtualGamepad(gVirtualGamepad, &error)) {
    std::fprintf(stderr, "beatbrawl: %s\n", error.c_str());
    return nullptr;
  }
  return backend;
}

// Keeps where the window is for the next start.
void RememberWindow(const sdl::SdlBackend& window) {
  const sdl::WindowPlace place = window.place();
  if (place.width <= 0 || place.height <= 0) return;
  Prefs::SetInt("windowX", place.x);
  Prefs::SetInt("windowY", place.y);
  Prefs::SetInt("windowWidth", place.width);
  Prefs::SetInt("windowHeight", place.height);
  Prefs::SetString("windowFullScreen", place.fullScreen ? "true" : "false");
}

// The window back from an engine that is done with it.
std::unique_ptr<sdl::SdlBackend> TakeWindow(Engine& engine) {
  return std::unique_ptr<sdl::SdlBackend>(static_cast<sdl::SdlBackend*>(engine.ReleaseBackend().release()));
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
// The ability shop in a window until the player leaves it (Back, Escape or B).
int RunShop(bool screenshot) {
  auto backend = OpenWindow();
  if (!backend) return 1;
  sdl::SdlBackend* window = backend.get();
  int status = 0;
  Prefs::Open(Paths::DataFolder() / "prefs.db");
  {
    Engine engine(std::move(backend));
    engine.targetFrameRate = 60;
    Presentation presentation(engine);
    bb::AbilityShop::Open(engine);
    if (screenshot) {
      ScreenshotThenQuit(engine, window, [](const Engine& e) { return e.unscaledTime >= 1.0; },
                         Paths::DataFolder() / "ability_shop.png", &status);
    }
    engine.Run();
  }
  Prefs::Close();
  return status;
}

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

// --save-replay and --results in a window: written once the run has ended.
// In a window "frames" counts the frames drawn during the run and
// "frameMicros" is the time from one frame to the next (vsync included).
void WriteWhenRunEnds(Engine& engine, const bb::RunRequest& request) {
  struct Watch {
    bool written = false;
    std::int64_t frames = 0;
    std::vector<double> micros;
    std::chrono::steady_clock::time_point last;
  };
  auto watch = std::make_shared<Watch>();
  engine.beforeRender.Add([watch, request](Engine&) {
    const auto& parts = bb::MainActionScene::Parts();
    if (watch->written || !parts.outcome) return;
    const auto now = std::chrono::steady_clock::now();
    if (watch->frames++ > 0) watch->micros.push_back(std::chrono::duration<double, std::micro>(now - watch->last).count());
    watch->last = now;
    if (!parts.outcome->outcome.ended) return;
    watch->written = true;
    std::string error;
    if (!request.saveReplayPath.empty() && !bb::ReplayRun::WriteCurrentRun(request.saveReplayPath, &error)) {
      Log::Error("Cannot write the replay " + request.saveReplayPath + ": " + error);
    }
    if (request.resultsPath.empty()) return;
    bb::RunReport report = bb::RunReport::OfCurrentRun();
    report.frames = watch->frames;
    bb::HeadlessRun::Percentiles(std::move(watch->micros), &report.frameMicrosMedian, &report.frameMicrosP99);
    if (!Files::WriteAtomic(request.resultsPath, report.ToJson(), &error)) {
      Log::Error("Cannot write " + request.resultsPath + ": " + error);
    }
  });
}

// The level or song of `request` in `window` (opened when empty, and left
// there for the next screen), with sound when there is a sound card; 1 when
// it cannot be set up (`why` says why, when given). With `screenshot` it saves
// one picture 20 seconds into the song and quits; with `shotOn` ("miss",
// "jump", ...: FightShots) the picture waits for that moment instead.
int RunLevelWindowed(const bb::RunRequest& request, bool screenshot, std::unique_ptr<sdl::SdlBackend>& window,
                     std::string* why = nullptr,
                     std::optional<double> restartAt = std::nullopt, const std::string& shotOn = "") {
  if (!window) window = OpenWindow();
  if (!window) return 1;
  sdl::SdlBackend* shown = window.get();
  int status = 0;
  SdlAudioDevice audio;
  if (!audio.Open()) Log::Warning("No sound device; the run plays silently");
  Engine engine(std::move(window));
  engine.targetFrameRate = 60;
  {
    Presentation presentation(engine);
    // A run started from the command line has not been through the start scene's
    // language choice; the scene's words are chosen as it is built.
    if (bb::platform::Localization::CurrentLanguage().empty()) bb::Init::SetLanguage();
    // Nor through its quality level and the back buffer's reduction on a very large window.
    if (!request.fromStartScreen) bb::AutoQualitySettingsManager::AddTo(engine);
    if (bb::HeadlessRun::SetUp(engine, request, true, why) <= 0) {
      status = 1;
    } else {
      bb::RunTitle::Add(engine, request.songPath.empty() ? request.level : 0, request.songPath, request.difficulty);
      if (auto moment = bb::FightShots::When(shotOn)) {
        // A run that ends first is pictured as it ends.
        ScreenshotThenQuit(
            engine, shown,
            [moment](const Engine&) {
              const auto* controller = bb::GameController::Instance;
              return moment() || (controller && controller->runEnded());
            },
            Paths::DataFolder() / ("shot_" + shotOn + ".png"), &status);
      } else if (screenshot) {
        ScreenshotThenQuit(
            engine, shown,
            [](const Engine&) {
              const auto* controller = bb::GameController::Instance;
              return controller && controller->songTime >= 20;
            },
            Paths::DataFolder() / "mid_fight.png", &status);
      }
      if (restartAt) PauseRestartThenQuit(engine, *restartAt);
      if (!request.saveReplayPath.empty() || !request.resultsPath.empty()) WriteWhenRunEnds(engine, request);
      StallMainThread(engine, request.mainStalls);
      engine.Run();
    }
  }
  window = TakeWindow(engine);
  return status;
}

// --tutorial in a window: with --screenshot a picture of each panel once it has
// been up 0.3 s (tutorial_<Panel>.png in the data folder) and one of the
// main menu it leads to, then quit; with --results the tutorial's report once
// it is back at the menu.
void FollowTutorial(Engine& engine, sdl::SdlBackend* window, bool screenshot, const std::string& resultsPath) {
  struct State {
    bb::TutorialReport report;
    std::vector<std::string> shot;
    const GameObject* showing = nullptr;
    double since = 0, menuAt = -1;
    bool written = false, menuShot = false;
  };
  auto state = std::make_shared<State>();
  engine.beforeRender.Add([=](Engine& e) {
    State& s = *state;
    bb::TutorialRun::Follow(e, &s.report);
    if (!s.report.reachedMenu) {
      ++s.report.frames;
      s.report.seconds += Time::deltaTime();
    }
    if (s.report.reachedMenu && !s.written && !resultsPath.empty()) {
      s.written = true;
      std::string error;
      if (!Files::WriteAtomic(resultsPath, s.report.ToJson(), &error)) Log::Error("Cannot write " + resultsPath + ": " + error);
    }
    if (!screenshot) return;
    if (s.menuShot) {
      e.Quit();
      return;
    }
    if (s.report.reachedMenu) {
      if (s.menuAt < 0) s.menuAt = e.unscaledTime;
      if (e.unscaledTime - s.menuAt < 1.0) return;
      window->RequestScreenshot(Paths::DataFolder() / "tutorial_menu.png");
      s.menuShot = true;
      return;
    }
    const bb::Tutorial* tutorial = bb::TutorialScene::Current();
    if (!tutorial) return;
    const GameObject* panels[] = {tutorial->introPanel,     tutorial->comboPanel,   tutorial->step2Panel,
                                  tutorial->reachZonePanel, tutorial->step3Panel,   tutorial->step4Panel,
                                  tutorial->step4_2Panel,   tutorial->step5Panel,   tutorial->completionPanel,
                                  tutorial->deathPanel};
    const GameObject* up = nullptr;
    for (const GameObject* panel : panels) {
      if (panel && panel->activeSelf()) up = panel;
    }
    if (up != s.showing) {
      s.showing = up;
      s.since = e.unscaledTime;
    }
    if (!up || e.unscaledTime - s.since < 0.3) return;
    if (std::find(s.shot.begin(), s.shot.end(), up->name()) != s.shot.end()) return;
    s.shot.push_back(up->name());
    window->RequestScreenshot(Paths::DataFolder() / ("tutorial_" + up->name() + ".png"));
  });
}

// The menus; the level or song picked there is then played in the same
// window, and Q after the run (or while paused) comes back to the level list
// with that level chosen. With --screenshot it saves one picture of the first
// menu screen after a second and quits.
int RunFrontEnd(const bb::CommandLine& options) {
  const bool screenshot = options.Has("--screenshot");
  bb::ExampleVi::keepLog = options.Has("--log");
  int status = 0;
  std::string firstScene = bb::Init::kSceneName;
  bool startTutorial = options.Has("--tutorial");
  Prefs::Open(Paths::DataFolder() / "prefs.db");
  std::unique_ptr<sdl::SdlBackend> window = OpenWindow();
  if (!window) {
    Prefs::Close();
    return 1;
  }
  for (;;) {
    bb::FrontEnd::ForgetPick();
    {
      SdlAudioDevice audio;
      if (!audio.Open()) Log::Warning("No sound device; the menu is silent");
      sdl::SdlBackend* shown = window.get();
      Engine engine(std::move(window));
      {
        Presentation presentation(engine);
        if (screenshot && !startTutorial) {
          ScreenshotThenQuit(engine, shown, [](const Engine& e) { return e.unscaledTime >= 1.0; },
                             Paths::DataFolder() / "start_screen.png", nullptr);
        }
        bb::Menus::Register(engine, options.scene);
        if (startTutorial) {
          // Straight into the tutorial; it leads on to the main menu.
          startTutorial = false;
          // Started past the start scene, which would have chosen the language.
          if (bb::platform::Localization::CurrentLanguage().empty()) bb::Init::SetLanguage();
          if (!bb::TutorialRun::SetUp(engine, options.autoplay, true, options.seed.value_or(1), nullptr)) {
            status = 1;
            break;
          }
          FollowTutorial(engine, shown, screenshot, options.results);
        } else {
          engine.LoadScene(firstScene);
        }
        engine.Run();
      }
      window = TakeWindow(engine);
    }
    RememberWindow(*window);
    const auto pick = bb::FrontEnd::Pick();
    if (!pick || window->QuitRequested()) break;
    bb::RunRequest request;
    request.level = pick->level > 0 ? pick->level : 1;
    request.songPath = pick->songPath;
    request.difficulty = pick->difficulty;
    request.arenaName = pick->arenaName;
    request.replay = pick->replay;
    request.tournament = pick->tournament;
    request.customBuiltinSong = pick->custom.builtinSong;
    request.customBpm = pick->custom.bpm;
    request.waveform = pick->waveform;
    request.autoplay = options.autoplay;
    request.keepProgress = options.Has("--keep-progress");
    request.resultsPath = options.results;  // each run from the menus writes its numbers as it ends
    request.seed = options.seed.value_or(1);
    request.fromStartScreen = true;
    std::string why;
    status = RunLevelWindowed(request, false, window, &why);
    RememberWindow(*window);
    // A song that cannot be played sends the player back to pick another, with the reason.
    const bool custom = pick->custom.fromCustomScreen;
    if (status != 0 && (custom || !request.songPath.empty())) {
      bb::FrontEnd::SetProblem(
          why.empty() ? "Cannot play " + std::filesystem::path(request.songPath).filename().string() : why,
          request.songPath);
      firstScene = request.tournament ? bb::scenes::kTournamentScene
                   : custom             ? bb::scenes::kMetaGameCustom
                                        : bb::scenes::kLevelSelection;
      continue;
    }
    if (!bb::PlayKeys::TakeBackToMenu() || window->QuitRequested()) break;
    firstScene = request.tournament        ? bb::scenes::kTournamentScene
                 : custom                   ? bb::scenes::kMetaGameCustom
                 : request.songPath.empty() ? bb::scenes::kMetaGame
                                            : bb::scenes::kLevelSelection;
  }
  window.reset();
  Prefs::Close();
  return status;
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
  request.abilities = options.abilities;
  request.slips = options.slips;
  if (options.frameRate) request.frameSeconds = 1.0 / *options.frameRate;
  request.saveReplayPath = options.saveReplay;
  request.keepProgress = options.Has("--keep-progress");
  if (!options.replay.empty()) {
    std::string error;
    auto replay = bb::ReplayStore::LoadFile(options.replay, &error);
    if (!replay) {
      std::fprintf(stderr, "beatbrawl: cannot read the replay %s: %s\n", options.replay.c_str(), error.c_str());
      return 1;
    }
    request.replay = std::make_shared<bb::Replay>(std::move(*replay));
  }
  if (!options.difficulty.empty() && !bb::HeadlessRun::ParseDifficulty(options.difficulty, &request.difficulty)) {
    std::fprintf(stderr, "beatbrawl: unknown difficulty '%s' (relax, normal, hard or terror)\n",
                 options.difficulty.c_str());
    return 2;
  }
  // Nobody's own run: what it earns stays out of the player's profile unless asked.
  const bool scratch = (options.autoplay || options.headless) && !options.Has("--keep-progress");
  const bb::RunProfile profile(Paths::DataFolder() / "prefs.db", scratch);
  if (!options.headless) {
    std::unique_ptr<sdl::SdlBackend> window;
    return RunLevelWindowed(request, options.Has("--screenshot"), window, nullptr, options.restartAt,
                            options.screenshotOn);
  }
  bb::RunReport report;
  if (!bb::HeadlessRun::Play(request, &report)) return 1;
  std::printf("%s", report.ToJson().c_str());
  return 0;
}

// Writes a tournament folder for a web host from a song.
int RunMakeTournament(const bb::CommandLine& options) {
  bb::TournamentPlan plan;
  plan.songPath = options.makeTournament;
  plan.title = options.title;
  plan.endTime = options.endTime;
  plan.outFolder = options.out;
  plan.minRank = options.minRank.value_or(1);
  plan.maxRank = options.maxRank.value_or(0);
  if (!options.difficulty.empty() && !bb::HeadlessRun::ParseDifficulty(options.difficulty, &plan.difficulty)) {
    std::fprintf(stderr, "beatbrawl: unknown difficulty '%s' (relax, normal, hard or terror)\n",
                 options.difficulty.c_str());
    return 2;
  }
  std::string why;
  if (!bb::TournamentMaker::Make(plan, &why)) {
    std::fprintf(stderr, "beatbrawl: no tournament written: %s\n", why.c_str());
    return 1;
  }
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
  gVirtualGamepad = options->virtualGamepad;
  bb::platform::Log::OpenFile(bb::platform::Paths::DataFolder() / "beatbrawl.log");
  bb::platform::Files::RemoveStaleTemporaries(bb::platform::Paths::DataFolder());
  if (options->Has("--serialization-test")) return bb::RunSerializationTest();
  if (options->Has("--dump-rules")) {
    const auto scene = bb::MainActionConfig::Load();
    std::string why = "the play scene did not load";
    const auto rules = scene ? bb::BlowRulesJson(*scene, &why) : std::nullopt;
    if (!rules) {
      std::fprintf(stderr, "beatbrawl: no blow rules: %s\n", why.c_str());
      return 1;
    }
    std::fputs(rules->c_str(), stdout);
    return 0;
  }
  if (!options->makeTournament.empty()) return RunMakeTournament(*options);
  // --write-samples is the only flag that takes a value so far.
  if (options->Has("--write-samples")) return bb::RunWriteSamples(options->flagValues.front());
  if (options->Has("--demo-ui")) {
    const int status = RunDemoUi(*options);
    bb::platform::sdl::ShutDownSdl();
    return status;
  }
  if (options->Has("--list-abilities") || !options->abilities.empty()) {
    const auto catalogue = bb::AbilityCatalogue::Load();
    if (!catalogue) return 1;
    if (options->Has("--list-abilities")) {
      for (const bb::AbilityDefinition& ability : catalogue->abilities) std::printf("%s\n", ability.name.c_str());
      return 0;
    }
    for (const std::string& key : options->abilities) {
      const bool known = std::any_of(catalogue->abilities.begin(), catalogue->abilities.end(),
                                     [&](const bb::AbilityDefinition& a) { return a.name == key; });
      if (!known) {
        std::fprintf(stderr, "beatbrawl: unknown ability '%s' (see --list-abilities)\n", key.c_str());
        return 2;
      }
    }
  }
  if (options->Has("--shop")) {
    const int status = RunShop(options->Has("--screenshot"));
    bb::platform::sdl::ShutDownSdl();
    return status;
  }
  int status = 0;
  if (options->Has("--tutorial") && options->headless) {
    // Nobody's own run: what it stores stays out of the player's profile unless asked.
    const bb::RunProfile profile(bb::platform::Paths::DataFolder() / "prefs.db", !options->Has("--keep-progress"));
    // The menu it leads back to is worded in the player's language.
    if (bb::platform::Localization::CurrentLanguage().empty()) bb::Init::SetLanguage();
    bb::TutorialReport report;
    const bool ran = bb::TutorialRun::Play(
        options->autoplay, options->seed.value_or(1), options->results,
        [](bb::platform::Engine& engine) { bb::Menus::Register(engine, {}, false); }, &report);
    if (!ran) return 1;
    std::printf("%s", report.ToJson().c_str());
    return 0;
  }
  if (options->level || !options->song.empty() || !options->replay.empty()) {
    status = RunLevel(*options);
  } else {
    status = RunFrontEnd(*options);
  }
  bb::platform::sdl::ShutDownSdl();
  return status;
}
