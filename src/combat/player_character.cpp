#include "combat/player_character.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/arena_scenery.h"
#include "combat/fight_particles.h"
#include "combat/fighter_input.h"
#include "combat/lane_strikes.h"
#include "level/beat_length.h"
#include "level/run_counts.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/run_clock.h"
#include "level/run_setup.h"
#include "progress/experience_store.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

namespace bb {

using platform::Log;

namespace {

RunClock* Clock() { return RunClock::Instance; }
EnemySpawner* Spawner() { return EnemySpawner::Instance; }
StrikeZone* Zone() { return StrikeZone::Instance; }

const char* DifficultyName(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Relax: return "Relax";
    case Difficulty::Normal: return "Normal";
    case Difficulty::Hard: return "Hard";
    case Difficulty::Terror: return "Terror";
  }
  return "";
}

}  // namespace

PlayerCharacter::~PlayerCharacter() {
  if (Instance == this) Instance = nullptr;
}

void PlayerCharacter::Awake() {
  Instance = this;
  FighterPlace::Instance = this;
  if (!animator) animator = gameObject().GetComponentInChildren<platform::Animator>();
  if (healEffectAnimator) {
    healEffectAnimator->animationEvent.Add(
        [this](const std::string& name) {
          if (name != "OnEffectEnd") return;
          for (platform::GameObject* object : healEffects) Show(object, false);
        },
        this);
  }
}

void PlayerCharacter::OnDestroy() {
  if (healEffectAnimator) healEffectAnimator->animationEvent.RemoveOwner(this);
}

// ---- scene start -------------------------------------------------------------

void PlayerCharacter::Start() {
  const RunSetup* level = RunSetup::Instance;
  const bool watching = level && level->replayMode;
  BeginRecord(watching);
  if (watching) inputDisabled = true;
  damageTaken = 0;
  const Difficulty difficulty = level ? level->difficulty : Difficulty::Normal;
  Log::Info(std::string("CURRENT DIFFICULTY IS ") + DifficultyName(difficulty) + " -----------");
  Instance = this;
  FighterPlace::Instance = this;
  if (difficulty == Difficulty::Terror) maxHealth /= 2;
  health = baseMaxHealth = maxHealth;
  x = gameObject().transform().localPosition.x;
  startY_ = gameObject().transform().localPosition.y;
  ShowHealth(health, maxHealth);
  ShowScore(score);
  ShowCharge(charge);
}

// ---- every frame -------------------------------------------------------------

void PlayerCharacter::Update() {
  FighterInput::AnnounceControlKeys(gameObject().engine().input());
  platform::TouchUI::CanInput = false;
  const RunClock* clock = Clock();
  if (clock && clock->paused) return;
  sincePopup += platform::Time::deltaTime();
  if (weapon == WeaponType::WeaponSword && Zone()) Zone()->MaximiseReach();
  if (dead) return;
  FlashStep(platform::Time::deltaTime());
  DashStep();
  AttackAnimStep();
  // A replay's action is played where the live one was read, so the dash it
  // starts moves on the same frames.
  ReplayStep();
  if (inputDisabled || (clock && clock->initialising)) return;
  platform::TouchUI::CanInput = true;
  ReadInput();
}

void PlayerCharacter::FixedUpdate() { obtainingWeapon = false; }

void PlayerCharacter::DashStep() {
  auto& position = gameObject().transform().localPosition;
  x = position.x;
  if (!dashing) return;
  dashElapsed += platform::Time::deltaTime();
  if (dashElapsed < dashDuration) {
    const float t = std::clamp(dashElapsed / dashDuration, 0.0f, 1.0f);
    position = {dashStart.x + (dashTarget.x - dashStart.x) * t, dashStart.y + (dashTarget.y - dashStart.y) * t,
                dashStart.z + (dashTarget.z - dashStart.z) * t};
  } else {
    position = dashTarget;
    dashing = false;
  }
}

void PlayerCharacter::AttackAnimStep() {
  if (!attackAnimPlaying) return;
  attackAnimElapsed += platform::Time::deltaTime();
  if (attackAnimElapsed < BeatDuration() * 1.07f) return;
  attackAnimPlaying = false;
  attackAnimElapsed = 0;
  SetState(PlayerAnimState::Idle, true, true);
}

