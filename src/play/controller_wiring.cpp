/*
 * Fills the controller's hooks with small functions that pass each call on to the spawner, the
 * fighter, the strike zone or the ability manager. None of them captures anything: the target is
 * looked up through its Instance when the hook runs. While that Instance is null a command does
 * nothing and a query answers 0 or null.
 */
#include "play/controller_wiring.h"

#include "combat/ability_manager.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"

namespace bb {

namespace {

// Reads the pointer anew at every use, so no hook keeps one to a script that has since been
// replaced.
PlayerCharacter* Fighter() { return PlayerCharacter::Instance; }
EnemySpawner* Spawner() { return EnemySpawner::Instance; }

}  // namespace

void ConnectControllerHooks(ControllerHooks& h) {
  h.setSpawnPaused = [](bool paused, bool onlySpawn) {
    if (Spawner()) Spawner()->SetSpawnPaused(paused, onlySpawn);
  };
  h.spawnerOnBeat = [] {
    if (Spawner()) Spawner()->OnBeat();
  };
  h.nextChunkFromSequence = [] {
    if (Spawner()) Spawner()->NextChunkFromSequence();
  };
  h.chooseChunkByMagnitude = [] {
    if (Spawner()) Spawner()->ChooseChunkByMagnitude();
  };
  h.clearAll = [] {
    if (Spawner()) Spawner()->ClearAll();
  };
  // Hands out a pointer into the spawner's own enemy set, not a copy: changes made through it
  // reach the spawner, and it must not be kept beyond the spawner's life.
  h.intensityLevels = []() -> std::vector<IntensityLevel>* {
    return Spawner() ? &Spawner()->enemySet.intesityLevelList : nullptr;
  };
  h.playerScore = [] { return Fighter() ? Fighter()->score : 0; };
  h.damageTaken = [] { return Fighter() ? Fighter()->damageTaken : 0; };
  h.playVictory = [] {
    if (Fighter()) Fighter()->PlayVictory();
  };
  h.playIdle = [] {
    if (Fighter()) Fighter()->PlayIdle();
  };
  // Sets both locks from the one flag, so up and down can't end up locked differently through this
  // hook.
  h.lockUpDown = [](bool locked) {
    if (!Fighter()) return;
    Fighter()->SetLockUp(locked);
    Fighter()->SetLockDown(locked);
  };
  h.reportKillStats = [] {
    if (Fighter()) Fighter()->ReportKillStats();
  };
  h.setAnimationSpeed = [](float speed) {
    if (Fighter()) Fighter()->SetAnimationSpeed(speed);
  };
  h.countDownBonus = [] {
    if (StrikeZone::Instance) StrikeZone::Instance->CountDownBonus();
  };
  h.loadActiveAbilities = [] {
    if (AbilityManager::Instance) AbilityManager::Instance->RequestLoadActiveAbilities();
  };
  h.clearRunState = [] {
    if (AbilityManager::Instance) AbilityManager::Instance->ClearRunState();
  };
  h.tickTimedAbilities = [] {
    if (AbilityManager::Instance) AbilityManager::Instance->TickTimedAbilities();
  };
  h.onGameEvent = [](std::string_view event, int count) {
    if (AbilityManager::Instance) AbilityManager::Instance->OnGameEvent(event, count);
  };
}

}  // namespace bb
