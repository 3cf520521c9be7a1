#pragma once
// The charger: it strikes the fighter once for double damage and is gone at
// once from its lane, so no strike can meet it afterwards.

#include <string>
#include <string_view>

#include "combat/enemy.h"

namespace bb {

class ChargerEnemy : public Enemy {
 public:
  static constexpr int kStrikeDamage = 2;
  static constexpr float kVanishSeconds = 1.5f;

  // ---- set on the template
  platform::GameObject* effectObject = nullptr;  // hidden at spawn

  // ---- state
  // Made anew at every spawn; the spawner finds it in its lane by this.
  std::string chargerId;

  void StrikePlayer() override;
  bool IsCharger() const override { return true; }
  std::string_view ChargerId() const override { return chargerId; }

 protected:
  void OnSpawned() override;

 private:
  platform::Routine VanishRoutine();
};

}  // namespace bb
