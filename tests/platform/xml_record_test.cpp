#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/xml_record.h"
#include "platform/record_layouts.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

using namespace bb::test;

enum class Mood { Calm, Angry };
BB_ENUM(Mood, Calm, Angry)

struct Inner {
  std::string id;
  float x = 0;
  BB_RECORD(Inner, id, x)
  bool operator==(const Inner&) const = default;
};

// One field of every kind the game's records use.
struct EveryKind {
  std::optional<std::string> absentText;
  std::string emptyText;
  std::string text;
  bool flag = false;
  int count = 0;
  float ratio = 0;
  Mood mood = Mood::Calm;
  Inner inner;
  std::optional<Inner> absentInner;
  std::vector<Inner> inners;
  std::vector<int> numbers;
  std::vector<std::string> names;
  std::vector<Mood> moods;
  std::vector<float> floats;
  std::vector<bool> flags;
  std::vector<Inner> emptyList;
  std::optional<std::vector<int>> absentList;
  std::optional<std::vector<int>> presentEmptyList;
  BB_RECORD(EveryKind, absentText, emptyText, text, flag, count, ratio, mood, inner, absentInner, inners, numbers,
            names, moods, floats, flags, emptyList, absentList, presentEmptyList)
  bool operator==(const EveryKind&) const = default;
};

const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<EveryKind xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

TEST(XmlRecord, EveryFieldKindIsWrittenInTheGameFormAndReadsBack) {
  EveryKind record;
  record.text = "Tom & \"Jerry\" <'s>\r\nsecond line\rthird\ttab";
  record.flag = true;
  record.count = -42;
  record.ratio = 0.0123f;
  record.mood = Mood::Angry;
  record.inner = {"a&b", 1e-5f};
  record.inners = {{"one", 1.5f}, {"", 0}};
  record.numbers = {0, 2, -1};
  record.names = {"x", "", "  "};  // blank text is text, not layout
  record.moods = {Mood::Calm, Mood::Angry};
  record.floats = {1.5e20f, -0.0f};
  record.flags = {false, true};
  record.presentEmptyList.emplace();

  const std::string text = WriteXml(record);
  EXPECT_EQ(text, std::string(kHeader) +
                      "  <emptyText />\n"
                      "  <text>Tom &amp; \"Jerry\" &lt;'s&gt;&#xD;\nsecond line&#xD;third\ttab</text>\n"
                      "  <flag>true</flag>\n"
                      "  <count>-42</count>\n"
                      "  <ratio>0.0123</ratio>\n"
                      "  <mood>Angry</mood>\n"
                      "  <inner>\n"
                      "    <id>a&amp;b</id>\n"
                      "    <x>1E-05</x>\n"
                      "  </inner>\n"
                      "  <inners>\n"
                      "    <Inner>\n"
                      "      <id>one</id>\n"
                      "      <x>1.5</x>\n"
                      "    </Inner>\n"
                      "    <Inner>\n"
                      "      <id />\n"
                      "      <x>0</x>\n"
                      "    </Inner>\n"
                      "  </inners>\n"
                      "  <numbers>\n"
                      "    <int>0</int>\n"
                      "    <int>2</int>\n"
                      "    <int>-1</int>\n"
                      "  </numbers>\n"
                      "  <names>\n"
                      "    <string>x</string>\n"
                      "    <string />\n"
                      "    <string>  </string>\n"
                      "  </names>\n"
                      "  <moods>\n"
                      "    <Mood>Calm</Mood>\n"
                      "    <Mood>Angry</Mood>\n"
                      "  </moods>\n"
                      "  <floats>\n"
                      "    <float>1.5E+20</float>\n"
                      "    <float>-0</float>\n"
                      "  </floats>\n"
                      "  <flags>\n"
                      "    <boolean>false</boolean>\n"
                      "    <boolean>true</boolean>\n"
                      "  </flags>\n"
                      "  <emptyList />\n"
                      "  <presentEmptyList />\n"
                      "</EveryKind>");

  XmlError error;
  const auto back = ReadXml<EveryKind>(text, &error);
  ASSERT_TRUE(back) << error.Message();
  // The raw CR LF and lone CR of the text come back as written, not as line ends.
  EXPECT_EQ(*back, record);
  EXPECT_FALSE(back->absentText);
  EXPECT_FALSE(back->absentList);
  EXPECT_TRUE(back->presentEmptyList);
}

