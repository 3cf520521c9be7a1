#pragma once
// The fighter's HUD and its effects on screen: the health bar and figure, the
// score labels and the score popup, the charge gauge, the weapon panel, the
// flash of a blow taken, the miss marker and the charge and heal effects.
// Every part is optional (headless runs leave them out). The fighter is one
// of these and says what to show; the timed effects are routines it runs.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "combat/weapon_type.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/routine.h"

namespace bb {

class FighterHud {
 public:
  using EffectPair = std::array<platform::GameObject*, 2>;

  // ---- set on the scene object
  // The gauge's fill by charge (0 to 9).
  std::array<float, 10> chargeFill{0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1, 1, 1, 1};
  platform::GameObject* missMarker = nullptr;
  platform::GameObject* weaponPanel = nullptr;
  platform::Image* healthBar = nullptr;
  platform::Label* healthLabel = nullptr;
  platform::Image* chargeGauge = nullptr;
  std::vector<platform::Label*> scoreLabels;
  platform::Label* scorePopup = nullptr;
  platform::Image* weaponIcon = nullptr;
  platform::Label* weaponUsesLabel = nullptr;
  // Icons of the sword, the disc and the scythe.
  std::array<std::string, 3> weaponIcons;
  std::vector<platform::Image*> flashImages;
  // Shown a pair at a time, in ring order, by every charge gained.
  std::vector<EffectPair> chargeEffects;
  EffectPair healEffects{};
  platform::Animator* healEffectAnimator = nullptr;

  // ---- state
  bool flashing = false;
  float flashElapsed = 0;
  float sincePopup = 0;  // seconds since the last score popup was asked for

 protected:
  void ShowHealth(int health, int maxHealth) const;
  void ShowScore(int score) const;
  void ShowCharge(int charge) const;
  void ShowWeaponUses(int uses) const;
  // The weapon panel with the weapon's icon (sword, disc, scythe).
  void ShowWeaponPanel(WeaponType type, int uses) const;
  void HideWeaponPanel() const;
  void StartFlash();
  // The flash fades in and out over 0.3 s of frame time.
  void FlashStep(float deltaTime);
  void PlayHealEffect() const;
  // The next pair of the charge effects' ring; none without charge effects.
  std::optional<EffectPair> NextChargeEffect();

  static void Show(platform::GameObject* object, bool shown);
  static platform::Routine ShowFor(EffectPair pair, float seconds);
  // "+amount" on the popup after `delay`, for half a second.
  static platform::Routine Popup(platform::Label* popup, int amount, float delay);
  static platform::Routine HideAfter(platform::GameObject* object, float seconds);

 private:
  std::size_t nextChargeEffect_ = 0;
};

}  // namespace bb
