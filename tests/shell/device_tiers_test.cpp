/*
 * Checks the path from hardware names to graphics settings: model, chip and instancing support
 * give the tier flags, the flags give a quality level unless one is stored, and the design and
 * screen sizes give a reduced render size. Prefs and the render size are static state, so the
 * tests that touch them reset them before and after.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/screen.h"
#include "shell/device_tiers.h"

namespace bb {
namespace {

struct Tiers {
  bool high, mid, old;
};

// Uses a new DeviceManager for each call, so no flag carries over from one table row to the next.
Tiers Classify(const char* model, const char* chip, bool instancing, bool android = true) {
  DeviceManager d;
  d.Classify(model, chip, instancing, android);
  return {d.HighEndModels, d.MidEndModels, d.isOldAndCheapDevice};
}

TEST(DeviceTiers, ModelAndChipTable) {
  struct Case {
    const char* model;
    const char* chip;
    bool instancing;
    Tiers want;
  };
  // The flags can overlap: the Pixel row has no instancing and is both high and old. They can also
  // all be false, as for llvmpipe.
  for (const Case& c : {Case{"iPhone12,1", "Apple A13 GPU", true, {true, false, false}},
                        Case{"iPhone5,2", "PowerVR SGX 543", true, {false, false, true}},
                        Case{"Pixel", "Adreno (TM) 640", false, {true, false, true}},
                        Case{"Galaxy", "Mali-G52 MC2", true, {false, false, true}},
                        Case{"Galaxy", "Mali-G710 MC10", true, {true, false, false}},
                        Case{"Galaxy", "Mali-G76 MP10", true, {false, true, false}},
                        Case{"Moto", "PowerVR Rogue GE8320", true, {false, false, true}},
                        Case{"Galaxy S22", "Samsung Xclipse 920", true, {true, false, false}},
                        Case{"PC", "llvmpipe (LLVM 15.0.6, 256 bits)", true, {false, false, false}}}) {
    const Tiers got = Classify(c.model, c.chip, c.instancing);
    EXPECT_EQ(got.high, c.want.high) << c.model << " " << c.chip;
    EXPECT_EQ(got.mid, c.want.mid) << c.model << " " << c.chip;
    EXPECT_EQ(got.old, c.want.old) << c.model << " " << c.chip;
  }
  EXPECT_FALSE(Classify("PC", "PowerVR Rogue", true, false).old) << "PowerVR counts as old only on Android";
}

TEST(DeviceTiers, QualityLevelFromTheTiersUnlessStored) {
  // A stored level would override the tiers, so the prefs must be empty for the checks that
  // follow.
  platform::Prefs::DeleteAll();
  DeviceManager adreno;
  adreno.Classify("Pixel", "Adreno (TM) 640", false, true);
  // This device is both high and old, so the result depends on the order in which the flags are
  // tested.
  EXPECT_EQ(AutoQualitySettingsManager::ChooseLevel(adreno, false), 3) << "high-end is tested first";
  DeviceManager cheap;
  cheap.Classify("Galaxy", "Mali-G52", true, true);
  EXPECT_EQ(AutoQualitySettingsManager::ChooseLevel(cheap, true), 1);
  EXPECT_EQ(AutoQualitySettingsManager::ChooseLevel(cheap, false), 0);
  DeviceManager mid;
  mid.Classify("Galaxy", "Mali-G76", true, true);
  EXPECT_EQ(AutoQualitySettingsManager::ChooseLevel(mid, true), 2);
  // Zero is a valid stored level and must not be taken for a missing one: it beats the 3 this
  // device got above.
  platform::Prefs::SetInt(AutoQualitySettingsManager::kQualityKey, 0);
  EXPECT_EQ(AutoQualitySettingsManager::ChooseLevel(adreno, true), 0);
  platform::Prefs::DeleteAll();
}

TEST(DeviceTiers, ReducedRenderingSizeAbove1080p) {
  platform::Screen::SetRenderSize(0, 0);
  // Takes any request left by earlier code, so that the one read below reflects just this call.
  platform::Screen::TakeRequest();
  AutoQualitySettingsManager wide;
  wide.SetDesignContentScale(1920, 1080, 2560, 1440);
  EXPECT_EQ(wide.scaleWidth, 1921);
  EXPECT_EQ(wide.scaleHeight, 1080);
  // The game's back buffer takes the size; the window and the monitor's mode are left alone.
  EXPECT_EQ(platform::Screen::renderSize(), (platform::Resolution{1921, 1080, 0}));
  const platform::Screen::Request asked = platform::Screen::TakeRequest();
  EXPECT_FALSE(asked.size);
  EXPECT_FALSE(asked.fullScreen);
  AutoQualitySettingsManager tall;
  // The design takes the screen's shape: 1920 * 1600 / 2560 gives the height of 1200.
  tall.SetDesignContentScale(1920, 1080, 2560, 1600);  // 16:10 heightens the design
  EXPECT_EQ(tall.scaleWidth, 1921);
  EXPECT_EQ(tall.scaleHeight, 1200);
  AutoQualitySettingsManager same;
  same.SetDesignContentScale(1920, 1080, 1920, 1080);
  EXPECT_EQ(same.scaleWidth, 0) << "a design as wide as the screen is not remembered";
  platform::Screen::SetRenderSize(0, 0);
}

}  // namespace
}  // namespace bb
