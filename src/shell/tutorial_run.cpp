/*
 * Runs the tutorial without the shell's own loop and records how far it got. SetUp prepares the
 * engine and starts the tutorial, Step then advances one frame at a time, and Follow copies the
 * progress into the report after each counted frame. Play joins them on a headless engine until
 * the menu is reached or the frame limit runs out. SetUp must have succeeded before the first
 * Step, and one report has to be passed through the whole run because its frame count and flags
 * build up in it.
 */
#include "shell/tutorial_run.h"

#include <chrono>
#include <memory>
#include <thread>

#include "meta/front_end.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "play/auto_player.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/main_action_config.h"
#include "level/scene_names.h"
#include "play/tutorial.h"
#include "play/tutorial_guide.h"
#include "shell/tutorial_scene.h"

namespace bb {

std::string TutorialReport::ToJson() const {
  std::string list;
  // The separator depends on whether the list is still empty: steps a and b give "a", "b", and no
  // steps give an empty array.
  for (const std::string& step : steps) list += (list.empty() ? "\"" : ", \"") + step + "\"";
  return std::string("{\n") + "  \"tutorialCompleted\": " + (tutorialCompleted ? "true" : "false") + ",\n" +
         "  \"steps\": [" + list + "],\n" + "  \"reachedMenu\": " + (reachedMenu ? "true" : "false") + ",\n" +
         "  \"frames\": " + std::to_string(frames) + ",\n" + "  \"seconds\": " + std::to_string(seconds) + "\n}\n";
}

bool TutorialRun::SetUp(platform::Engine& engine, bool autoplay, bool art, std::uint64_t seed,
                        const std::function<void(platform::Engine&)>& registerMenus) {
  // Seeded before anything is registered or created, so random draws made from there on repeat for
  // the same seed.
  platform::Random::Shared().Seed(seed);
  if (registerMenus) registerMenus(engine);
  if (!engine.HasScene(scenes::kTutorialSceneNew)) {
    const auto config = MainActionConfig::Load();
    if (!config) return false;
    TutorialScene::Register(engine, *config, art);
  }
  FrontEnd::EnsurePersistent(engine);
  // EnsurePersistent has to come first: the level manager is looked up right after it, and both
  // the autoplay flag and TutorialScene::Start need one.
  if (!LevelManager::Instance) return false;
  if (autoplay) {
    LevelManager::Instance->autoplayMode = true;
    auto* fighter = engine.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    fighter->Seed(seed);
    engine.CreateObject("TutorialGuide")->AddComponent<TutorialGuide>()->fighter = fighter;
  }
  return TutorialScene::Start();
}

bool TutorialRun::Step(platform::Engine& engine, TutorialReport* report) {
  // The song is made and analysed on a worker: frames of no game time wait for it,
  // so the run's frames do not depend on the machine's speed.
  const GameController* controller = GameController::Instance;
  const analysis::SongAnalyzer* analyzer = controller ? controller->analyzer() : nullptr;
  // Failure is tested before readiness, since a failed song that never becomes ready would
  // otherwise be waited for without end.
  if (analyzer && analyzer->songFailed()) {
    platform::Log::Error("The tutorial cannot start: " + analyzer->failure());
    return false;
  }
  if (analyzer && !analyzer->songReady()) {
    // Waiting frames leave report->frames alone, so they count neither as played time nor towards
    // the limit in Play.
    engine.StepWithDelta(0);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return true;
  }
  engine.Step();
  ++report->frames;
  Follow(engine, report);
  return true;
}

void TutorialRun::Follow(platform::Engine& engine, TutorialReport* report) {
  // Without a live Tutorial the steps of the last frame are kept, and reachedMenu below is only
  // ever set, never cleared.
  if (const Tutorial* tutorial = Tutorial::Instance) report->steps = tutorial->completedSteps;
  report->tutorialCompleted = platform::Prefs::GetString(Tutorial::kCompletedKey) == "true";
  if (engine.activeScene() == scenes::kLevelSelection) report->reachedMenu = true;
}

bool TutorialRun::Play(bool autoplay, std::uint64_t seed, const std::string& resultsPath,
                       const std::function<void(platform::Engine&)>& registerMenus, TutorialReport* report) {
  constexpr double kFrame = 1.0 / 60.0;
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(kFrame));
  if (!SetUp(engine, autoplay, false, seed, registerMenus)) return false;
  // 900 seconds at 60 frames a second make a limit of 54000 frames.
  const auto limit = static_cast<std::int64_t>(kLimitSeconds / kFrame);
  while (!report->reachedMenu && report->frames < limit) {
    if (!Step(engine, report)) return false;
  }
  report->seconds = static_cast<double>(report->frames) * kFrame;
  // Running out of time is only a warning: the report is still written, with reachedMenu false,
  // and Play returns true. False is left for a failed set-up, a failed song or an unwritable
  // results file.
  if (!report->reachedMenu) platform::Log::Warning("The tutorial did not lead back to the menu in time");
  if (!resultsPath.empty()) {
    std::string error;
    if (!platform::Files::WriteAtomic(resultsPath, report->ToJson(), &error)) {
      platform::Log::Error("Cannot write " + resultsPath + ": " + error);
      return false;
    }
  }
  return true;
}

}  // namespace bb
