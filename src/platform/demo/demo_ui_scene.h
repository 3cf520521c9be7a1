#pragma once
// The showcase scene of the presentation layer ("DemoUI", `beatbrawl --demo-ui`):
// every widget, texts in English, Russian and Chinese, a cut-out figure that
// switches between two animation states, particles, the damage flash with a
// camera shake, and the touch controls.

#include "platform/engine.h"

namespace bb::platform {

inline constexpr const char* kDemoUiScene = "DemoUI";

struct DemoUiOptions {
  int extraSprites = 0;        // spinning discs added behind the figure (benchmarks)
  float switchSeconds = 1.8f;  // the figure changes state this often
};

void RegisterDemoUiScene(Engine& engine, DemoUiOptions options = {});

}  // namespace bb::platform
