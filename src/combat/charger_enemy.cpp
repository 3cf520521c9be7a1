#include "combat/charger_enemy.h"

#include "combat/lane_strikes.h"
#include "combat/player_character.h"
#include "level/enemy_spawner.h"
#include "platform/random.h"

namespace bb {

void ChargerEnemy::OnSpawned() {
  Show(effectObject, false);
  Show(body, true);
  chargerId = platform::Random::Shared().NewGuid();
}

void ChargerEnemy::StrikePlayer() {
  if (retreating) return;
  // Its one strike: no second one, and no bounce back. Busy striking, it
  // keeps showing the attack until it vanishes.
  jumping = true;
  busy = true;
  if (PlayerCharacter* fighter = PlayerCharacter::Instance) fighter->TakeDamage(isLeft, kStrikeDamage);
  if (LaneStrikes* lanes = LaneStrikes::Instance) lanes->PushBackLaneHead(!isLeft);
  Show(kindIcon, false);
  PlayState(EnemyAnimState::Attack, true);
  if (EnemySpawner::Instance) EnemySpawner::Instance->RemoveById(chargerId);
  StartRoutine(VanishRoutine());
}

platform::Routine ChargerEnemy::VanishRoutine() {
  co_await platform::WaitSeconds(kVanishSeconds);
  gameObject().SetActive(false);
}

}  // namespace bb
