#pragma once
// Moments of a fight worth a picture (--screenshot-on WHAT): "far" (the
// fighter far from where it started), "disc" (a disc in flight), "miss" (the
// miss marker up), "miniboss" (an armoured miniboss on screen with its phase
// panel), "jump" (a jumper in mid-leap), "hit" (the moment the fighter is hit),
// "weapon" (the fighter standing idle with a weapon), "sparks" (a kill's
// sparks just after the blow), "idle_sword", "idle_disc", "idle_scythe" (the
// idle pose of that weapon, its clip under way), "pickup" (a bonus pickup
// walking in near the fighter).

#include <functional>
#include <string>

namespace bb {

class FightShots {
 public:
  // Whether the moment has come; empty for a word it does not know.
  static std::function<bool()> When(const std::string& what);
};

}  // namespace bb
