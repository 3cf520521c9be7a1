#pragma once
// The reach of the fighter's strikes to the left and to the right: a base
// reach per side, an extra reach built by boosts and lost by strikes and hits,
// a bonus reach for some beats, all capped at half the maximum width. It also
// places the two border markers and lights the half where an enemy stands
// ready. One per play scene, reachable as Instance; it is the scene's LaneField.

#include <array>
#include <vector>

#include "combat/reach_result.h"
#include "level/lane_field.h"
#include "level/run_clock.h"
#include "platform/game_object.h"
#include "platform/label.h"
#include "platform/math.h"
#include "platform/sprite.h"

namespace bb {

class StrikeZone : public LaneField {
 public:
  static inline StrikeZone* Instance = nullptr;
  static constexpr float kCollapseSeconds = 0.2f;
  static constexpr float kBorderZ = -662;
  ~StrikeZone() override;

  // ---- configured (and the field width of LaneField)
  float zoneMaxWidth = 600;
  float baseReachLeft = 150;
  float baseReachRight = 150;
  float reachStep = 20;
  int edgeOffset = 0;
  platform::GameObject* leftBorder = nullptr;
  platform::GameObject* rightBorder = nullptr;
  std::vector<platform::Sprite*> leftSprites, rightSprites;
  platform::Color normalColour{1, 1, 1, 0.25f};
  platform::Color highlightColour{1, 0.85f, 0.3f, 0.5f};
  // Show the bonus beats left.
  std::array<platform::Label*, 2> bonusLabels{};

  // ---- state
  float extraReachLeft = 0, extraReachRight = 0;
  float bonusReachLeft = 0, bonusReachRight = 0;
  int bonusBeats = 0;
  float reachLeft = 0, reachRight = 0;
  bool leftLit = false, rightLit = false;
  bool collapsing = false;
  float collapseElapsed = 0, collapseFromLeft = 0, collapseFromRight = 0;

  ReachResult Classify(float x) const { return ClassifyWith(x, reachLeft, reachRight); }
  ReachResult ClassifyBase(float x) const { return ClassifyWith(x, baseReachLeft, baseReachRight); }
  void Widen();
  void ShrinkStep();
  void MaximiseReach();
  // A hit taken: the extra reach fades out over 0.2 s, the bonus width goes at once.
  void Collapse();
  void GrantBonusReach(int size, int beats);
  virtual void CountDownBonus();
  void CancelBonus();
  void HighlightOn(bool left) { SetLit(left, true); }
  void HighlightOff(bool left) { SetLit(left, false); }
  void ResetZone();
  float OuterRightEdge() const { return reachRight + static_cast<float>(edgeOffset); }
  float Cap() const { return zoneMaxWidth * 0.5f; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static ReachResult ClassifyWith(float x, float left, float right);
  // Applies the collapse at its elapsed time, then the reaches and the borders.
  void Refresh();
  void CollapseStep();
  void SetLit(bool left, bool lit);
  void ShowBonusBeats();

  float savedMaxWidth_ = 0, savedBaseLeft_ = 0, savedBaseRight_ = 0;
  RunClock* restartClock_ = nullptr;  // whose restartRun resets the zone
};

}  // namespace bb
