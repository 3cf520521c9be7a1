/*
 * Writes the fighter's numbers into the HUD's widgets and runs its short effects, skipping any
 * widget that is null. Health, score, charge and weapon calls take effect at once. The flash is
 * started by StartFlash and then moves on only through FlashStep, while the popup and the timed
 * pairs are routines that wait and then hide what they showed.
 */
#include "combat/fighter_hud.h"

#include <algorithm>

#include "platform/engine.h"

namespace bb {

void FighterHud::Show(platform::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void FighterHud::ShowHealth(int health, int maxHealth) const {
  // The casts keep the division from being a whole-number one: 30 of 40 fills 0.75. A maximum of 0
  // or less gives an empty bar instead of a division by zero.
  if (healthBar) healthBar->fillAmount = maxHealth > 0 ? static_cast<float>(health) / static_cast<float>(maxHealth) : 0;
  if (healthLabel) healthLabel->text = std::to_string(health);
}

void FighterHud::ShowScore(int score) const {
  for (platform::Label* label : scoreLabels) {
    if (label) label->text = std::to_string(score);
  }
}

void FighterHud::ShowCharge(int charge) const {
  // The clamp keeps the index inside the ten entries: a charge of 12 reads entry 9, and -1 reads
  // entry 0.
  if (chargeGauge) chargeGauge->fillAmount = chargeFill[static_cast<std::size_t>(std::clamp(charge, 0, 9))];
}

void FighterHud::ShowWeaponUses(int uses) const {
  if (weaponUsesLabel) weaponUsesLabel->text = std::to_string(uses);
}

void FighterHud::ShowWeaponPanel(WeaponType type, int uses) const {
  Show(weaponPanel, true);
  ShowWeaponUses(uses);
  const int n = static_cast<int>(type);
  // Weapons 1 to 3 map to icons 0 to 2. Any other value leaves the previous icon in place, though
  // the panel and the uses are still updated.
  if (weaponIcon && n >= 1 && n <= 3) weaponIcon->picture = weaponIcons[static_cast<std::size_t>(n - 1)];
}

void FighterHud::HideWeaponPanel() const { Show(weaponPanel, false); }

void FighterHud::StartFlash() {
  flashing = true;
  flashElapsed = 0;
}

void FighterHud::FlashStep(float deltaTime) {
  if (!flashing) return;
  flashElapsed += deltaTime;
  float alpha = 0;
  if (flashElapsed < 0.06f) {
    alpha = std::clamp(flashElapsed / 0.1f, 0.0f, 1.0f) * 0.5f;
  } else if (flashElapsed < 0.3f) {
    alpha = 0.5f - std::clamp((flashElapsed - 0.06f) / 0.3f, 0.0f, 1.0f) * 0.5f;
  } else {
    // Alpha is still 0 here, so the loop below clears the images one last time before the early
    // return takes over.
    flashing = false;
  }
  for (platform::Image* image : flashImages) {
    if (image) image->color.a = alpha;
  }
}

void FighterHud::PlayHealEffect() const {
  for (platform::GameObject* object : healEffects) Show(object, true);
  if (healEffectAnimator && healEffectAnimator->graph()) healEffectAnimator->SetTrigger("startTrigger");
}

std::optional<FighterHud::EffectPair> FighterHud::NextChargeEffect() {
  if (chargeEffects.empty()) return std::nullopt;
  // The index is wrapped on reading too, since the public list may have become shorter since the
  // last call.
  const EffectPair pair = chargeEffects[nextChargeEffect_ % chargeEffects.size()];
  nextChargeEffect_ = (nextChargeEffect_ + 1) % chargeEffects.size();
  return pair;
}

platform::Routine FighterHud::ShowFor(EffectPair pair, float seconds) {
  for (platform::GameObject* object : pair) Show(object, true);
  co_await platform::WaitSeconds(seconds);
  for (platform::GameObject* object : pair) Show(object, false);
}

platform::Routine FighterHud::Popup(platform::Label* popup, int amount, float delay) {
  if (!popup) co_return;
  co_await platform::WaitSeconds(delay);
  popup->text = "+" + std::to_string(amount);
  popup->gameObject().SetActive(true);
  co_await platform::WaitSeconds(0.5f);
  popup->gameObject().SetActive(false);
}

platform::Routine FighterHud::HideAfter(platform::GameObject* object, float seconds) {
  co_await platform::WaitSeconds(seconds);
  Show(object, false);
}

}  // namespace bb
