#pragma once
// Creates the play scene's arena when the scene starts: the level's arena
// template (or a fixed one, a physics step later), placed where the fight
// happens, and hands its scenery to the fighter.

#include <string>

#include "combat/arena_scenery.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace bb {

class ArenaLoader : public platform::Behaviour {
 public:
  static constexpr platform::Vec3 kArenaPosition{0, 15, 53};

  // ---- configured
  // Empty: the level manager's arenaName.
  std::string fixedTemplate;
  // Puts the arena's camera effect under every camera below the object "Cameras".
  bool attachCameraEffect = false;

  // The arena made, once it exists.
  platform::GameObject* arenaObject = nullptr;
  ArenaScenery* arena = nullptr;

 protected:
  void Start() override;

 private:
  platform::Routine CreateFixed();
  void Create(const std::string& templateName);
  void AttachCameraEffects();
};

}  // namespace bb