// ---- input -------------------------------------------------------------------

// Left, right, down, up: each at most once a frame, in this order.
void PlayerCharacter::ReadInput() {
  const FighterInput keys(gameObject().engine().input());
  // Each action is recorded before it acts: the snapshot holds the places the
  // action met, so a replay puts the enemies back where they stood for it.
  if (!lockLeft && keys.Left()) {
    Record(ActionDirection::Left);
    StrikeLeft();
  }
  if (!lockRight && keys.Right()) {
    Record(ActionDirection::Right);
    StrikeRight();
  }
  if (keys.DownTouchLeft() || (!lockDown && keys.Down())) {
    Record(ActionDirection::Down);
    Boost();
  }
  if (!lockUp && keys.Up()) {
    Record(ActionDirection::Up);
    ChargeUp();
  }
  EndVerdict();
}

// ---- the actions -------------------------------------------------------------

bool PlayerCharacter::BeatCheck() {
  RunClock* clock = Clock();
  if (!clock) return true;
  // The judge runs on a replayed action too (its combo and timing state follow
  // the run), but the verdict is the one recorded where there is one.
  bool judged = true;
  clock->actionJudged.Invoke(judged);
  const bool onBeat = TakeVerdict(judged, SongTime());
  if (onBeat) {
    clock->comboHit.Invoke();
    return true;
  }
  ++clock->misses;
  PlayVoice(missClip, "miss");
  if (missMarker) {
    missMarker->SetActive(false);
    missMarker->SetActive(true);
    StopRoutine(missHide_);
    missHide_ = StartRoutine(HideAfter(missMarker, 0.5f));
  }
  if (Spawner()) Spawner()->SpeedUpLanes();
  clock->comboBroken.Invoke(false);
  return false;
}

void PlayerCharacter::Strike(bool left) {
  if (!BeatCheck()) return;
  if (animationOnly) {
    AttachEffects(left);
    if (charge > 0) {
      PowerAnimation();
    } else {
      StrikeAnimation();
    }
    return;
  }
  LaneStrikes* lanes = LaneStrikes::Instance;
  if (weapon == WeaponType::WeaponDisc) {
    if (lanes) lanes->LaunchProjectile(left, kDiscUnitsPerSecond);
    AttachEffects(left);
    StrikeAnimation();
    UseWeapon();
    return;
  }
  const int c = charge;
  LaneBlow blow;
  // A kill counts for the weapon that dealt it, and a weapon it wins starts
  // with every use it was given: the blow that won it is not one of them.
  const WeaponType held = weapon;
  strikeWeapon_ = held;
  weaponWon_ = false;
  if (c > 0) {
    charge = 0;
    if (chargeGauge) chargeGauge->fillAmount = 0;
    if (lanes) blow = lanes->PierceLane(left, blows::ChargedDamage(c));
  } else if (lanes) {
    blow = lanes->StrikeLane(left);
  }
  strikeWeapon_.reset();
  if (!blow.landed) return;
  if (Zone()) Zone()->ShrinkStep();
  AttachEffects(left);
  if (c == 0) {
    StrikeAnimation();
  } else {
    PowerAnimation();
  }
  dashStart = gameObject().transform().localPosition;
  dashElapsed = 0;
  dashing = true;
  dashTarget = dashStart;
  dashTarget.x += left ? -blow.dashUnits : blow.dashUnits;
  if (blow.dashUnits != 0) FightParticles::Dash(gameObject().WorldPosition(), left);
  if (held != WeaponType::None && !weaponWon_) UseWeapon();
}

void PlayerCharacter::UseWeapon() {
  --weaponUses;
  ShowWeaponUses(weaponUses);
  if (weaponUses <= 0) DropWeapon();
}

void PlayerCharacter::Boost() {
  if (!BeatCheck()) return;
  BoostAnimation();
  if (Zone()) Zone()->Widen();
}

void PlayerCharacter::ChargeUp() {
  if (!BeatCheck()) return;
  charge = std::min(charge + 1, kMaxCharge);
  if (const auto pair = NextChargeEffect()) StartRoutine(ShowFor(*pair, 0.5f));
  ShowCharge(charge);
  ChargeAnimation();
}