TEST(XmlRecord, AnEmptyRootIsOneElement) {
  EXPECT_EQ(WriteXml(AbilityList{}),
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<AbilityList xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "  <currentExp>0</currentExp>\n"
            "</AbilityList>");
  EXPECT_EQ(WriteXmlList<LocalScoreEntry>("items", {}),
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<items xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" />");
}

TEST(XmlRecord, TextThatIsNotPlainXmlStillReadsBack) {
  EveryKind record;
  record.text = std::string("bell\a nul-free \x1F end");
  record.emptyText = "bad \xC3\x28 byte";  // not UTF-8: stored as U+FFFD so the file stays readable
  const auto back = ReadXml<EveryKind>(WriteXml(record));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, record.text);
  EXPECT_EQ(back->emptyText, "bad \xEF\xBF\xBD( byte");
}

// A member left out of the list is caught when the record is compiled.
struct Forgotten {
  int kept = 0;
  int forgotten = 0;
  BB_RECORD(Forgotten, kept)
};
static_assert(!ListsEveryMember<Forgotten>());
static_assert(ListsEveryMember<EveryKind>() && ListsEveryMember<Replay>() && ListsEveryMember<LevelEnemySet>());

// ---- the game's own documents -------------------------------------------------------

std::string Fixture(const std::string& name) {
  const auto text = Files::ReadText(fs::path(BB_SOURCE_DIR) / "tests/fixtures/xml" / name);
  EXPECT_TRUE(text) << name;
  return text.value_or("");
}

template <class T>
void ExpectReadsAndWritesBack(const std::string& file, const T& expected) {
  SCOPED_TRACE(file);
  const std::string text = Fixture(file);
  XmlError error;
  const auto record = ReadXml<T>(text, &error);
  ASSERT_TRUE(record) << error.Message();
  EXPECT_EQ(*record, expected);
  EXPECT_EQ(WriteXml(*record), text);
}

SpawnInfo Spawn(std::string path, bool left, float front, float back, BonusType bonus, int amount,
                std::string id = "") {
  return {std::move(path), left, front, back, bonus, amount, std::move(id)};
}

TEST(XmlFixtures, LevelDocuments) {
  LevelEnemySet enemies;
  IntensityLevel calm{false, 0, 0.1f, 0, {}};
  calm.enemyChunkList.push_back(EnemyChunk{{
      BeatSpawnInfo{{Spawn("Enemies/Kappa", true, 0.5f, 1.25f, BonusType::None, 0),
                     Spawn("Enemies/Heavy/Grolm_strong", false, 0, 2, BonusType::WeaponScythe, 3)}},
      BeatSpawnInfo{},
  }});
  enemies.intesityLevelList = {calm, IntensityLevel{true, 0.1f, 0.35f, 2, {}}};
  ExpectReadsAndWritesBack("enemy_set.xml", enemies);
  ExpectReadsAndWritesBack("chunk_set.xml", LevelChunkSet{{0, 0, 0, 0, 2, 1, 2, 0, 0}});
}

TEST(XmlFixtures, Replays) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  Replay replay;
  replay.name = "03-07-2026_4-05";
  replay.levelName = "Level 1";
  replay.difficulty = Difficulty::Hard;
  replay.beatSpawns = {
      RecordedBeatSpawn{BeatSpawnInfo{{Spawn("Enemies/Kappa_fast", true, 0.5f, 0.5f, BonusType::Health, 1, id)}},
                        12.345678f}};
  replay.actions = {RecordedAction{ActionDirection::Left, 12.5f, ActionSnapshot{-2.5f, {{id, -1.2345679f}}}},
                    RecordedAction{ActionDirection::Up, 13.0001f, ActionSnapshot{}}};
  replay.minibossSteps = {
      MinibossSteps{{MinibossStep::Jump, MinibossStep::Armor, MinibossStep::Null, MinibossStep::None}}};
  ExpectReadsAndWritesBack("replay.xml", replay);

  Replay custom;
  custom.name = "custom run";
  custom.isCustom = true;
  custom.difficulty = Difficulty::Terror;
  ExpectReadsAndWritesBack("replay_custom.xml", custom);
}

