#pragma once
// The play scene's links from the game controller down to the spawner, the
// fighter, the strike zone and the ability manager: fills the controller's
// hooks with calls on the scripts' live Instances, so the hooks keep working
// when a script is created after the wiring.

#include "play/controller_hooks.h"

namespace bb {

void ConnectControllerHooks(ControllerHooks& hooks);

}  // namespace bb