void PlayerCharacter::AttachEffects(bool left) {
  platform::GameObject* anchor = left ? leftAnchor : rightAnchor;
  if (!effectsNode) return;
  if (anchor) effectsNode->SetParent(anchor);
  effectsNode->transform().localPosition = {0, 0, 0};
  effectsNode->transform().localScale = {left ? 1.1f : -1.1f, 1.1f, 1.1f};
}

// ---- the actions' animations -------------------------------------------------

void PlayerCharacter::StrikeAnimation() {
  if (obtainingWeapon) return;
  auto& random = platform::Random::Shared();
  if (ShakeCamera() && random.Range(0, 10) > 6) Shake(0.4f, 0.0006f);
  // Unsigned on purpose: every negative state counts as outside the combo.
  const auto current = static_cast<unsigned>(static_cast<int>(animState));
  if (current > 5) {
    int r = random.Range(0, 3);
    if (weapon == WeaponType::WeaponSword) r = 3;
    if (weapon == WeaponType::WeaponDisc) r = 4;
    if (weapon == WeaponType::WeaponScythe) r = 5;
    SetState(static_cast<PlayerAnimState>(r), true, true);
  } else {
    SetAnimationNumber(static_cast<int>(animState));
  }
  PlayAttackSound();
  attackAnimElapsed = 0;
  attackAnimPlaying = true;
}

void PlayerCharacter::PowerAnimation() {
  if (obtainingWeapon) return;
  auto& random = platform::Random::Shared();
  Shake(0.4f, 0.0007f);
  int number = -1;
  switch (weapon) {
    case WeaponType::WeaponScythe: number = 24; break;
    case WeaponType::WeaponSword: number = random.Range(22, 24); break;
    case WeaponType::WeaponDisc: break;
    case WeaponType::None: number = random.Range(16, 22); break;
  }
  if (number >= 0) {
    animState = static_cast<PlayerAnimState>(number);
    PlayState(PlayerAnimStateName(animState));
    PlayAttackSound();
  }
  attackAnimPlaying = false;
}

// Uniform in [from, to], drawn again while it equals the current state.
int PlayerCharacter::DrawAvoiding(int from, int to) {
  auto& random = platform::Random::Shared();
  int number = random.Range(from, to + 1);
  while (number == static_cast<int>(animState)) number = random.Range(from, to + 1);
  return number;
}

void PlayerCharacter::BoostAnimation() {
  SetState(static_cast<PlayerAnimState>(DrawAvoiding(-22, -20)), true, true);
  PlayAttackSound();
  attackAnimPlaying = false;
}

void PlayerCharacter::ChargeAnimation() {
  SetState(static_cast<PlayerAnimState>(DrawAvoiding(-42, -40)), true, true);
  PlayAttackSound();
  attackAnimPlaying = false;
}

platform::Camera* PlayerCharacter::ShakeCamera() const { return cameraShake ? cameraShake : platform::Camera::Main(); }

void PlayerCharacter::Shake(float amount, float fade) {
  if (platform::Camera* camera = ShakeCamera()) camera->Shake(amount, fade);
}

// ---- damage ------------------------------------------------------------------

bool PlayerCharacter::TakeDamage(bool isLeft, int damage) {
  // A recorded blow landed in the run, so it lands in its replay whatever the watcher's hurt time says.
  if ((invulnerable && !takingRecordedHit_) || dead || ignoreDamage) return true;
  // A replay that holds its blows takes those, not the ones its enemies reach with.
  if (replayHasHits && !takingRecordedHit_) return true;
  RecordHit(SongTime(), isLeft, damage);
  RunClock* clock = Clock();
  const RunSetup* level = RunSetup::Instance;
  if (level && level->difficulty == Difficulty::Relax) {
    HurtReaction();
    // A blow taken breaks the combo; "Missed beat!" is for a missed beat only.
    if (clock) clock->comboBroken.Invoke(false);
    StartFlash();
    return true;
  }
  if (guarding) {
    guardUsed = true;
    if (Spawner()) Spawner()->SlowLanes();
    return false;
  }
  health -= damage;
  damageTaken += damage;
  HurtReaction();
  if (clock) clock->comboBroken.Invoke(false);
  ShowHealth(health, maxHealth);
  StartFlash();
  if (health > 0) return true;
  Die(isLeft);
  return true;
}

