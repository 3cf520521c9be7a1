#pragma once
// A fixture with a real SDL renderer (software, under SDL's dummy video
// driver, so no display is needed) of `Width` x `Height`, an engine on it and
// the engine's presentation.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"

namespace bb::platform::sdl {

template <int Width, int Height>
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    SdlOptions o;
    o.width = Width;
    o.height = Height;
    o.paceFrames = false;
    auto b = SdlBackend::Create(o, &error);
    ASSERT_TRUE(b) << error;
    backend = b.get();
    engine = std::make_unique<Engine>(std::move(b));
    presentation = std::make_unique<Presentation>(*engine);
  }
  void TearDown() override {
    presentation.reset();
    engine.reset();
  }

  SdlBackend* backend = nullptr;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Presentation> presentation;
};

}  // namespace bb::platform::sdl
