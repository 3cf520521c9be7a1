#pragma once
// The play scene's links between the fighter, the spawner's lane strikes, the
// game controller and the strike zone: fills the hooks of the enemies and the
// spawner with calls on the scripts' live Instances, so
// the hooks keep working when a script is created after the wiring.

#include "combat/fight_links.h"
#include "level/spawner_hooks.h"

namespace bb {

void ConnectFightHooks(FightHooks& hooks);
// The fighter's, the zone's and the controller's entries; the rest is left alone.
void ConnectSpawnerHooks(SpawnerHooks& hooks);

}  // namespace bb
