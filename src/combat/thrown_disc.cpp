/*
 * Plays a disc's impact once and removes the disc half a second later, using the animator and
 * sound that Awake looked up if none were set.
 */
#include "combat/thrown_disc.h"

#include "level/run_counts.h"
#include "platform/engine.h"

namespace bb {

void ThrownDisc::Awake() {
  if (!animator) animator = gameObject().GetComponentInChildren<platform::Animator>();
  if (!sound) sound = gameObject().GetComponent<platform::AudioSource>();
}

void ThrownDisc::Impact() {
  // A second impact would restart the sound and start another delayed destroy.
  if (impacted) return;
  impacted = true;
  if (animator && animator->graph()) animator->Play("attack");
  if (sound && impactClip) {
    sound->SetClip(impactClip);
    sound->SetVolume(0.5f);
    sound->SetLoop(false);
    sound->Play();
    RunCounts::Sound("discImpact");
  }
  StartRoutine(DestroyLater());
}

platform::Routine ThrownDisc::DestroyLater() {
  co_await platform::WaitSeconds(kDestroyDelay);
  gameObject().engine().Destroy(&gameObject());
}

}  // namespace bb
