#pragma once
// One enemy walking in on a lane: its health, armour and bonus, its animation
// state and the short moves it makes by itself (the slide after a hit, the
// bounce after striking the fighter, the leap, the retreat, the death). The
// spawner's lanes walk it; the lane strikes hit it through TakeHit. The
// variants and the bonus pickup replace the virtual parts.

#include <array>
#include <string>

#include "combat/attack_type.h"
#include "combat/enemy_anim_state.h"
#include "level/lane_enemy.h"
#include "platform/animator.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/sprite.h"

namespace bb {

class Enemy : public LaneEnemy {
 public:
  static constexpr float kHealthBarHeight = 425;
  static constexpr float kStunSeconds = 0.5f;

  // ---- set on the template
  platform::Sprite* kindIcon = nullptr;
  platform::Animator* animator = nullptr;  // found among the object's parts when not set
  platform::GameObject* body = nullptr;
  platform::Sprite* groundMarker = nullptr;
  float leftBodyOffset = 0;
  float rightBodyOffset = 0;
  float healthBarUnit = 56.4f;
  platform::Sprite* healthBar = nullptr;
  platform::Color normalBarColour{1, 1, 1, 1};
  platform::Color inReachBarColour{1, 0.3f, 0.3f, 1};
  int startHealth = 1;
  int scoreValue = 0;
  platform::Sprite* bonusIcon = nullptr;
  platform::GameObject* shieldObject = nullptr;
  platform::GameObject* armourObject = nullptr;
  // Pictures of the bonus types ReachZone .. WeaponScythe, in that order.
  std::array<std::string, 6> bonusSprites;
  // Kind icons: by armour, and for the jumper and the charger.
  std::string normalIconSprite, shieldedIconSprite, armoredIconSprite, jumperIconSprite, chargerIconSprite;

  // ---- state
  EnemyAnimState animState = EnemyAnimState::Idle;
  ArmourType armour = ArmourType::Normal;
  int health = 0;
  bool dying = false;
  // Taken out of its lane by a retreat: it leaves the field and strikes no more.
  bool retreating = false;
  platform::Vec3 slideStart;
  float slideDelta = 0, slideTime = 0, slideElapsed = 0;
  bool knockbackPending = false;
  bool recoiling = false;
  bool jumping = false;
  // Stunned, striking or dying: the animation and the bar colour are left alone.
  bool busy = false;
  bool stunned = false;
  float stunElapsed = 0;
  BonusType bonusType = BonusType::None;
  int bonusAmount = 0;
  float attackDistance = 25;

  // ---- operations
  void Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType armourType) override;
  // True when the blow killed the enemy.
  virtual bool TakeHit(AttackType type, int damage);
  // A strike into empty air on the other side: the enemy leaps onto the fighter.
  virtual void TryLeapAttack();
  virtual void StrikePlayer();
  virtual void BounceBack();
  // A linear slide along x; ignored while another runs.
  void SlideBy(float delta, float time);
  void Retreat() override;
  float DistanceToPlayer() const override;
  void PlaceAt(float x) override;
  bool IsSliding() const { return sliding; }
  int CurrentHealth() const { return health; }
  void ToggleGroundMarker();

  // What the lane strikes ask of special enemies.
  virtual bool IsBonusPickup() const { return false; }
  virtual bool IsChargeProof() const { return false; }
  virtual bool IsJumper() const { return false; }
  virtual bool IsCharger() const { return false; }

 protected:
  void Awake() override;
  void Update() override { FrameStep(); }

  // The per-frame step: behaviour, stun timer, knock-back start, slide step.
  virtual void FrameStep();
  virtual void UpdateBehaviour();
  virtual void OnSpawned() {}
  virtual void OnSlideFinished() {}
  virtual platform::Routine KnockbackRoutine();
  virtual platform::Routine DeathRoutine();

  // Pieces the variants reuse.
  void Stun();
  void StunStep();
  void SlideStep();
  void CancelSlide() { sliding = false; }
  void StartDamageAnimation();
  void RedrawBar();
  void HideBar();
  void SetBarColour(platform::Color colour);
  void ShowPreparing();
  void ShowWalking();
  // Sets animState, plays its state and, when asked, "animationNumber".
  void PlayState(EnemyAnimState state, bool setNumber);
  void PlayNamed(std::string_view state);
  void SetAnimationNumber(int number);
  // Body offset and the mirroring of the body and the kind icon for the current side.
  void FaceSide();
  void Die();
  void GrantBonus();
  void ReportKillStats();
  void PlayDeath(bool weaponDeath);
  // The strike zone's base reach on the enemy's own side; 0 without a zone.
  float BaseReachOwnSide() const;
  // knockbackBeats of the spawner x the run's seconds per beat.
  float KnockbackSeconds() const;
  // The fighter's dash in seconds; 0 without a fighter.
  static float FighterDashSeconds();
  static void Show(platform::Sprite* sprite, bool shown);
  static void Show(platform::GameObject* object, bool shown);

 private:
  platform::Routine AttackRoutine();
  platform::Routine DamageAnimationRoutine();
  platform::Routine LeapRoutine();
  platform::Routine RetreatRoutine();

  platform::RoutineHandle attack_;
};

}  // namespace bb