TEST(XmlFixtures, TrackDescriptionAbilitiesAndScores) {
  ExpectReadsAndWritesBack(
      "custom_track.xml",
      CustomTrackInfo{0.0123f, 1e-5f, 2.483871f, 130, 215.4996f,
                      "/home/player/.local/share/beatbrawl/custom_tracks/My_Song.png", "", "My_Song"});
  ExpectReadsAndWritesBack("ability_list.xml",
                           AbilityList{std::vector<AbilityEntry>{{"Tough Skin", AbilityState::Active},
                                                                 {"Hit & Run", AbilityState::Unlocked},
                                                                 {"Wide Reach", AbilityState::Locked}},
                                       8300});

  const std::string text = Fixture("local_scores.xml");
  XmlError error;
  const auto scores = ReadXmlList<LocalScoreEntry>(text, "items", &error);
  ASSERT_TRUE(scores) << error.Message();
  EXPECT_EQ(*scores, (std::vector<LocalScoreEntry>{{10, "<Kid>"}, {20, "Ann & Bo"}, {30, "two\r\nlines"}}));
  EXPECT_EQ(WriteXmlList("items", *scores), text);
}

TEST(XmlFixtures, OlderAndForeignFormsRead) {
  // Byte-order mark, CR LF line ends, a comment, another declared encoding,
  // children out of order, an unknown element, nine-digit and exponent forms,
  // padded numbers, missing fields.
  XmlError error;
  const auto track = ReadXml<CustomTrackInfo>(Fixture("custom_track_older.xml"), &error);
  ASSERT_TRUE(track) << error.Message();
  EXPECT_EQ(*track, (CustomTrackInfo{0.1f, 0, 0, 120.000008f, 150, std::nullopt, "", "Old\nSong\nRemix"}));
}

// ---- faults -------------------------------------------------------------------------

TEST(XmlRecord, FaultsNameTheLineAndTheReason) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* reason;
  };
  const std::string open =
      "<?xml version=\"1.0\"?>\n<CustomTrackInfo>\n";  // the root is on line 2
  const std::vector<Case> cases = {
      {"not a float", open + "  <bpm>fast</bpm>\n</CustomTrackInfo>", 3, "'fast' is not a valid float for 'bpm'"},
      {"comma decimal", open + "\n  <length>1,5</length>\n</CustomTrackInfo>", 4, "'1,5' is not a valid float"},
      {"unknown enum name", "<Replay>\n<difficulty>Easy</difficulty></Replay>", 2,
       "'Easy' is not a valid Difficulty for 'difficulty'"},
      {"enum by number", "<Replay><difficulty>2</difficulty></Replay>", 1, "is not a valid Difficulty"},
      {"bool spelled otherwise", "<Replay><isCustom>yes</isCustom></Replay>", 1, "is not a valid boolean"},
      {"int too large", "<Replay>\n\n<extraNumber>99999999999</extraNumber></Replay>", 3, "is not a valid int"},
      {"bad list item", "<Replay><minibossSteps><MinibossSteps><steps>\n<MinibossStep>Fly</MinibossStep>"
                        "</steps></MinibossSteps></minibossSteps></Replay>", 2, "is not a valid MinibossStep"},
      {"elements inside a value", "<Replay>\n<name><b>x</b></name></Replay>", 2, "holds elements"},
      {"wrong root", open + "</CustomTrackInfo>", 2, "the root element is 'CustomTrackInfo', expected 'Replay'"},
      {"truncated", open + "  <bpm>130</bpm>\n  <len", 4, ""},
      {"unclosed root", open + "  <bpm>130</bpm>\n", 0, ""},
      {"mismatched tags", "<Replay>\n<name>x</nome>\n</Replay>", 2, ""},
      {"empty document", "", 1, "No document element"},
      {"two roots", "<Replay/>\n<Replay/>", 2, "more than one root element"},
      {"text outside the root", "<Replay/>\ntrailing", 2, "text outside the root element"},
      {"text before the root", "x<Replay/>", 1, "text outside the root element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlError error;
    const bool isTrack = c.text.find("<CustomTrackInfo>") != std::string::npos && std::string(c.name) != "wrong root";
    const bool read = isTrack ? ReadXml<CustomTrackInfo>(c.text, &error).has_value()
                              : ReadXml<Replay>(c.text, &error).has_value();
    EXPECT_FALSE(read);
    EXPECT_FALSE(error.reason.empty());
    if (c.line > 0) {
      EXPECT_EQ(error.line, c.line) << error.Message();
    }
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Message();
    EXPECT_EQ(error.Message().rfind("line ", 0), 0u) << error.Message();
  }
}

