/*
 * Runs an enemy from spawn to removal through flags that the per-frame steps and the timed
 * routines share. A frame decides whether to strike, ends the stun, starts a pending knock-back
 * and advances the single slide that bounce, leap, knock-back and retreat all use. TakeHit only
 * marks a knock-back for the next FrameStep, while a fatal blow goes straight to Die, which gives
 * the bonus, stops the running routines and starts the death. Spawn has to come before each new
 * life, since it resets what the last one left behind.
 */
#include "combat/enemy.h"

#include <cmath>
#include <string>

#include "combat/blow_rules.h"
#include "combat/fight_particles.h"
#include "combat/lane_strikes.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/fighter_place.h"
#include "level/run_clock.h"
#include "level/run_counts.h"
#include "level/run_setup.h"
#include "progress/experience_store.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

namespace bb {

using platform::WaitSeconds;

void Enemy::Awake() {
  if (!animator) animator = gameObject().GetComponentInChildren<platform::Animator>();
}

// ---- spawning ----------------------------------------------------------------

void Enemy::Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType armourType) {
  // A routine left waiting from the last life could otherwise act on this one; a late DeathRoutine
  // would switch the new enemy off.
  StopAllRoutines();
  inGroup = false;
  attackDistance = 25;
  Show(shieldObject, false);
  Show(armourObject, false);
  health = startHealth;

  Show(kindIcon, true);
  Show(healthBar, true);
  Show(bonusIcon, true);
  if (bonusIcon) bonusIcon->picture.clear();
  dying = stunned = recoiling = busy = retreating = false;
  knockbackPending = false;
  SetBarColour(normalBarColour);

  PlayState(EnemyAnimState::Idle, true);
  jumping = false;

  isLeft = left;
  boxBack = back;
  boxForward = forward;
  bonusType = bonus;
  bonusAmount = amount;
  sliding = false;

  RedrawBar();
  // The clips follow the music: 125 beats a minute plays them at 1.3 times their speed, 100 at
  // 1.04.
  if (animator) animator->speed = RunClock::Bpm() / 125.0f * 1.3f;
  FaceSide();

  const RunSetup* manager = RunSetup::Instance;
  // Decided before the icon is chosen, so a health bonus dropped here shows no picture either.
  if (manager && manager->difficulty == Difficulty::Terror && bonusType == BonusType::Health) {
    bonusType = BonusType::None;
  }

  armour = armourType;
  if (armour == ArmourType::Armored) Show(armourObject, true);
  if (armour == ArmourType::Shielded) Show(shieldObject, true);

  const int bonusIndex = static_cast<int>(bonusType);
  // Types numbered 1 to 6 use slots 0 to 5; any other number keeps the picture cleared above.
  if (bonusIcon && bonusIndex >= 1 && bonusIndex <= 6) {
    bonusIcon->picture = bonusSprites[static_cast<std::size_t>(bonusIndex - 1)];
  }

  if (bonusIcon && kindIcon && &bonusIcon->gameObject() != &kindIcon->gameObject()) {
    bonusIcon->gameObject().SetParent(kindIcon->gameObject().parent());
  }
  // The hook runs once the common state is set, so a variant can override it. The bonus icon is
  // already chosen by now, which lets BonusPickup clear bonusType and still show what it gives.
  OnSpawned();
  FaceSide();

  if (kindIcon) {
    if (IsJumper()) {
      kindIcon->picture = jumperIconSprite;
    } else if (IsCharger()) {
      kindIcon->picture = chargerIconSprite;
    } else if (armour == ArmourType::Normal) {
      kindIcon->picture = normalIconSprite;
    } else if (armour == ArmourType::Shielded) {
      kindIcon->picture = shieldedIconSprite;
    } else if (armour == ArmourType::Armored) {
      kindIcon->picture = armoredIconSprite;
    }
  }
  Show(kindIcon, false);
}

void Enemy::FaceSide() {
  // The sign is put on the absolute scale, so calling this twice for the same side does not flip
  // the figure back.
  const float sign = isLeft ? -1.0f : 1.0f;
  if (body) {
    body->transform().localPosition.x = isLeft ? leftBodyOffset : rightBodyOffset;
    body->transform().localScale.x = sign * std::fabs(body->transform().localScale.x);
  }
  if (kindIcon) {
    auto& scale = kindIcon->gameObject().transform().localScale;
    scale.x = sign * std::fabs(scale.x);
  }
}

// ---- every frame -------------------------------------------------------------

void Enemy::FrameStep() {
  UpdateBehaviour();
  StunStep();
  // TakeHit sets the flag, so several blows before this step start one routine. Setting recoiling
  // here keeps UpdateBehaviour from striking until that routine has finished.
  if (knockbackPending) {
    recoiling = true;
    knockbackPending = false;
    StartRoutine(KnockbackRoutine());
  }
  SlideStep();
}

