// Documents a player can edit, each broken the ways a hand or a bad disk breaks
// them: every one is refused with the value's name and where it is, never
// read into a run that crashes, hangs or plays wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/arena_template.h"
#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "meta/builtin_levels.h"
#include "platform/animation_clip.h"
#include "platform/animation_graph.h"
#include "platform/figure_rig.h"
#include "platform/files.h"
#include "platform/xml_record.h"
#include "play/main_action_config.h"

namespace bb {
namespace {

// `name` must be a file that exists, because the result of ReadText is dereferenced at once.
std::string Fixture(const std::string& name) {
  return *platform::Files::ReadText(std::string(BB_SOURCE_DIR) + "/tests/fixtures/xml/" + name);
}

// `text` with its first `from` replaced by `to`; the line of the replacement in `line`.
std::string Replace(std::string text, const std::string& from, const std::string& to, int* line = nullptr) {
  // Only the first match is changed, so a case that means a later occurrence needs a longer
  // `from`. A `from` that is not in the text is recorded as a failure and the text comes back
  // unchanged, with `line` left as it was.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return text;
  if (line) *line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  return text.replace(at, from.size(), to);
}

// Both strings must stay within one line, since the error is expected on the line where `from` was
// found.
struct XmlCase {
  std::string from, to;  // the first `from` of the fixture becomes `to`
  std::string reason;    // part of the reason given
};

// `read` takes the text and a pointer for the error and returns whether the text was accepted. The
// pointer is null for the unchanged fixture, so `read` has to cope with that.
template <class Read>
void ExpectXmlRefused(const std::string& fixture, const std::vector<XmlCase>& cases, Read read) {
  // Without this check a fixture that is broken by itself would make each case below look like a
  // proper refusal.
  ASSERT_TRUE(read(Fixture(fixture), nullptr)) << fixture << " itself must read";
  for (const XmlCase& c : cases) {
    int line = 0;
    const std::string text = Replace(Fixture(fixture), c.from, c.to, &line);
    // A fresh error for each case, so that a message left by the case before cannot satisfy the
    // checks.
    platform::XmlError error;
    EXPECT_FALSE(read(text, &error)) << c.to;
    // The refusal has to point at the damaged value itself, not at the end of the document or at
    // the list that holds it.
    EXPECT_EQ(error.line, line) << c.to << ": " << error.Message();
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.to << ": " << error.Message();
  }
}

TEST(HostileDocuments, ChunkSetsRefuseDifficultiesNoLevelCanHave) {
  // The cases fail at different points: -1 and 2147483647 are readable 32-bit integers outside 0
  // to 99, 99999999999 does not fit a 32-bit integer, and NaN is no integer. For the last two the
  // reason need only quote the text that was found.
  ExpectXmlRefused("chunk_set.xml",
                   {{"<int>2</int>", "<int>-1</int>", "difficultySequence is -1; it must lie between 0 and 99"},
                    {"<int>2</int>", "<int>2147483647</int>", "difficultySequence is 2147483647"},
                    {"<int>2</int>", "<int>99999999999</int>", "99999999999"},
                    {"<int>2</int>", "<int>NaN</int>", "NaN"}},
                   [](const std::string& text, platform::XmlError* error) {
                     return LevelChunkSet::FromText(text, error).has_value();
                   });
}

TEST(HostileDocuments, EmptyListsAreRefusedWhereARunNeedsItems) {
  platform::XmlError error;
  // Writing a default-constructed set gives a well-formed document, so the item count is the one
  // thing left to refuse. The second refusal must overwrite the message of the first, as both use
  // the same `error`.
  EXPECT_FALSE(LevelChunkSet::FromText(platform::WriteXml(LevelChunkSet{}), &error));
  EXPECT_EQ(error.Message(), "line 3: difficultySequence holds 0 items; it may hold 1 to 100000");
  EXPECT_FALSE(LevelEnemySet::FromText(platform::WriteXml(LevelEnemySet{}), &error));
  EXPECT_EQ(error.Message(), "line 3: intesityLevelList holds 0 items; it may hold 1 to 100");
}

TEST(HostileDocuments, EnemySetsRefuseNumbersOutsideTheirRange) {
  // INF, -INF and NaN are the XML Schema spellings of non-finite floats. They need a check of
  // their own: NaN compares false with both ends of a range, so a test such as `v < min || v >
  // max` would let it through.
  ExpectXmlRefused("enemy_set.xml",
                   {{"<difficulty>0</difficulty>", "<difficulty>-1</difficulty>", "difficulty is -1"},
                    {"<frontBox>0</frontBox>", "<frontBox>INF</frontBox>", "'INF' is not a finite number"},
                    {"<frontBox>0</frontBox>", "<frontBox>NaN</frontBox>", "'NaN' is not a finite number"},
                    {"<backBox>2</backBox>", "<backBox>-5</backBox>", "backBox is -5"},
                    {"<bonusAmount>0</bonusAmount>", "<bonusAmount>2147483647</bonusAmount>", "bonusAmount is 2147483647"},
                    {"<minMag>0</minMag>", "<minMag>-INF</minMag>", "not a finite number"}},
                   [](const std::string& text, platform::XmlError* error) {
                     return LevelEnemySet::FromText(text, error).has_value();
                   });
}

// Holds a whole document rather than a replacement, since some cases are built from nothing. There
// is no line to compare here: the place is part of the message, as in `pools[0].count`.
struct JsonCase {
  std::string text;
  std::string reason;  // part of the reason given
};

// Unlike the XML helper this one reads no intact document first, so a caller that damages a good
// text should assert beforehand that the good text is accepted.
template <class Read>
void ExpectJsonRefused(const std::vector<JsonCase>& cases, Read read) {
  for (const JsonCase& c : cases) {
    std::string error;
    // The text is cut to 200 characters in the output because some cases are larger than 16 MiB.
    EXPECT_FALSE(read(c.text, &error)) << c.text.substr(0, 200);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text.substr(0, 200) << "\n  gave: " << error;
  }
}

// `depth` arrays inside one another.
std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// The cases look for pieces such as `"count": 8` letter for letter, with the single space.
// Changing a value or the spacing here means changing the matching `from` strings too.
const std::string kScene =
    R"({"pools": [{"key": "Kappa", "variant": "Enemy", "figure": "kappa", "count": 8, "startHealth": 1,
                   "speed": 160, "scoreValue": 10, "attackDistance": 25}],
        "maxEnemies": 12, "speedFactor": 1, "baseReachLeft": 150, "maxHealth": 5})";

