#pragma once
// The blow rules as JSON (`beatbrawl --dump-rules`), for the level generator:
// what each blow deals, and for every enemy kind a level can name its pool's
// health and walk speed, the blows that get past it and the fewest actions
// that fell it. tools/levels/make_levels.py reads its numbers from here and
// refuses to run when its own cost table says otherwise.

#include <optional>
#include <string>

#include "combat/blow_rules.h"
#include "play/main_action_config.h"

namespace bb {

// The guard of an enemy of a pool's `variant` ("Enemy", "ChargeOnly", ...) in `armour`.
blows::Guard GuardOfVariant(const std::string& variant, ArmourType armour);

// The rules with the kinds of `scene`; nothing (and `error` says why) when a
// kind has no pool in the scene.
std::optional<std::string> BlowRulesJson(const MainActionConfig& scene, std::string* error = nullptr);

}  // namespace bb