void Enemy::UpdateBehaviour() {
  if (dying || retreating) return;
  // The distance is signed, negative left of the fighter. With attackDistance at 25, an enemy on
  // the left strikes at -24 and one on the right at 24.
  const float d = DistanceToPlayer();
  // Strict: an enemy exactly at attackDistance does not strike yet.
  const bool atStrikingDistance = isLeft ? d > -attackDistance : d < attackDistance;
  if (!jumping && !recoiling && atStrikingDistance) {
    StrikePlayer();
    // StrikePlayer is virtual and may take the enemy out of play, as the bonus pickup's does; the
    // looks below must not touch it then.
    if (dying || !gameObject().activeInHierarchy()) return;
  }
  if (busy) return;
  const StrikeZone* zone = StrikeZone::Instance;
  if (zone && d > -zone->reachLeft && d < zone->reachRight) {
    ShowPreparing();
    SetBarColour(inReachBarColour);
  } else {
    ShowWalking();
    SetBarColour(normalBarColour);
  }
}

void Enemy::StunStep() {
  if (!stunned) return;
  stunElapsed += platform::Time::deltaTime();
  // The end of a stun also releases busy, which lets UpdateBehaviour choose the animation and bar
  // colour again.
  if (stunElapsed >= kStunSeconds) busy = stunned = false;
}

void Enemy::SlideStep() {
  if (!sliding) return;
  slideElapsed += platform::Time::deltaTime();
  auto& position = gameObject().transform().localPosition;
  // The position is worked out from the start, not added up frame by frame, so uneven frames cause
  // no drift: a slide of 100 over 0.08 s stands at 25 after 0.02 s. A time of zero skips this
  // branch and lands at once, without a division.
  if (slideElapsed < slideTime) {
    position = {slideStart.x + platform::Clamp01(slideElapsed / slideTime) * slideDelta, slideStart.y, slideStart.z};
    return;
  }
  position.x = slideStart.x + slideDelta;
  // Cleared first, so that a variant may start its next slide when this one ends.
  sliding = false;
  OnSlideFinished();
}

void Enemy::SlideBy(float delta, float time) {
  if (sliding) return;
  slideStart = gameObject().transform().localPosition;
  slideDelta = delta;
  slideTime = time;
  slideElapsed = 0;
  sliding = true;
}

float Enemy::FighterDashSeconds() { return PlayerCharacter::Instance ? PlayerCharacter::Instance->dashDuration : 0.0f; }

float Enemy::DistanceToPlayer() const { return x() - FighterPlace::X(); }

void Enemy::PlaceAt(float newX) {
  // A slide left running would overwrite the new position on its next step. Cancelling it this way
  // does not call OnSlideFinished.
  sliding = false;
  SetX(newX);
}

void Enemy::ToggleGroundMarker() {
  if (groundMarker) groundMarker->SetEnabled(!groundMarker->enabled());
}

// ---- blows -------------------------------------------------------------------

bool Enemy::TakeHit(AttackType type, int damage) {
  // Its death is already under way: a second blow must not grant the bonus or score again.
  if (dying) return false;
  // GuardOf treats an unknown armour as open, so such a value has to be refused before it gets
  // there.
  if (armour != ArmourType::Normal && armour != ArmourType::Shielded && armour != ArmourType::Armored) {
    platform::Log::Error("PROBLEM DESTROYING " + gameObject().name());
    return false;
  }
  // A blow turned away leaves no trace, not even a stun. Behind a shield an ordinary strike of 1
  // stops here, while one of 10 counts as the scythe's and passes.
  if (!blows::Admits(blows::GuardOf(armour), type, damage)) return false;
  Stun();
  // With 3 health, a strike of 1 leaves 2 and a disc leaves 0.
  health = blows::HealthAfter(health, type, damage);
  if (health > 0) {
    if (armour == ArmourType::Normal) StartDamageAnimation();
    knockbackPending = true;
    RedrawBar();
    return false;
  }
  // A strong blow can go below zero: 1 health less a charged 6 gives -5.
  health = 0;
  if (healthBar) healthBar->size = {0, 0};
  dying = true;
  Show(groundMarker, false);
  if (armour == ArmourType::Armored) Show(armourObject, false);
  if (armour == ArmourType::Shielded) Show(shieldObject, false);
  Die();
  return true;
}

void Enemy::Stun() {
  // A further blow restarts the count, so the stun lasts kStunSeconds from the latest one.
  stunElapsed = 0;
  busy = true;
  stunned = true;
}