void PlayerCharacter::Die(bool left) {
  AttachEffects(left);
  SetState(PlayerAnimState::Death, true, true);
  SetAnimationSpeed(Bpm() * 0.7f / 130.0f);
  if (RunClock* clock = Clock()) clock->runLost.Invoke();
  if (ExperienceStore::Instance) ExperienceStore::Instance->ReportStat(StatKind::GameLoss, 1);
  for (platform::AudioSource* source : attackSources) {
    if (source) source->Stop();
  }
  if (voice) voice->Stop();
  if (equipSource) equipSource->Stop();
  dead = true;
  PlayVoice(hurtClip, "hurt");
  if (Spawner()) Spawner()->RetreatAll();
  if (!noDeathSlowdown && Clock()) Clock()->musicSlowDown.Invoke();
}

void PlayerCharacter::HurtReaction() {
  StopRoutine(hurt_);
  hurt_ = StartRoutine(HurtRoutine());
}

// The hit shows when it lands: the damage pose, the hurt sound and the zone's
// collapse (the bonus width goes with it at once; the bonus beats count on).
// The invulnerable beats follow, and the fighter stands ready again after them.
// A blow that kills leaves the pose and the sound to the death.
platform::Routine PlayerCharacter::HurtRoutine() {
  SetAnimationNumber(static_cast<int>(PlayerAnimState::Damaged));
  animState = PlayerAnimState::Damaged;
  invulnerable = true;
  attackAnimPlaying = false;
  if (health > 0) {
    PlayState("damage");
    PlayVoice(hurtClip, "hurt");
  }
  if (Zone()) Zone()->Collapse();
  co_await platform::WaitSeconds(Tuning().invulnerableBeats * BeatDuration());
  invulnerable = false;
  if (dead) co_return;
  SetState(PlayerAnimState::Idle, true, true);
}

// ---- health, score, charge ---------------------------------------------------

void PlayerCharacter::Heal(int amount, bool fromAbility) {
  if (fromAbility) Log::Info("Ability change hp: " + std::to_string(amount));
  health = platform::SaturatingAdd(health, amount);
  PlayHealEffect();
  if (health > maxHealth && !fromAbility) health = maxHealth;
  ShowHealth(health, maxHealth);
}

void PlayerCharacter::MultiplyHealth(int factor) {
  health = platform::SaturatingMul(health, factor);
  PlayHealEffect();
  health = std::min(health, maxHealth);
  ShowHealth(health, maxHealth);
}

void PlayerCharacter::AddScore(int amount) {
  score = platform::SaturatingAdd(score, amount);
  ShowScore(score);
  StartRoutine(Popup(scorePopup, amount, std::max(0.0f, 0.25f - sincePopup)));
  sincePopup = 0;
  const WeaponType killer = strikeWeapon_.value_or(weapon);
  if (killer == WeaponType::WeaponSword) ++swordKills;
  if (killer == WeaponType::WeaponDisc) ++discKills;
  if (killer == WeaponType::WeaponScythe) ++scytheKills;
}

void PlayerCharacter::MultiplyScore(int factor) {
  score *= factor;
  ShowScore(score);
}

void PlayerCharacter::AddCharge(int amount, bool fromAbility) {
  (void)fromAbility;
  charge = std::min(charge + amount, kMaxCharge);
  if (const auto pair = NextChargeEffect()) StartRoutine(ShowFor(*pair, 0.5f));
  ShowCharge(charge);
}

void PlayerCharacter::MultiplyCharge(int factor) {
  charge = std::min(charge * factor, kMaxCharge);
  if (const auto pair = NextChargeEffect()) StartRoutine(ShowFor(*pair, 0.5f));
  ShowCharge(charge);
}

void PlayerCharacter::ResetCharge() {
  charge = 0;
  ShowCharge(charge);
}

// ---- weapons -----------------------------------------------------------------

