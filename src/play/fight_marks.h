#pragma once
// What the fight shows beside the figures themselves: the miss marker over
// the fighter, the thrown disc's picture, the miniboss's coming phases on a
// panel, and the armour, helmet and shield overlays of the enemy figures
// following the armour an enemy has now.

#include "platform/engine.h"

namespace bb {

class EnemySpawner;
class Enemy;
class MinibossEnemy;

class FightMarks {
 public:
  // A red cross over the fighter's head (under `marker`, shown by the fighter on a miss).
  static void DressMissMarker(platform::Engine& engine, platform::GameObject& marker);
  // The disc's figure under a thrown disc's object.
  static void DressDisc(platform::Engine& engine, platform::GameObject& disc);
  // The panel of the miniboss's next four phases, shown while a miniboss fights.
  static void BuildMinibossPanel(platform::Engine& engine, EnemySpawner& spawner);
  // The figure's overlays (under `body`) follow the enemy's armour and shield objects.
  static void FollowOverlays(Enemy& enemy);
};

}  // namespace bb