void Enemy::StartDamageAnimation() {
  if (animState == EnemyAnimState::Damage) return;
  StartRoutine(DamageAnimationRoutine());
}

platform::Routine Enemy::DamageAnimationRoutine() {
  co_await WaitSeconds(FighterDashSeconds());
  PlayNamed(AnimStateName(EnemyAnimState::Damage));
  // The damage clip leaves animState as it was.
  SetAnimationNumber(static_cast<int>(animState));
}

// ---- striking the fighter ----------------------------------------------------

void Enemy::StrikePlayer() {
  // A leap under way when the retreat began does not land a blow either.
  if (retreating) return;
  // An earlier AttackRoutine still waiting would clear busy in the middle of the new attack.
  StopRoutine(attack_);
  attack_ = StartRoutine(AttackRoutine());
  if (PlayerCharacter* fighter = PlayerCharacter::Instance) fighter->TakeDamage(isLeft, 1);
  if (LaneStrikes* lanes = LaneStrikes::Instance) lanes->PushBackLaneHead(!isLeft);
  BounceBack();
}

platform::Routine Enemy::AttackRoutine() {
  busy = true;
  if (animState != EnemyAnimState::Attack) PlayState(EnemyAnimState::Attack, true);
  co_await WaitSeconds(0.3f);
  busy = false;
}

void Enemy::BounceBack() {
  // Without a zone the reach is 0 and the enemy stays put; otherwise it slides that far away from
  // the fighter, to negative x on the left.
  const float a = BaseReachOwnSide();
  if (a <= 0) return;
  if (animState != EnemyAnimState::Dash) PlayState(EnemyAnimState::Dash, false);
  SlideBy(isLeft ? -a : a, KnockbackSeconds());
}

void Enemy::TryLeapAttack() {
  if ((PlayerCharacter::Instance && PlayerCharacter::Instance->invulnerable) || jumping || retreating) return;
  if (EnemySpawner::Instance && EnemySpawner::Instance->AreLanesFrozen()) return;
  StartRoutine(LeapRoutine());
}

platform::Routine Enemy::LeapRoutine() {
  // Held for the whole leap, because the slide brings the enemy within attackDistance and
  // UpdateBehaviour would strike a second time.
  jumping = true;
  const float d = std::fabs(DistanceToPlayer());
  SlideBy(isLeft ? d : -d, 0.05f);
  // Slightly longer than the slide, so that it can end first: SlideBy ignores calls while one
  // runs, and the bounce started by StrikePlayer would be lost.
  co_await WaitSeconds(0.06f);
  StrikePlayer();
  // Covers the bounce as well: half a beat at 0.5 s a beat gives 0.25 s, plus 0.01 s of margin.
  co_await WaitSeconds(KnockbackSeconds() + 0.01f);
  jumping = false;
}

platform::Routine Enemy::KnockbackRoutine() {
  const float r = BaseReachOwnSide();
  // The fighter dashes in first.
  co_await WaitSeconds(FighterDashSeconds());
  SlideBy(isLeft ? -r : r, 0.08f);
  co_await WaitSeconds(0.08f);
  recoiling = false;
}

// ---- retreat and death -------------------------------------------------------

void Enemy::Retreat() {
  retreating = true;
  StartRoutine(RetreatRoutine());
}

platform::Routine Enemy::RetreatRoutine() {
  const float fieldWidth = StrikeZone::Instance ? StrikeZone::Instance->fieldWidth : 0.0f;
  // Ends 200 beyond half the field's width, wherever the enemy starts: in a field 1000 wide, one
  // at distance 100 slides 600 and stops at 700.
  const float s = fieldWidth * 0.5f - std::fabs(DistanceToPlayer()) + 200;
  SlideBy(isLeft ? -s : s, 0.3f);
  ShowPreparing();
  // Set after ShowPreparing, so that pose is kept until the enemy goes inactive.
  busy = true;
  co_await WaitSeconds(0.35f);
  gameObject().SetActive(false);
}

void Enemy::Die() {
  ++RunCounts::Current().killsByKind[kindKey.empty() ? gameObject().name() : kindKey];
  // With stunned cleared, StunStep can no longer release the busy set below.
  stunned = false;
  Show(healthBar, false);
  Show(bonusIcon, false);
  if (RunClock::Instance) RunClock::Instance->enemyKilled.Invoke();
  busy = true;
  GrantBonus();
  ReportKillStats();
  FightParticles::Kill(gameObject().WorldPosition());
  // Must come before DeathRoutine starts, or it would stop that too. It ends any attack, leap or
  // knock-back still waiting, so none of them acts on a dying enemy.
  StopAllRoutines();
  StartRoutine(DeathRoutine());
}