TEST(HostileDocuments, ThePlaySceneRefusesCountsAndValuesItCannotUse) {
  ASSERT_TRUE(MainActionConfig::FromText(kScene));
  // 1e999 is too large even for a double, while 1e300 fits a double but not a float, whose largest
  // value is about 3.4e38; the two are refused with different reasons. The nested arrays stand
  // where a number belongs, and the reason must still be the depth and not the wrong type.
  ExpectJsonRefused({{Replace(kScene, "\"count\": 8", "\"count\": 1000000000"), "pools[0].count: count is 1000000000"},
                     {Replace(kScene, "\"count\": 8", "\"count\": 200000"), "pools[0].count: count is 200000"},
                     {Replace(kScene, "\"count\": 8", "\"count\": -1"), "pools[0].count"},
                     {Replace(kScene, "\"scoreValue\": 10", "\"scoreValue\": 2147483647"), "pools[0].scoreValue"},
                     {Replace(kScene, "\"startHealth\": 1", "\"startHealth\": 0"), "pools[0].startHealth"},
                     {Replace(kScene, "\"maxHealth\": 5", "\"maxHealth\": 2147483647"), "maxHealth is 2147483647"},
                     {Replace(kScene, "\"baseReachLeft\": 150", "\"baseReachLeft\": -1000"), "baseReachLeft is -1000"},
                     {Replace(kScene, "\"speedFactor\": 1", "\"speedFactor\": 1e999"), "1e999"},
                     {Replace(kScene, "\"speedFactor\": 1", "\"speedFactor\": 1e300"), "beyond the float range"},
                     {Replace(kScene, "\"maxEnemies\": 12", "\"maxEnemies\": " + Nested(300)), "nested deeper than 256"}},
                    [](const std::string& text, std::string* error) { return MainActionConfig::FromText(text, error).has_value(); });
}

const std::string kLevels =
    R"({"levels": [{"name": "One", "song": "one", "bpm": 92, "arenaName": "dojo", "enemySetFile": "a.xml",
                    "chunkSetFile": "b.xml", "expReward": 100, "requiredLevel": 1}],
        "customTrack": {"name": "Custom", "song": "c", "bpm": 130, "arenaName": "rooftop"}})";

