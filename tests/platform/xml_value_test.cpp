/*
 * Checks how single floats, ints and bools are turned into XML text and parsed back. Fixed tables
 * pin the exact spelling that is written, the wider range of spellings that is read, and the ones
 * refused. A seeded random run then covers float bit patterns that no table lists. The parsers
 * return an optional, so a refusal is distinct from a parsed zero or false.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/xml_record.h"

namespace bb::platform {
namespace {

TEST(XmlFloat, WrittenInTheShortestFormThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The table pins where the exponent form begins: 0.0001 and 1234567 are written plainly, 1E-05
  // and 1E+07 are not. An exponent has a sign and at least two digits.
  for (const Case& c : {Case{0.0f, "0"}, Case{130.0f, "130"}, Case{0.1f, "0.1"}, Case{0.0123f, "0.0123"},
                        Case{0.0001f, "0.0001"}, Case{12.345678f, "12.345678"}, Case{2.483871f, "2.483871"},
                        Case{-2.5f, "-2.5"}, Case{1234567.0f, "1234567"}, Case{1e-5f, "1E-05"},
                        Case{1e-7f, "1E-07"}, Case{1e7f, "1E+07"}, Case{1.5e20f, "1.5E+20"},
                        Case{12345678.0f, "1.2345678E+07"}, Case{-0.00012f, "-0.00012"},
                        Case{std::numeric_limits<float>::max(), "3.4028235E+38"},
                        Case{std::numeric_limits<float>::denorm_min(), "1E-45"}, Case{inf, "INF"},
                        Case{-inf, "-INF"}, Case{-0.0f, "-0"}}) {
    EXPECT_EQ(FormatXmlFloat(c.value), c.text) << c.text;
    const auto back = ParseXmlFloat(c.text);
    ASSERT_TRUE(back) << c.text;
    // Bits are compared because == would accept 0 for -0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.value)) << c.text;
  }
  EXPECT_EQ(FormatXmlFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_TRUE(std::isnan(*ParseXmlFloat("NaN")));
}

TEST(XmlFloat, ReadsEveryFormOlderFilesHold) {
  struct Case {
    const char* text;
    float value;
  };
  // Values out of range are read, not refused: 1E+50 becomes infinity and 1e-50 becomes zero, even
  // when the exponent itself is too long for an int.
  for (const Case& c : {Case{"12.3456783", 12.345678f}, Case{"2.48387098", 2.483871f},
                        Case{"0.100000001", 0.1f}, Case{"1.00000001E-05", 1e-5f}, Case{"1e-05", 1e-5f},
                        Case{"1E5", 1e5f}, Case{"+3", 3.0f}, Case{".5", 0.5f}, Case{"5.", 5.0f},
                        Case{" \n 7.25\t", 7.25f}, Case{"1E+50", std::numeric_limits<float>::infinity()},
                        Case{"-1e99999999999", -std::numeric_limits<float>::infinity()},
                        Case{"1e-50", 0.0f}, Case{"0.000000000000000000000000000000000000000000000000001", 0.0f}}) {
    const auto back = ParseXmlFloat(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, c.value) << c.text;
  }
  for (const char* bad : {"", " ", "1,5", "0x10", "inf", "nan", "Infinity", "1e", "--1", "+-1", "1.2.3", "e5",
                          ".", "1 2", "١٢"}) {
    EXPECT_FALSE(ParseXmlFloat(bad)) << bad;
  }
}

// Every float, sampled: the written text reads back to the same bits and has
// no more significant digits than the shortest round-trip form.
TEST(XmlFloat, RandomValuesRoundTripInTheShortestForm) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isnan(value)) continue;
    const std::string text = FormatXmlFloat(value);
    const auto back = ParseXmlFloat(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(value)) << text;
    std::string digits;
    for (char c : text.substr(0, text.find('E'))) {
      if (c >= '0' && c <= '9') digits += c;
    }
    // Zeros at both ends do not count: "0.0123" gives the digits 00123, then 123, so 3; "130"
    // gives 13, so 2. Text with no other digit than zero counts as 1.
    const size_t significant = digits.find_first_not_of('0') == std::string::npos
                                   ? 1
                                   : digits.substr(digits.find_first_not_of('0')).find_last_not_of('0') + 1;
    char shortest[64];
    // Without a precision to_chars gives the fewest digits that read back. fabs keeps the value a
    // float and drops the sign, which would otherwise be counted as a digit below.
    const auto end = std::to_chars(shortest, shortest + 64, std::fabs(value), std::chars_format::scientific).ptr;
    const std::string sci(shortest, end);
    // In "1.23e-02" the e stands at index 4, and taking off the point leaves 3 digits. Without a
    // point there is a single digit.
    const size_t expected = sci.substr(0, sci.find('e')).find('.') == std::string::npos ? 1 : sci.find('e') - 1;
    ASSERT_LE(significant, expected) << text << " vs " << sci;
  }
}

TEST(XmlValues, IntsAndBools) {
  EXPECT_EQ(ParseXmlInt("42"), 42);
  EXPECT_EQ(ParseXmlInt(" -7 "), -7);
  EXPECT_EQ(ParseXmlInt("+9500"), 9500);
  EXPECT_EQ(ParseXmlInt("-2147483648"), std::numeric_limits<int>::min());
  // 2147483648 is one past the largest int and is refused, not wrapped or clamped.
  for (const char* bad : {"", "2147483648", "1.0", "1e3", "0x1", "+-1", "12a", "- 1"}) {
    EXPECT_FALSE(ParseXmlInt(bad)) << bad;
  }
  EXPECT_EQ(ParseXmlBool("true"), true);
  EXPECT_EQ(ParseXmlBool(" false\n"), false);
  EXPECT_EQ(ParseXmlBool("1"), true);
  EXPECT_EQ(ParseXmlBool("0"), false);
  for (const char* bad : {"True", "FALSE", "yes", "", "2"}) EXPECT_FALSE(ParseXmlBool(bad)) << bad;
}

}  // namespace
}  // namespace bb::platform