void Enemy::GrantBonus() {
  if (bonusType != BonusType::None) ++RunCounts::Current().bonusesTaken[std::string(platform::EnumName(bonusType))];
  // bonusAmount is the size for reach, the health for a heal and the second argument for a weapon.
  // Force ignores it and adds one charge.
  switch (bonusType) {
    case BonusType::ReachZone:
      if (StrikeZone::Instance) StrikeZone::Instance->GrantBonusReach(bonusAmount, 5);
      break;
    case BonusType::Health:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->Heal(bonusAmount, false);
      break;
    case BonusType::Force:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->AddCharge(1, false);
      break;
    case BonusType::WeaponSword:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->EquipWeapon(WeaponType::WeaponSword, bonusAmount);
      break;
    case BonusType::WeaponDisc:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->EquipWeapon(WeaponType::WeaponDisc, bonusAmount);
      break;
    case BonusType::WeaponScythe:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->EquipWeapon(WeaponType::WeaponScythe, bonusAmount);
      break;
    default:
      break;
  }
}

void Enemy::ReportKillStats() {
  ExperienceStore* store = ExperienceStore::Instance;
  if (!store) return;
  // Each word on its own: a name holding two of them counts for both.
  store->ReportStat(StatKind::MobsAll, 1);
  const std::string& name = gameObject().name();
  if (name.find("Kappa") != std::string::npos) store->ReportStat(StatKind::MobBasic, 1);
  if (name.find("Grolm") != std::string::npos) store->ReportStat(StatKind::MobHeavy, 1);
  if (name.find("Miniboss") != std::string::npos) store->ReportStat(StatKind::MobBoss, 1);
  if (name.find("Jumper") != std::string::npos) store->ReportStat(StatKind::MobJumper, 1);
}

platform::Routine Enemy::DeathRoutine() {
  // The death clip waits for the fighter's dash to arrive, though the bonus and the kill were
  // counted at the blow.
  co_await WaitSeconds(FighterDashSeconds());
  PlayDeath(PlayerCharacter::Instance && PlayerCharacter::Instance->weapon != WeaponType::None);
  Show(kindIcon, false);
  co_await WaitSeconds(1.0f);
  gameObject().SetActive(false);
}

void Enemy::PlayDeath(bool weaponDeath) {
  if (IsDeathState(animState)) return;
  auto& random = platform::Random::Shared();
  // The number drawn serves both as the animator's number and as the EnemyAnimState value, so
  // these ranges have to stay in step with that enum.
  const int number = weaponDeath ? random.Range(61, 64) : random.Range(31, 35);
  SetAnimationNumber(number);
  animState = static_cast<EnemyAnimState>(number);
  PlayNamed(AnimStateName(animState));
}

// ---- looks -------------------------------------------------------------------

void Enemy::ShowPreparing() {
  // Called frame after frame while in reach; the test keeps the clip from restarting each time.
  if (animState != EnemyAnimState::Preattack) PlayState(EnemyAnimState::Preattack, true);
}

void Enemy::ShowWalking() {
  if (animState != EnemyAnimState::Idle) PlayState(EnemyAnimState::Idle, true);
}

void Enemy::PlayState(EnemyAnimState state, bool setNumber) {
  animState = state;
  PlayNamed(AnimStateName(state));
  if (setNumber) SetAnimationNumber(static_cast<int>(state));
}

void Enemy::PlayNamed(std::string_view state) {
  // Figures without art (and headless tests) have no graph to play.
  if (animator && animator->graph()) animator->Play(state);
}

void Enemy::SetAnimationNumber(int number) {
  if (animator && animator->graph()) animator->SetInteger("animationNumber", number);
}

void Enemy::RedrawBar() {
  // The width grows with health: 3 health at 56.4 a point is 169.2.
  if (healthBar) healthBar->size = {healthBarUnit * static_cast<float>(health), kHealthBarHeight};
}

void Enemy::HideBar() { Show(healthBar, false); }

void Enemy::SetBarColour(platform::Color colour) {
  if (healthBar) healthBar->color = colour;
}

float Enemy::BaseReachOwnSide() const {
  const StrikeZone* zone = StrikeZone::Instance;
  if (!zone) return 0;
  return isLeft ? zone->baseReachLeft : zone->baseReachRight;
}

float Enemy::KnockbackSeconds() const {
  // Half a beat stands in when there is no spawner.
  const float beats = EnemySpawner::Instance ? EnemySpawner::Instance->knockbackBeats : 0.5f;
  return beats * RunClock::BeatDuration();
}

void Enemy::Show(platform::Sprite* sprite, bool shown) {
  if (sprite) sprite->SetEnabled(shown);
}

void Enemy::Show(platform::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace bb
