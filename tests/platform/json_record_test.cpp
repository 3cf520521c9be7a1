/*
 * Checks how ReadJson turns JSON text into records declared with BB_RECORD and BB_ENUM. One test
 * compares a whole record with an expected one, and the others feed in wrong types or broken text
 * and check the message left in the error string. The records' defaulted equality lets a single
 * comparison cover every field, including those that should keep their defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_record.h"

namespace bb::platform {
namespace {

enum class Weather { Sun, Rain };
// The enumerator names double as the accepted JSON strings: "Rain" reads as Weather::Rain, while
// "Snow" is an error.
BB_ENUM(Weather, Sun, Rain)

struct Place {
  std::string city;
  float x = 0;
  BB_RECORD(Place, city, x)
  bool operator==(const Place&) const = default;
};

// The answer of a region lookup, with a few more kinds than the services use.
struct Answer {
  std::string status;
  // A default other than the empty string, so a key that was left alone can be told from one that
  // was read as empty.
  std::string country = "xxx";
  std::optional<std::string> zip;
  float lat = 0;
  float lon = 0;
  int code = 0;
  bool mobile = false;
  Weather weather = Weather::Sun;
  Place place;
  std::vector<Place> nearby;
  std::vector<int> ids;
  // The names listed here are the JSON keys, matched in full: "countryCode" in the test below does
  // not fill country.
  BB_RECORD(Answer, status, country, zip, lat, lon, code, mobile, weather, place, nearby, ids)
  bool operator==(const Answer&) const = default;
};

TEST(JsonRecord, ReadsKnownKeysAndSkipsTheRest) {
  const std::string body = R"({
    "status": "success", "countryCode": "DE", "zip": null, "lat": 52.52, "lon": 13.4,
    "code": 7, "mobile": true, "weather": "Rain", "as": "AS3320 Telekom",
    "place": {"city": "\u5317\u4eac", "x": 1, "extra": [1, {"deep": null}]},
    "nearby": [{"city": "Potsdam"}, {}], "ids": [1, -2, 3.0]
  })";
  std::string error;
  const auto answer = ReadJson<Answer>(body, &error);
  ASSERT_TRUE(answer) << error;
  Answer expected;
  expected.status = "success";
  // The equality is exact, so the expected value must be the float nearest to 52.52; the double
  // 52.52 compared directly would differ.
  expected.lat = 52.52f;
  expected.lon = 13.4f;
  expected.code = 7;
  expected.mobile = true;
  expected.weather = Weather::Rain;
  // The six bytes are the UTF-8 form of the two escaped characters in the body.
  expected.place = {"\xE5\x8C\x97\xE4\xBA\xAC", 1};
  expected.nearby = {{"Potsdam", 0}, {"", 0}};
  expected.ids = {1, -2, 3};
  EXPECT_EQ(*answer, expected);  // "country" missing and "zip" null keep their defaults
}

TEST(JsonRecord, WrongTypesNameTheKeyAndWhatWasExpected) {
  struct Case {
    const char* body;
    const char* message;
  };
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits. In "nearby[1].x" the index counts
  // from zero, so it names the second element.
  for (const Case& c : {
           Case{R"({"lat": "52.5"})", "lat: expected a number, found a string"},
           Case{R"({"status": 5})", "status: expected a string, found a number"},
           Case{R"({"mobile": 1})", "mobile: expected true or false, found a number"},
           Case{R"({"code": 1.5})", "code: expected a whole number in the int range"},
           Case{R"({"code": 4294967296})", "code: expected a whole number in the int range"},
           Case{R"({"weather": "Snow"})", "weather: 'Snow' is not a Weather"},
           Case{R"({"place": []})", "place: expected an object, found an array"},
           Case{R"({"nearby": [{"city": "a"}, {"x": true}]})", "nearby[1].x: expected a number, found a boolean"},
           Case{R"({"ids": {"0": 1}})", "ids: expected an array, found an object"},
           Case{R"(["status"])", "the document: expected an object, found an array"},
       }) {
    std::string error;
    EXPECT_FALSE(ReadJson<Answer>(c.body, &error)) << c.body;
    EXPECT_EQ(error, c.message) << c.body;
  }
}

TEST(JsonRecord, MalformedAndHostileTextGivesNoRecord) {
  struct Case {
    std::string body;
    const char* fragment;
  };
  // The byte C3 opens a two-byte UTF-8 sequence that 28 cannot complete. The nested arrays go
  // 100000 deep against a limit of 256, and 17 << 20 is 17825792 bytes against 16777216.
  const std::vector<Case> cases = {
      {R"({"status": "succ)", "parse error"},
      {"", "parse error"},
      {"{\"status\": \"\xC3\x28\"}", "parse error"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 256"},
      {"{\"status\": \"" + std::string(17u << 20, 'a') + "\"}", "larger than 16 MiB"},
      {R"({"status": "ok"} trailing)", "parse error"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Only the first 40 characters are printed, since some bodies run to megabytes.
    EXPECT_FALSE(ReadJson<Answer>(c.body, &error)) << c.body.substr(0, 40);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
  // Brackets inside strings are text, not nesting.
  EXPECT_EQ(ReadJson<Answer>("{\"status\": \"" + std::string(1000, '[') + "\"}")->status, std::string(1000, '['));
}

}  // namespace
}  // namespace bb::platform
