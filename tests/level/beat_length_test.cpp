// The beat length before the run's own is known.

#include "level/beat_length.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bb {
namespace {

TEST(BeatLength, TheRunsOwnWhenKnownElseThatOfItsTempoElseThatOf100Bpm) {
  struct Case {
    const char* what;
    float known, bpm, expected;
  };
  const Case cases[] = {
      {"the run's own length wins", 0.4f, 120, 0.4f},
      {"not known yet: from the tempo", 0, 120, 0.5f},
      {"nothing known: 100 bpm", 0, 0, 0.6f},
      {"a negative tempo is no tempo", 0, -90, 0.6f},
      {"a negative length is no length", -1, 150, 0.4f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(BeatSeconds(c.known, c.bpm), c.expected) << c.what;
  }
  // The fallback is the very float the fight used before: 60 / 100 rounds to 0.6f.
  EXPECT_EQ(BeatSeconds(0, 0), 0.6f);
  EXPECT_EQ(KnownBpm(0), kFallbackBpm);
  EXPECT_EQ(KnownBpm(NAN), kFallbackBpm);
}

}  // namespace
}  // namespace bb
