#pragma once
// One disc thrown by the fighter's disc weapon: it flies along its side's
// lane until it meets the lane's head or is far out of sight, then plays its
// impact and is destroyed a moment later.

#include <memory>

#include "platform/animator.h"
#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"

namespace bb {

class ThrownDisc : public platform::Behaviour {
 public:
  static constexpr float kRangeUnits = 2000;
  static constexpr float kDestroyDelay = 0.5f;

  float speed = 0;  // field units per second before the lane speed scale
  bool isLeft = true;
  platform::Animator* animator = nullptr;   // found among the object's parts when not set
  platform::AudioSource* sound = nullptr;   // found on the object when not set
  std::shared_ptr<platform::AudioClip> impactClip;
  bool impacted = false;

  // The impact: "attack" plays, the impact clip sounds once, the object goes 0.5 s later.
  void Impact();

 protected:
  void Awake() override;

 private:
  platform::Routine DestroyLater();
};

}  // namespace bb
