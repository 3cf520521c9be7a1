/*
 * Checks SignalMath on small inputs whose results can be worked out by hand. Magnitude, MonoMix
 * and Upsample either fill an array the caller passes or, in a shorter overload, return one. When
 * lengths disagree they must throw before writing, so the tests fill the output with a known value
 * and look for it afterwards.
 */
#include "analysis/signal_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bb::analysis {
namespace {

// Catches std::invalid_argument alone; another exception type leaves the helper and fails the
// running test.
void ExpectError(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(SignalMath, MagnitudeUsesTheGamesPacking) {
  const std::vector<float> spectrum = {-2, 7, 3, 4, 6, 8, 5, 12};
  std::vector<float> magnitude(4);
  SignalMath::Magnitude(spectrum, magnitude);
  // Pairs count from index 2: (3, 4) gives 5 and (6, 8) gives 10. The first two values, -2 and 7,
  // fill the last two slots unchanged, sign included, so (5, 12) does not show.
  EXPECT_EQ(magnitude, (std::vector<float>{5, 10, -2, 7}));

  const auto& shared = SignalMath::Magnitude(spectrum);
  EXPECT_EQ(shared, magnitude);
  EXPECT_EQ(&SignalMath::Magnitude(spectrum), &shared);  // the scratch array is kept

  std::vector<float> wrong(1000, 1.0f);
  ExpectError([&] { SignalMath::Magnitude(std::vector<float>(2048), wrong); },
              "SpectrumMagnitude length has to be half of spectrum length.");
  EXPECT_EQ(wrong, std::vector<float>(1000, 1.0f));
}

TEST(SignalMath, MonoMixAveragesChannelsWithGain) {
  std::vector<float> stereo(4096);
  for (int i = 0; i < 2048; ++i) {
    stereo[2 * i] = 1.0f;
    stereo[2 * i + 1] = static_cast<float>(i % 3);
  }
  std::vector<float> mono(2048);
  SignalMath::MonoMix(stereo, mono, 0);  // two channels, from the lengths
  for (int i = 0; i < 2048; ++i) ASSERT_FLOAT_EQ(mono[i], (1.0f + i % 3) / 2 * 1.4f) << i;

  const std::vector<float> three = {3, 6, 9, 0, 0, 3};
  EXPECT_EQ(SignalMath::MonoMix(three, 3), (std::vector<float>{6 * 1.4f, 1 * 1.4f}));

  std::vector<float> untouched(2048, 5.0f);
  ExpectError([&] { SignalMath::MonoMix(std::vector<float>(4097), untouched, 0); },
              "Sample length is not a multiple of mono length.");
  // Three channels would need 3 * 2048 = 6144 samples, not 4096.
  ExpectError([&] { SignalMath::MonoMix(stereo, untouched, 3); },
              "Mono length does not match samples length for 3 channels");
  EXPECT_EQ(untouched, std::vector<float>(2048, 5.0f));
  // An empty output with channels left to be derived must end in the error, not in a division by
  // zero.
  std::vector<float> none;
  ExpectError([&] { SignalMath::MonoMix(stereo, none, 0); }, "Sample length is not a multiple of mono length.");
}

TEST(SignalMath, BandSum) {
  const std::vector<float> input = {1, 2, -4, 8, 16};
  struct Case {
    int start, end;
    float sum;
  };
  // The end is exclusive: 1..3 adds 2 and -4. A start at or past the end sums to 0.
  for (const Case c : {Case{0, 5, 23}, Case{1, 3, -2}, Case{2, 2, 0}, Case{4, 1, 0}}) {
    EXPECT_EQ(SignalMath::BandSum(input, c.start, c.end), c.sum) << c.start << ".." << c.end;
  }
}

TEST(SignalMath, SmoothingWorksInPlaceAndSkipsIndexZero) {
  std::vector<float> one = {7};
  SignalMath::Smooth(one, 4);
  EXPECT_EQ(one, std::vector<float>{0});

  // Window 2: each value becomes (signal[i - 1] + signal[i]) / 2, the left one already smoothed.
  std::vector<float> signal = {1, 2, 3, 4};
  SignalMath::Smooth(signal, 2);
  EXPECT_EQ(signal, (std::vector<float>{0, 1, 2, 3}));

  // Window 4 reaches two back and one ahead; the edges keep the divisor 4.
  std::vector<float> flat(6, 4.0f);
  SignalMath::Smooth(flat, 4);
  // Index 0 is written but never added: the first value is 4 / 4 = 1, the second (4 + 4) / 4 = 2,
  // the third (2 + 4 + 4) / 4 = 2.5.
  EXPECT_EQ(flat, (std::vector<float>{1, 2, 2.5f, 3.125f, 3.40625f, 2.6328125f}));
}

TEST(SignalMath, UpsamplingInterpolatesAndLeavesTheTail) {
  std::vector<float> out(8, 0.0f);
  SignalMath::Upsample(std::vector<float>{0, 4}, out, 4);
  EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 3, 0, 0, 0, 0}));

  // The last input has no right neighbour to interpolate towards, so its value 1 never appears and
  // its two slots stay 0.
  EXPECT_EQ(SignalMath::Upsample(std::vector<float>{2, 0, 1}, 2), (std::vector<float>{2, 1, 0, 0.5f, 0, 0}));

  std::vector<float> wrong(7, 9.0f);
  ExpectError([&] { SignalMath::Upsample(std::vector<float>{0, 4}, wrong, 4); },
              "UpsampledSignal does not match signal length and multiplier");
  EXPECT_EQ(wrong, std::vector<float>(7, 9.0f));
}

}  // namespace
}  // namespace bb::analysis