TEST(HostileDocuments, TheLevelListRefusesTemposAndRewardsOutOfRange) {
  ASSERT_TRUE(BuiltinLevelList::FromText(kLevels));
  // -92 is a readable number that only a range check can stop. The last case is written out in
  // full because it needs an empty list, which a single replacement in kLevels does not give.
  ExpectJsonRefused({{Replace(kLevels, "\"bpm\": 92", "\"bpm\": -92"), "levels[0].bpm: bpm is -92"},
                     {Replace(kLevels, "\"bpm\": 92", "\"bpm\": 1e300"), "levels[0].bpm"},
                     {Replace(kLevels, "\"expReward\": 100", "\"expReward\": 2147483647"), "levels[0].expReward"},
                     {Replace(kLevels, "\"expReward\": 100", "\"expReward\": 99999999999"), "levels[0].expReward"},
                     {R"({"levels": [], "customTrack": {"bpm": 130}})", "levels holds 0 items"}},
                    [](const std::string& text, std::string* error) { return BuiltinLevelList::FromText(text, error).has_value(); });
}

// A figure of `parts` parts, each the child of the one before.
std::string ChainedFigure(int parts) {
  // The first part has no parent. ChainedFigure(3) gives p0, p1 under p0 and p2 under p1, so the
  // chain is as deep as the number of parts.
  std::string text = R"({"parts": [{"name": "p0"})";
  for (int i = 1; i < parts; ++i)
    text += R"(, {"name": "p)" + std::to_string(i) + R"(", "parent": "p)" + std::to_string(i - 1) + R"("})";
  return text + "]}";
}

TEST(HostileDocuments, DataFilesGoThroughTheSameLimitsAsRecords) {
  const std::string clip = R"({"length": 1, "tracks": [{"path": "a", "property": "x", "keys": [[0, 1]]}]})";
  // 17 MiB of spaces. Whitespace after a JSON document is legal, so a good document followed by
  // this can be refused for its size alone.
  const std::string padded = std::string(17u << 20, ' ');
  // 1e-12 and 1e30 both fit a float, so it is the range of the length that stops them. The 1e300
  // key time is beyond a float and is reported with its full path down to the inner array.
  ExpectJsonRefused({{R"({"length": 1e-12})", "length must lie between"},
                     {R"({"length": 1e30})", "length must lie between"},
                     {R"({"length": 1, "tracks": )" + Nested(5000) + "}", "nested deeper than 256"},
                     {R"({"length": 1, "tracks": [{"path": "a", "property": "x", "keys": [[1e300, 1]]}]})",
                      "tracks[0].keys[0][0]: a number beyond the float range"},
                     {clip + padded, "larger than 16 MiB"}},
                    [](const std::string& text, std::string* error) { return platform::AnimationClip::Parse(text, error).has_value(); });
  ExpectJsonRefused({{R"({"states": [{"name": "a", "clip": "c", "speed": 1e30}]})", "state 'a': speed must lie between 0 and 100"},
                     {R"({"states": [{"name": "a", "clip": "c", "speed": -1}]})", "speed must lie between"},
                     {R"({"states": )" + Nested(300) + "}", "nested deeper than 256"}},
                    [](const std::string& text, std::string* error) { return platform::AnimationGraph::Parse(text, error).has_value(); });
  // 200 chained parts are below the limit of 256 and must read, which shows that the 20000 below
  // are refused for their number and not for being chained.
  ASSERT_TRUE(platform::FigureRig::Parse(ChainedFigure(200), nullptr));
  ExpectJsonRefused({{ChainedFigure(20000), "at most 256 parts, not 20000"},
                     {ChainedFigure(3) + padded, "larger than 16 MiB"},
                     {R"({"parts": [{"name": "a", "size": [1e300, 1]}]})", "parts[0].size[0]"},
                     {R"({"anchors": )" + Nested(300) + "}", "nested deeper than 256"}},
                    [](const std::string& text, std::string* error) { return platform::FigureRig::Parse(text, error).has_value(); });
  ExpectJsonRefused({{R"({"name": "a", "layers": )" + Nested(300) + "}", "nested deeper than 256"},
                     {R"({"name": "a", "background": [1e300, 0, 0, 1], "layers": []})", "background[0]"}},
                    [](const std::string& text, std::string* error) { return ArenaArt::FromText(text, error).has_value(); });
}

}  // namespace
}  // namespace bb