TEST(XmlRecord, HostileDocumentsAreRefusedWithoutARecord) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"external entity",
       [] {
         return std::string(
             "<?xml version=\"1.0\"?>\n<!DOCTYPE Replay [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
             "<Replay><name>&secret;</name></Replay>");
       },
       "DTD"},
      {"entity expansion",
       [] {
         return std::string("<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><Replay/>");
       },
       "DTD"},
      {"100,000 nested elements",
       [] {
         std::string s = "<Replay>";
         for (int i = 0; i < 100000; ++i) s += "<x>";
         for (int i = 0; i < 100000; ++i) s += "</x>";
         return s + "</Replay>";
       },
       "nested deeper than 256"},
      {"nested elements never closed",
       [] {
         std::string s = "<Replay>";
         for (int i = 0; i < 100000; ++i) s += "<x a='>'>";
         return s;
       },
       "nested deeper"},
      {"50 MiB of text",
       [] { return "<Replay><name>" + std::string(50u << 20, 'a') + "</name></Replay>"; },
       "larger than 16 MiB"},
      {"overlong UTF-8", [] { return std::string("<Replay><name>\xC0\xAF</name></Replay>"); }, "not valid UTF-8"},
      {"stray continuation byte", [] { return std::string("<Replay>\x80</Replay>"); }, "not valid UTF-8"},
      {"UTF-16 surrogate in UTF-8", [] { return std::string("<Replay><name>\xED\xA0\x80</name></Replay>"); },
       "not valid UTF-8"},
      {"cut multi-byte sequence", [] { return std::string("<Replay><name>\xE2\x82"); }, "not valid UTF-8"},
      {"Latin-1 file", [] { return std::string("<Replay><name>Caf\xE9</name></Replay>"); }, "not valid UTF-8"},
      {"NUL byte", [] { return std::string("<Replay>\0</Replay>", 19); }, "NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlError error;
    EXPECT_FALSE(ReadXml<Replay>(c.make(), &error));
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Message();
  }
  // The nesting limit still leaves room for unknown elements of some depth.
  std::string deep = "<Replay><name>ok</name>";
  for (int i = 0; i < 200; ++i) deep += "<x>";
  for (int i = 0; i < 200; ++i) deep += "</x>";
  EXPECT_EQ(ReadXml<Replay>(deep + "</Replay>")->name, "ok");
}

TEST(XmlRecord, FilesAreWrittenWholeAndOversizedOnesAreNotRead) {
  test::TempFolder dir;
  CustomTrackInfo track;
  track.trackName = "My_Song";
  std::string writeError;
  ASSERT_TRUE(WriteXmlFile(dir / "My_Song.xml", track, &writeError)) << writeError;
  EXPECT_EQ(ReadXmlFile<CustomTrackInfo>(dir / "My_Song.xml"), track);

  XmlError error;
  EXPECT_FALSE(ReadXmlFile<CustomTrackInfo>(dir / "missing.xml", &error));
  EXPECT_NE(error.Message().find("cannot read"), std::string::npos);
  ASSERT_TRUE(Files::WriteAtomic(dir / "huge.xml", std::string(kXmlMaxBytes + 1, ' ')));
  EXPECT_FALSE(ReadXmlFile<CustomTrackInfo>(dir / "huge.xml", &error));
  EXPECT_EQ(error.Message(), "the document is larger than 16 MiB");
}

}  // namespace
}  // namespace bb::platform
