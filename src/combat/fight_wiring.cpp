/*
 * Fills three tables of hooks with lambdas that forward to the fighter, the controller, the
 * spawner, the lane strikes, the strike zone and the ability manager. The calls run both ways: the
 * spawner reads tempo and song state from the controller, and the controller drives the spawner's
 * beats and chunks. The lambdas capture nothing and look up the Instance on every call, so no
 * pointer is kept from the time of wiring. With its target absent, a query gives a neutral value
 * and a command does nothing.
 */
#include "combat/fight_wiring.h"

#include "combat/ability_manager.h"
#include "combat/lane_strikes.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/beat_length.h"
#include "level/enemy_spawner.h"
#include "play/game_controller.h"

namespace bb {

namespace {

PlayerCharacter* Fighter() { return PlayerCharacter::Instance; }
GameController* Controller() { return GameController::Instance; }
EnemySpawner* Spawner() { return EnemySpawner::Instance; }

}  // namespace

void ConnectFightHooks(FightHooks& h) {
  h.playerX = [] { return Fighter() ? Fighter()->x : 0.0f; };
  h.dashDuration = [] { return Fighter() ? Fighter()->dashDuration : 0.0f; };
  h.playerInvulnerable = [] { return Fighter() && Fighter()->invulnerable; };
  h.playerWeapon = [] { return Fighter() ? Fighter()->weapon : WeaponType::None; };
  // Without a fighter the answer is true, the same as FightHooks::DamagePlayer gives for an empty
  // hook, so callers see one default in both cases.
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
  // Once this hook is set, FightHooks::Bpm no longer uses its own fallback, so a missing
  // controller has to be handled here: it is passed to KnownBpm as 0.
  h.bpm = [] { return KnownBpm(Controller() ? Controller()->bpm : 0.0f); };
  h.beatDuration = [] {
    return Controller() ? BeatSeconds(Controller()->beatDuration, Controller()->bpm) : BeatSeconds(0, 0);
  };
  h.enemyKilled = [] {
    if (Controller()) Controller()->EnemyKilled();
  };
  h.pushBackLaneHead = [](bool isLeft) {
    if (LaneStrikes::Instance) LaneStrikes::Instance->PushBackLaneHead(isLeft);
  };
  // Once this is set, FightHooks::GrantForce takes it and skips its addCharge branch, so without a
  // LaneStrikes the call grants nothing.
  h.grantForce = [] {
    if (LaneStrikes::Instance) LaneStrikes::Instance->GrantForce();
  };
  h.swapLaneHead = [](LaneEnemy& enemy, bool toLeft) {
    if (LaneStrikes::Instance) LaneStrikes::Instance->MoveAcross(enemy, toLeft);
  };
}

void ConnectSpawnerHooks(SpawnerHooks& h) {
  // The two tempo hooks use the same expressions as those in ConnectFightHooks. Change them
  // together, or the enemies and the spawner would count different beats.
  h.bpm = [] { return KnownBpm(Controller() ? Controller()->bpm : 0.0f); };
  h.beatDuration = [] {
    return Controller() ? BeatSeconds(Controller()->beatDuration, Controller()->bpm) : BeatSeconds(0, 0);
  };
  h.songTime = [] { return Controller() ? Controller()->songTime : 0.0f; };
  // The flags test the controller first, so without one the run counts as not paused, not in test
  // mode and at normal tempo.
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
  // Hands out the address of the spawner's own list, not a copy, so changes made through it reach
  // the spawner. It is null without a spawner, and it must not be kept beyond the spawner's life.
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
  // One flag drives both locks, so up and down are locked or released together.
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