void PlayerCharacter::EquipWeapon(WeaponType type, int uses) {
  weaponWon_ = true;
  if (type == weapon) {
    weaponUses = uses;
    ShowWeaponUses(weaponUses);
    return;
  }
  weaponUses = uses;
  weapon = type;
  attackAnimElapsed = 0;
  ShowWeaponPanel(type, weaponUses);
  const char* obtain = type == WeaponType::WeaponSword    ? "katana_obtain"
                       : type == WeaponType::WeaponDisc   ? "disc_obtain"
                       : type == WeaponType::WeaponScythe ? "scythe_obtain"
                                                          : "";
  if (*obtain) {
    PlayState(obtain);
    obtainingWeapon = true;
  }
  if (auto clip = sounds.EquipClip(type)) {
    platform::AudioSource* source = equipSource;
    if (!source) {
      source = attackSources[nextAttackSource_];
      nextAttackSource_ = (nextAttackSource_ + 1) % attackSources.size();
    }
    if (source) {
      source->SetClip(clip);
      source->Play();
      RunCounts::Sound("equip");
    }
  }
  animState = PlayerAnimState::Idle;
  SwapIdleClip(type);
}

void PlayerCharacter::DropWeapon() {
  SwapIdleClip(WeaponType::None);
  weapon = WeaponType::None;
  weaponUses = 0;
  HideWeaponPanel();
}

void PlayerCharacter::SwapIdleClip(WeaponType type) {
  // The clips are kept in the order None, sword, scythe, disc.
  std::size_t index = 0;
  if (type == WeaponType::WeaponSword) index = 1;
  if (type == WeaponType::WeaponScythe) index = 2;
  if (type == WeaponType::WeaponDisc) index = 3;
  if (animator && animator->graph() && !idleClips[index].empty()) animator->OverrideClip(idleStateName, idleClips[index]);
}

// ---- replays -----------------------------------------------------------------

void PlayerCharacter::Record(ActionDirection direction) {
  if (!recording) return;
  RecordAction(direction, SongTime(), gameObject().transform().localPosition.x,
               Spawner() ? Spawner()->TakePositionStamp() : std::vector<PositionStamp>{},
               Clock() ? std::optional<int>(Clock()->combo) : std::nullopt);
}

void PlayerCharacter::ReplayStep() {
  const RunSetup* level = RunSetup::Instance;
  if (!level || !level->replayMode) return;
  // The frame whose song time is the recorded one is the frame it was played
  // in: a frame later the beat check may already judge it off the beat, or
  // give it to the next beat. Actions pressed in one frame (their times are
  // equal) are all played in that frame, in the order they were recorded, so
  // a second press of a beat is judged against the same beat as it was live.
  // A recorded blow lands in the frame of its time too, after the actions recorded before it.
  for (;;) {
    const float now = SongTime();
    if (const std::optional<RecordedHit> hit = NextDueHit(now)) {
      takingRecordedHit_ = true;
      TakeDamage(hit->isLeft, std::clamp(hit->damage, 0, std::max(1, maxHealth)));
      takingRecordedHit_ = false;
      if (dead) return;
      continue;
    }
    const std::optional<RecordedAction> action = NextDueAction(now);
    if (!action) return;
    PlayRecorded(*action);
  }
}

void PlayerCharacter::PlayRecorded(const RecordedAction& action) {
  // Each on-beat action adds one to the combo, so none can have met more than one
  // more than the actions before it (an edited file claims no more than that).
  if (action.combo && Clock()) Clock()->comboSet.Invoke(std::min(*action.combo, playIndex));
  switch (action.direction) {
    case ActionDirection::Up:
      ChargeUp();
      break;
    case ActionDirection::Down:
      Boost();
      break;
    case ActionDirection::Left:
    case ActionDirection::Right:
      dashing = false;
      gameObject().transform().localPosition.x = action.snapshot.playerX;
      if (Spawner()) Spawner()->ApplyPositionStamp(action.snapshot.positions);
      Strike(action.direction == ActionDirection::Left);
      break;
  }
  DropRecordedVerdict();  // an action that never reached its beat check
}

// ---- guard -------------------------------------------------------------------

void PlayerCharacter::Guard() {
  if (!BeatCheck()) return;
  StopRoutine(guard_);
  RunClock* clock = Clock();
  bool onBeat = true;
  if (clock) clock->actionJudged.Invoke(onBeat);
  if (onBeat) {
    guard_ = StartRoutine(GuardRoutine());
    return;
  }
  guarding = guardUsed = false;
  Show(guardObject, false);
}

