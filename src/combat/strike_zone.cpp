#include "combat/strike_zone.h"

#include <algorithm>
#include <string>

#include "platform/engine.h"

namespace bb {

StrikeZone::~StrikeZone() {
  if (Instance == this) Instance = nullptr;
}

// Enemies may ask for the zone before the scene's first frame.
void StrikeZone::Awake() {
  Instance = this;
  LaneField::Instance = this;
}

void StrikeZone::Start() {
  Instance = this;
  LaneField::Instance = this;
  savedMaxWidth_ = zoneMaxWidth;
  savedBaseLeft_ = baseReachLeft;
  savedBaseRight_ = baseReachRight;
  extraReachLeft = extraReachRight = 0;
  bonusReachLeft = bonusReachRight = 0;
  reachLeft = baseReachLeft;
  reachRight = baseReachRight;
  // A run started again starts with the zone of the scene's start. Listening
  // from Start puts this after the controller's own restart and whatever the
  // scene set up to follow it.
  restartClock_ = RunClock::Instance;
  if (restartClock_) restartClock_->restartRun.Add([this] { ResetZone(); }, this);
}

void StrikeZone::OnDestroy() {
  if (restartClock_ && restartClock_ == RunClock::Instance) restartClock_->restartRun.RemoveOwner(this);
  restartClock_ = nullptr;
}

void StrikeZone::Update() {
  if (collapsing) collapseElapsed += platform::Time::deltaTime();
  Refresh();
}

void StrikeZone::Refresh() {
  CollapseStep();
  reachLeft = std::min(baseReachLeft + extraReachLeft + bonusReachLeft, Cap());
  reachRight = std::min(baseReachRight + extraReachRight + bonusReachRight, Cap());
  if (leftBorder) leftBorder->transform().localPosition = {-reachLeft, 0, kBorderZ};
  if (rightBorder) rightBorder->transform().localPosition = {reachRight, 0, kBorderZ};
}

void StrikeZone::CollapseStep() {
  if (!collapsing) return;
  const float t = platform::Clamp01(collapseElapsed / kCollapseSeconds);
  for (auto* sprites : {&leftSprites, &rightSprites}) {
    for (platform::Sprite* sprite : *sprites) {
      if (!sprite) continue;
      // A white flash fading into the unlit colour; the half keeps its own alpha.
      sprite->color = {platform::Lerp(1, normalColour.r, t), platform::Lerp(1, normalColour.g, t),
                       platform::Lerp(1, normalColour.b, t), sprite->color.a};
    }
  }
  if (collapseElapsed < kCollapseSeconds) {
    extraReachLeft = collapseFromLeft * (1 - t);
    extraReachRight = collapseFromRight * (1 - t);
  } else {
    extraReachLeft = extraReachRight = 0;
    collapsing = false;
  }
}

ReachResult StrikeZone::ClassifyWith(float x, float left, float right) {
  if (x <= 0 && x > -left) return ReachResult::ReachLeft;
  if (x > 0 && x < right) return ReachResult::ReachRight;
  return ReachResult::NotReached;
}

void StrikeZone::Widen() {
  // Only the left side is tested: both sides grow together.
  if (reachLeft < Cap()) {
    extraReachLeft += reachStep;
    extraReachRight += reachStep;
  }
  Refresh();
}

void StrikeZone::ShrinkStep() {
  extraReachLeft = std::max(0.0f, extraReachLeft - reachStep);
  extraReachRight = std::max(0.0f, extraReachRight - reachStep);
  Refresh();
}

void StrikeZone::MaximiseReach() {
  extraReachLeft = Cap() - baseReachLeft;
  extraReachRight = Cap() - baseReachRight;
  // At once, so that a strike later in the same frame already has the full reach.
  Refresh();
}

void StrikeZone::Collapse() {
  if (collapsing) return;
  collapseFromLeft = extraReachLeft;
  collapseFromRight = extraReachRight;
  collapseElapsed = 0;
  bonusReachLeft = bonusReachRight = 0;
  collapsing = true;
  Refresh();
}

void StrikeZone::GrantBonusReach(int size, int beats) {
  bonusBeats = beats;
  bonusReachLeft = bonusReachRight = static_cast<float>(size);
  ShowBonusBeats();
}

void StrikeZone::CountDownBonus() {
  if (bonusBeats <= 0) return;
  --bonusBeats;
  ShowBonusBeats();
  if (bonusBeats == 0) bonusReachLeft = bonusReachRight = 0;
}

void StrikeZone::CancelBonus() {
  bonusReachLeft = bonusReachRight = 0;
  bonusBeats = 0;
  ShowBonusBeats();
}

void StrikeZone::ShowBonusBeats() {
  for (platform::Label* label : bonusLabels) {
    if (label) label->text = std::to_string(bonusBeats);
  }
}

void StrikeZone::SetLit(bool left, bool lit) {
  if (collapsing) return;
  (left ? leftLit : rightLit) = lit;
  const platform::Color look = lit ? highlightColour : normalColour;
  for (platform::Sprite* sprite : left ? leftSprites : rightSprites) {
    if (sprite) sprite->color = {look.r, look.g, look.b, sprite->color.a};
  }
}

void StrikeZone::ResetZone() {
  extraReachLeft = extraReachRight = 0;
  bonusReachLeft = bonusReachRight = 0;
  // A collapse still running would bring back the extra reach it remembered.
  collapsing = false;
  zoneMaxWidth = savedMaxWidth_;
  baseReachLeft = savedBaseLeft_;
  baseReachRight = savedBaseRight_;
  reachLeft = baseReachLeft;
  reachRight = baseReachRight;
}

}  // namespace bb
