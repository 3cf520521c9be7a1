#pragma once
// The deterministic backend: a fixed frame time, no window, no sound card.
// Frames run as fast as the CPU allows.

#include "platform/engine.h"

namespace bb::platform {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(double frameSeconds = 1.0 / 30.0) : frameSeconds_(frameSeconds) {}
  double BeginFrame(Engine&) override { return frameSeconds_; }
  void SetFrameSeconds(double seconds) { frameSeconds_ = seconds; }
  double frameSeconds() const { return frameSeconds_; }

 private:
  double frameSeconds_;
};

}  // namespace bb::platform