platform::Routine PlayerCharacter::GuardRoutine() {
  guarding = true;
  Show(guardObject, true);
  co_await platform::WaitSeconds(guardDuration);
  guarding = false;
  Show(guardObject, false);
  if (!guardUsed && Clock()) Clock()->comboBroken.Invoke(true);
  guardUsed = false;
}

// ---- the run -----------------------------------------------------------------

void PlayerCharacter::ResetForRun() {
  StopAllRoutines();
  const RunSetup* level = RunSetup::Instance;
  const bool watching = level && level->replayMode;
  RestartRecord(watching);
  if (watching) inputDisabled = true;
  damageTaken = 0;
  dead = false;
  maxHealth = baseMaxHealth;
  invulnerable = false;
  DropWeapon();
  SetAnimationSpeed(Bpm() / 125.0f);
  SetState(PlayerAnimState::Idle, true, true);
  health = maxHealth;
  guarding = guardUsed = false;
  Show(guardObject, false);
  ShowHealth(health, maxHealth);
  score = 0;
  ReportKillStats();
  ResetCharge();
  ShowScore(score);
  // Back where the run began, on the floor, with no disc still in the air.
  gameObject().transform().localPosition = {1, startY_, 0};
  dashing = false;
  x = 1;
  if (LaneStrikes::Instance) LaneStrikes::Instance->ClearDiscs();
  if (arena) arena->Rebuild();
  attackAnimPlaying = false;
}

void PlayerCharacter::ReportKillStats() {
  // Reported once: the end of the song and a restart after it both report.
  const int sword = std::exchange(swordKills, 0), disc = std::exchange(discKills, 0),
            scythe = std::exchange(scytheKills, 0);
  ExperienceStore* store = ExperienceStore::Instance;
  if (!store) return;
  store->ReportStat(StatKind::KilledSword, sword);
  store->ReportStat(StatKind::KilledDisc, disc);
  store->ReportStat(StatKind::KilledScythe, scythe);
}

void PlayerCharacter::PlayVictory() {
  attackAnimPlaying = false;
  animState = PlayerAnimState::Victory;
  SetAnimationNumber(static_cast<int>(PlayerAnimState::Death));
  PlayState("victory");
}

void PlayerCharacter::PlayIdle() { SetState(PlayerAnimState::Idle, true, true); }

void PlayerCharacter::ReleaseTextures() {
  // Without loaded art there is nothing to free; the animator drops its graph.
  if (animator) animator->SetGraph(nullptr);
}

void PlayerCharacter::SetAnimationSpeed(float speed) {
  if (animator) animator->speed = speed;
}

// ---- helpers -----------------------------------------------------------------

void PlayerCharacter::SetState(PlayerAnimState state, bool setNumber, bool play) {
  animState = state;
  if (setNumber) SetAnimationNumber(static_cast<int>(state));
  if (play) PlayState(PlayerAnimStateName(state));
}

void PlayerCharacter::SetAnimationNumber(int number) {
  if (animator && animator->graph()) animator->SetInteger("animationNumber", number);
}

void PlayerCharacter::PlayState(std::string_view state) {
  // Figures without art (and headless tests) have no graph to play.
  if (animator && animator->graph()) animator->Play(state);
}

void PlayerCharacter::PlayAttackSound() {
  auto& random = platform::Random::Shared();
  auto clip = sounds.Pick(animState, random);
  platform::AudioSource* source = attackSources[nextAttackSource_];
  nextAttackSource_ = (nextAttackSource_ + 1) % attackSources.size();
  if (!clip || !source) return;
  source->SetClip(clip);
  source->SetPitch(random.Range(0.95f, 1.0f));
  source->Play();
  RunCounts::Sound("strike");
}

void PlayerCharacter::PlayVoice(const std::shared_ptr<platform::AudioClip>& clip, const char* what) {
  if (!voice || !clip) return;
  voice->SetClip(clip);
  voice->Play();
  RunCounts::Sound(what);
}

float PlayerCharacter::BeatDuration() const { return RunClock::BeatDuration(); }
float PlayerCharacter::Bpm() const { return RunClock::Bpm(); }
float PlayerCharacter::SongTime() const { return RunClock::SongTime(); }

const GameTuning& PlayerCharacter::Tuning() const {
  if (tuning) return *tuning;
  if (Spawner() && Spawner()->tuning) return *Spawner()->tuning;
  return defaultTuning_;
}

}  // namespace bb
