#pragma once
// The combat scene with a spawner whose pools hold real enemies (variants
// among them), a step display of four icons, and a record of the lane-head
// swaps the jumping enemies ask for.

#include <string>
#include <utility>
#include <vector>

#include "combat_scene.h"
#include "level/enemy_spawner.h"
#include "platform/image.h"

namespace bb::test {

struct VariantScene : CombatScene {
  EnemySpawner* spawner = nullptr;
  std::vector<platform::Image*> icons;
  std::vector<bool> swaps;

  VariantScene() { lanes->swaps = &swaps; }

  // A pool of `count` enemies of type T under the kind key, each object named `name`.
  template <class T>
  VariantScene& Pool(const std::string& key, std::string name, int count, int startHealth = 3) {
    engine.RegisterTemplate(name, [this, name, startHealth](platform::Engine&, platform::GameObject*) {
      return &MakeEnemy<T>(name, startHealth).gameObject();
    });
    pools.push_back({key, name, count});
    return *this;
  }

  // Builds the spawner over the pools and runs its scene start; the lanes stand
  // still. Given the step lists of a replay, the run watches that replay.
  EnemySpawner& StartSpawner(std::vector<MinibossSteps> replaySteps = {}) {
    spawner = engine.CreateObject("EnemySpawner")->AddComponent<EnemySpawner>();
    if (!replaySteps.empty()) {
      manager->replayMode = true;
      spawner->replayMinibossSteps = [replaySteps] { return replaySteps; };
    }
    spawner->fieldRoot = field;
    spawner->poolSpecs = pools;
    for (int i = 0; i < 4; ++i) icons.push_back(engine.CreateObject("StepIcon")->AddComponent<platform::Image>());
    spawner->stepIcons = icons;
    spawner->noneStepSprite = "Steps/none";
    spawner->jumpStepSprite = "Steps/jump";
    spawner->armorStepSprite = "Steps/armor";
    spawner->minibossDisplay = engine.CreateObject("MinibossDisplay");
    engine.StepWithDelta(0);
    engine.StepWithDelta(0.1);  // past the preload
    spawner->laneSpeed = 0;
    return *spawner;
  }

  // The steps the display shows, read back from its icons.
  std::vector<MinibossStep> Shown() const {
    std::vector<MinibossStep> shown;
    for (const platform::Image* icon : icons) {
      if (icon->color.a == 0) {
        shown.push_back(MinibossStep::Null);
      } else if (icon->picture == "Steps/jump") {
        shown.push_back(MinibossStep::Jump);
      } else if (icon->picture == "Steps/armor") {
        shown.push_back(MinibossStep::Armor);
      } else if (icon->picture == "Steps/none") {
        shown.push_back(MinibossStep::None);
      } else {
        shown.push_back(static_cast<MinibossStep>(-1));  // never shown
      }
    }
    return shown;
  }

  std::vector<PoolSpec> pools;
};

inline SpawnInfo Entry(std::string path, bool left) {
  SpawnInfo info;
  info.prefabPath = std::move(path);
  info.isLeft = left;
  return info;
}

}  // namespace bb::test
