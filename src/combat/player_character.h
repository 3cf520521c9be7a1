#pragma once
// The fighter in the middle of the field: turns the player's strikes, boosts
// and charges into actions judged against the beat, lets the lane strikes hit
// the enemies, and owns its health and death, score, power charge, weapon,
// the dash towards a struck enemy, and its animations and attack sounds. Its
// parts of their own: the action keys are read by FighterInput, what the HUD
// shows is FighterHud, the replay record is FighterReplay, and where it
// stands is its FighterPlace. One per play scene, reachable as Instance; it
// runs headless without art or sound clips.

#include <array>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/action_direction.h"
#include "combat/attack_sounds.h"
#include "combat/blow_rules.h"
#include "combat/fighter_hud.h"
#include "combat/fighter_replay.h"
#include "combat/player_anim_state.h"
#include "combat/recorded_hit.h"
#include "combat/weapon_type.h"
#include "level/fighter_place.h"
#include "level/game_tuning.h"
#include "platform/animator.h"
#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/math.h"
#include "platform/touch_ui.h"

namespace bb {

class ArenaScenery;

class PlayerCharacter : public FighterPlace, public FighterHud, public FighterReplay {
 public:
  static inline PlayerCharacter* Instance = nullptr;
  static constexpr float kDiscUnitsPerSecond = 1000;
  static constexpr int kMaxCharge = blows::kMaxCharge;
  ~PlayerCharacter() override;

  // ---- set on the scene object (and the HUD parts of FighterHud)
  int maxHealth = 5;
  float dashDuration = 0.1f;
  float lungeOffset = -30;  // between -50 and 0: the dash stops short of the enemy
  float guardDuration = 0.3f;
  platform::Animator* animator = nullptr;  // found among the object's parts when not set
  platform::Camera* cameraShake = nullptr;
  GameTuning* tuning = nullptr;  // the spawner's, or defaults
  platform::GameObject* guardObject = nullptr;
  platform::GameObject* leftAnchor = nullptr;
  platform::GameObject* rightAnchor = nullptr;
  platform::GameObject* effectsNode = nullptr;
  // Idle clips for None, WeaponSword, WeaponScythe, WeaponDisc.
  std::array<std::string, 4> idleClips;
  std::string idleStateName = "[character_animation]_Timeline_rootTimeline_idle";
  // The fighter's own voice (miss, hurt) and the two attack-sound sources used in turn.
  platform::AudioSource* voice = nullptr;
  std::array<platform::AudioSource*, 2> attackSources{};
  // A weapon won rings out on a source of its own: the blows on the next beats cannot cut it off.
  platform::AudioSource* equipSource = nullptr;
  std::shared_ptr<platform::AudioClip> missClip, hurtClip;
  AttackSounds sounds;
  // The arena rebuilt for a new run (handed over when the arena is built).
  ArenaScenery* arena = nullptr;
  // (replayActions and replayHits of FighterReplay)

  // ---- state (and x, where it stands, of FighterPlace)
  int baseMaxHealth = 0;
  int health = 0;
  int damageTaken = 0;
  int score = 0;
  int charge = 0;
  WeaponType weapon = WeaponType::None;
  int weaponUses = 0;
  int swordKills = 0, discKills = 0, scytheKills = 0;
  PlayerAnimState animState = PlayerAnimState::Idle;
  bool attackAnimPlaying = false;
  float attackAnimElapsed = 0;
  bool dashing = false;
  float dashElapsed = 0;
  platform::Vec3 dashStart, dashTarget;
  bool invulnerable = false;
  bool dead = false;
  bool inputDisabled = false;
  bool lockLeft = false, lockRight = false, lockUp = false, lockDown = false;
  bool ignoreDamage = false, noDeathSlowdown = false;
  bool obtainingWeapon = false;
  bool guarding = false, guardUsed = false;
  // (the replay record, recording ... actionLog, of FighterReplay)
  bool animationOnly = false;

  // ---- operations
  // What the enemies, the bonuses and the arena ask of the fighter are
  // virtual, so a test can stand in a fighter that records them.
  // False only when a guard blocked the hit.
  virtual bool TakeDamage(bool isLeft, int damage);
  virtual void Heal(int amount, bool fromAbility);
  void MultiplyHealth(int factor);
  void AddScore(int amount);
  void MultiplyScore(int factor);
  virtual void AddCharge(int amount, bool fromAbility);
  void MultiplyCharge(int factor);
  void ResetCharge();
  virtual void EquipWeapon(WeaponType type, int uses);
  // The arena built for this run, rebuilt when a run restarts.
  virtual void SetArena(ArenaScenery* built) { arena = built; }
  void DropWeapon();
  void ResetForRun();
  virtual void ReportKillStats();
  virtual void PlayVictory();
  virtual void PlayIdle();
  void Guard();
  void ReleaseTextures();
  virtual void SetAnimationSpeed(float speed);

  // The actions themselves, as input and replays start them.
  void StrikeLeft() { Strike(true); }
  void StrikeRight() { Strike(false); }
  void Boost();
  void ChargeUp();

  void SetLockLeft(bool locked) { lockLeft = locked; }
  void SetLockRight(bool locked) { lockRight = locked; }
  virtual void SetLockUp(bool locked) { lockUp = locked; }
  virtual void SetLockDown(bool locked) { lockDown = locked; }
  void SetInputDisabled(bool disabled) { inputDisabled = disabled; }
  void SetIgnoreDamage(bool ignore) { ignoreDamage = ignore; }
  void SetNoDeathSlowdown(bool noSlowdown) { noDeathSlowdown = noSlowdown; }
  void SetAnimationOnly(bool only) { animationOnly = only; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool BeatCheck();
  void Strike(bool left);
  // The actions the player asked for this frame (FighterInput), played in order.
  void ReadInput();
  void Record(ActionDirection direction);
  void ReplayStep();
  void PlayRecorded(const RecordedAction& action);
  void DashStep();
  void AttackAnimStep();
  void AttachEffects(bool left);
  void UseWeapon();
  void StrikeAnimation();
  void PowerAnimation();
  void BoostAnimation();
  void ChargeAnimation();
  int DrawAvoiding(int from, int to);
  void HurtReaction();
  void Die(bool left);
  void PlayAttackSound();
  void PlayVoice(const std::shared_ptr<platform::AudioClip>& clip, const char* what);
  void SwapIdleClip(WeaponType type);
  void SetAnimationNumber(int number);
  void PlayState(std::string_view state);
  void SetState(PlayerAnimState state, bool setNumber, bool play);
  void Shake(float amount, float fade);
  platform::Camera* ShakeCamera() const;
  float BeatDuration() const;
  float Bpm() const;
  float SongTime() const;
  const GameTuning& Tuning() const;
  platform::Routine HurtRoutine();
  platform::Routine GuardRoutine();

  platform::RoutineHandle hurt_, guard_, missHide_;
  std::size_t nextAttackSource_ = 0;
  // The weapon held when the running strike began, while it runs.
  std::optional<WeaponType> strikeWeapon_;
  // A weapon was equipped since the running strike began.
  bool weaponWon_ = false;
  // The floor the fighter stands on (its y at the scene's start).
  float startY_ = 0;
  GameTuning defaultTuning_;
};

}  // namespace bb
