#include "combat/fight_wiring.h"

#include "combat/lane_strikes.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "play/game_controller.h"

namespace bb {

namespace {

PlayerCharacter* Fighter() { return PlayerCharacter::Instance; }
GameController* Controller() { return GameController::Instance; }

}  // namespace

void ConnectFightHooks(FightHooks& h) {
  h.playerX = [] { return Fighter() ? Fighter()->x : 0.0f; };
  h.dashDuration = [] { return Fighter() ? Fighter()->dashDuration : 0.0f; };
  h.playerInvulnerable = [] { return Fighter() && Fighter()->invulnerable; };
  h.playerWeapon = [] { return Fighter() ? Fighter()->weapon : WeaponType::None; };
  h.damagePlayer = [](bool isLeft, int damage) { return Fighter() ? Fighter()->TakeDamage(isLeft, damage) : true; };
  h.healPlayer = [](int amount, bool fromAbility) {
    if (Fighter()) Fighter()->Heal(amount, fromAbility);
  };
  h.addCharge = [](int amount, bool fromAbility) {
    if (Fighter()) Fighter()->AddCharge(amount, fromAbility);
  };
  h.equipWeapon = [](WeaponType weapon, int uses) {
    if (Fighter()) Fighter()->EquipWeapon(weapon, uses);
  };
  h.arenaCreated = [](ArenaScenery* arena) {
    if (Fighter()) Fighter()->arena = arena;
  };
  h.bpm = [] { return Controller() && Controller()->bpm > 0 ? Controller()->bpm : 100.0f; };
  h.beatDuration = [] {
    if (Controller() && Controller()->beatDuration > 0) return Controller()->beatDuration;
    return 0.6f;
  };
  h.enemyKilled = [] {
    if (Controller()) Controller()->EnemyKilled();
  };
  h.pushBackLaneHead = [](bool isLeft) {
    if (LaneStrikes::Instance) LaneStrikes::Instance->PushBackLaneHead(isLeft);
  };
  h.grantForce = [] {
    if (LaneStrikes::Instance) LaneStrikes::Instance->GrantForce();
  };
  h.swapLaneHead = [](LaneEnemy& enemy, bool toLeft) {
    if (LaneStrikes::Instance) LaneStrikes::Instance->MoveAcross(enemy, toLeft);
  };
}

void ConnectSpawnerHooks(SpawnerHooks& h) {
  h.bpm = [] { return Controller() && Controller()->bpm > 0 ? Controller()->bpm : 100.0f; };
  h.beatDuration = [] {
    if (Controller() && Controller()->beatDuration > 0) return Controller()->beatDuration;
    return 0.6f;
  };
  h.songTime = [] { return Controller() ? Controller()->songTime : 0.0f; };
  h.paused = [] { return Controller() && Controller()->paused; };
  h.testMode = [] { return Controller() && Controller()->testMode; };
  h.doubleTempo = [] { return Controller() && Controller()->doubleTempo; };
  h.visualOffset = [] { return Controller() ? Controller()->visualOffset : 0.0f; };
  h.setDoubleTempo = [] {
    if (Controller()) Controller()->SetDoubleTempo();
  };
  h.setNormalTempo = [] {
    if (Controller()) Controller()->SetNormalTempo();
  };
  h.currentAverageMagnitude = [] { return Controller() ? Controller()->CurrentAverageMagnitude() : 0.0f; };
  h.restartRun = [] {
    if (Controller()) Controller()->RestartRun();
  };
  h.playerX = [] { return Fighter() ? Fighter()->x : 0.0f; };
  h.resetPlayerForRun = [] {
    if (Fighter()) Fighter()->ResetForRun();
  };
  h.fieldWidth = [] { return StrikeZone::Instance ? StrikeZone::Instance->fieldWidth : 0.0f; };
  h.resetZone = [] {
    if (StrikeZone::Instance) StrikeZone::Instance->ResetZone();
  };
}

}  // namespace bb
