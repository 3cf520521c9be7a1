/*
 * Brings one arena into the scene and passes its ArenaScenery to the fighter. Start picks the
 * template name, at once from RunSetup or in a routine for fixedTemplate, and both ways end in
 * Create. AttachCameraEffects has to run after Create, since it reads the arena that Create found.
 */
#include "combat/arena_loader.h"

#include "combat/player_character.h"
#include "level/run_setup.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace bb {

void ArenaLoader::Start() {
  if (!fixedTemplate.empty()) {
    StartRoutine(CreateFixed());
    return;
  }
  const RunSetup* manager = RunSetup::Instance;
  if (!manager) {
    platform::Log::Error("LevelManager not found!");
    return;
  }
  Create(manager->arenaName);
}

platform::Routine ArenaLoader::CreateFixed() {
  co_await platform::NextPhysicsStep();
  Create(fixedTemplate);
  if (attachCameraEffect) AttachCameraEffects();
}

void ArenaLoader::Create(const std::string& templateName) {
  platform::Engine& engine = gameObject().engine();
  // The engine logs a missing template; the fight goes on without scenery.
  arenaObject = engine.Instantiate(templateName);
  // A failed Instantiate leaves arena at its initial null, which makes AttachCameraEffects return
  // early.
  if (!arenaObject) return;
  arenaObject->SetWorldPosition(kArenaPosition);
  arenaObject->transform().localScale = {1, 1, 1};
  arenaObject->SetActive(true);
  // The scenery may sit on a child: MakeArena puts it on "Scenery", below the root.
  arena = arenaObject->GetComponentInChildren<ArenaScenery>();
  // The fighter rebuilds it when a run restarts.
  if (PlayerCharacter::Instance) PlayerCharacter::Instance->SetArena(arena);
}

void ArenaLoader::AttachCameraEffects() {
  if (!arena || arena->cameraEffectTemplate.empty()) return;
  platform::Engine& engine = gameObject().engine();
  platform::GameObject* cameras = engine.Find("Cameras");
  if (!cameras) return;
  for (platform::GameObject* child : cameras->children()) {
    if (!child->GetComponent<platform::Camera>()) continue;
    if (platform::GameObject* effect = engine.Instantiate(arena->cameraEffectTemplate, child)) {
      // Replaces the transform the template gave, so the effect sits exactly on its camera.
      effect->transform() = platform::Transform{};
    }
  }
}

}  // namespace bb
