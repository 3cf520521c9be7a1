#pragma once
// A 1920 x 1080 real renderer with the stored settings in a folder of its
// own, for tests that play a screen through the input layer and picture it:
// what is drawn can be asked for, and BB_SCREENS_DIR keeps the pictures.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/prefs.h"
#include "platform/sdl/sdl_window_test.h"
#include "support/temp_folder.h"

namespace bb::platform::sdl {

class SdlScreensTest : public SdlWindowTest<1920, 1080> {
 protected:
  void SetUp() override {
    SdlWindowTest<1920, 1080>::SetUp();
    Prefs::Open(folder / "prefs.db");
  }
  void TearDown() override {
    SdlWindowTest<1920, 1080>::TearDown();
    Prefs::Close();
  }

  // A picture of the next frame, under BB_SCREENS_DIR when it is set.
  std::filesystem::path Shot(const std::string& name) {
    const char* dir = std::getenv("BB_SCREENS_DIR");
    const std::filesystem::path path = (dir ? std::filesystem::path(dir) : folder.path()) / (name + ".png");
    backend->RequestScreenshot(path);
    engine->StepFrames(2);
    return path;
  }

  // Whether a text containing `part` is drawn this frame.
  bool Drawn(const std::string& part) const {
    for (const auto& item : presentation->drawList().items) {
      if (item.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  bb::test::TempFolder folder{"screens"};
};

}  // namespace bb::platform::sdl
