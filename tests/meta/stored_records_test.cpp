// The game's stored documents (replays, custom track descriptions, the
// ability list, the local scores) read into the game's own records: the
// stored forms written back byte for byte, older and foreign forms read, and
// faulty or hostile documents refused with the line and the reason.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "combat/ability_definition.h"
#include "meta/custom_track_info.h"
#include "meta/replay.h"
#include "platform/files.h"
#include "platform/xml_record.h"
#include "play/local_score_table.h"
#include "support/temp_folder.h"
#include "support/xml_fixtures.h"

namespace bb {
namespace {

using platform::Files;
using platform::kXmlMaxBytes;
using platform::ReadXml;
using platform::ReadXmlFile;
using platform::ReadXmlList;
using platform::WriteXml;
using platform::WriteXmlFile;
using platform::WriteXmlList;
using platform::XmlError;

// Sends whole XML documents through the reader and checks what comes out: a filled record, or an
// XmlError with a line and a reason. The round-trip tests take their text from fixtures and expect
// the writer to give the same text back, while the faulty documents are built in the tests
// themselves. A failed read yields no record, so the error is then the sole result to look at. The
// static_assert stops the build if ListsEveryMember is false for one of these record types.
static_assert(platform::ListsEveryMember<Replay>() && platform::ListsEveryMember<RecordedAction>() &&
              platform::ListsEveryMember<CustomTrackInfo>() && platform::ListsEveryMember<AbilityList>() &&
              platform::ListsEveryMember<LocalScoreEntry>());

TEST(StoredRecords, ReplaysReadAndWriteBack) {
  // The same id is used by the spawn and by the first action's snapshot, so replay.xml has to hold
  // it in both places.
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  Replay replay;
  replay.name = "03-07-2026_4-05";
  replay.levelName = "Level 1";
  replay.difficulty = Difficulty::Hard;
  // Floats such as 12.345678f here and -1.2345679f below need more than six significant digits; a
  // writer that rounds to six would change both the text and the value.
  replay.beatSpawns = {
      RecordedBeatSpawn{BeatSpawnInfo{{SpawnInfo{"Enemies/Kappa_fast", true, 0.5f, 0.5f, BonusType::Health, 1, id}}},
                        12.345678f}};
  // Saved before the judgement and the blows taken were kept.
  replay.actions = {
      RecordedAction{ActionDirection::Left, 12.5f, ActionSnapshot{-2.5f, {{id, -1.2345679f}}}, std::nullopt,
                     std::nullopt},
      RecordedAction{ActionDirection::Up, 13.0001f, ActionSnapshot{}, std::nullopt, std::nullopt}};
  // Null and None are separate steps, so each needs a stored name of its own to survive the round
  // trip.
  replay.minibossSteps = {
      MinibossSteps{{MinibossStep::Jump, MinibossStep::Armor, MinibossStep::Null, MinibossStep::None}}};
  test::ExpectReadsAndWritesBack("replay.xml", replay);

  // Fields not set here keep their defaults, so replay_custom.xml also fixes how an otherwise
  // untouched Replay is stored. Changing a default in Replay can therefore break this case.
  Replay custom;
  custom.name = "custom run";
  custom.isCustom = true;
  custom.difficulty = Difficulty::Terror;
  test::ExpectReadsAndWritesBack("replay_custom.xml", custom);
}

TEST(StoredRecords, TrackDescriptionAbilitiesAndScoresReadAndWriteBack) {
  // The empty string and the closing std::nullopt are different values: text that is present but
  // empty, and no value at all. The form must keep them apart. 1e-5f brings in a float small
  // enough to be commonly written with an exponent.
  test::ExpectReadsAndWritesBack(
      "custom_track.xml",
      CustomTrackInfo{0.0123f, 1e-5f, 2.483871f, 130, 215.4996f,
                      "/home/player/.local/share/beatbrawl/custom_tracks/My_Song.png", "", "My_Song", std::nullopt});

  const std::string abilityText = test::XmlFixture("ability_list.xml");
  XmlError error;
  const auto abilities = ReadXml<AbilityList>(abilityText, &error);
  ASSERT_TRUE(abilities) << error.Message();
  // The ampersand in "Hit & Run" has to be escaped in XML, so reading must turn it back into a
  // plain character here, and the WriteXml comparison below must escape it again.
  const std::vector<std::pair<std::string, AbilityState>> expected = {
      {"Tough Skin", AbilityState::Active},
      {"Hit & Run", AbilityState::Unlocked},
      {"Wide Reach", AbilityState::Locked}};
  // The sizes are asserted first because the loop indexes both lists by the same i.
  ASSERT_EQ(abilities->abilities.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(abilities->abilities[i].name, expected[i].first);
    EXPECT_EQ(abilities->abilities[i].state, expected[i].second);
  }
  EXPECT_EQ(abilities->currentExp, 8300);
  EXPECT_EQ(WriteXml(*abilities), abilityText);

  const std::string text = test::XmlFixture("local_scores.xml");
  const auto scores = ReadXmlList<LocalScoreEntry>(text, "items", &error);
  ASSERT_TRUE(scores) << error.Message();
  // XML turns a literal CR LF into a single LF on reading, so a name that keeps its \r has to be
  // stored with a character reference. The angle brackets and the ampersand test the escaping of
  // markup in the same way.
  const std::vector<std::pair<int, std::string>> table = {{10, "<Kid>"}, {20, "Ann & Bo"}, {30, "two\r\nlines"}};
  ASSERT_EQ(scores->size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ((*scores)[i].score, table[i].first);
    EXPECT_EQ((*scores)[i].name, table[i].second);
  }
  // The list's root name is not part of the entries, so the same "items" has to be given to the
  // reader and to the writer.
  EXPECT_EQ(WriteXmlList("items", *scores), text);
}

TEST(StoredRecords, OlderAndForeignFormsRead) {
  // Byte-order mark, CR LF line ends, a comment, another declared encoding,
  // children out of order, an unknown element, nine-digit and exponent forms,
  // padded numbers, missing fields.
  XmlError error;
  const auto track = ReadXml<CustomTrackInfo>(test::XmlFixture("custom_track_older.xml"), &error);
  ASSERT_TRUE(track) << error.Message();
  // Neighbouring floats near 120 lie about 0.0000076 apart, so 120.000008f is the next float above
  // 120, and a reader that drops the last digits would return 120 and fail. The line breaks inside
  // the name arrive as plain \n although the file has CR LF.
  EXPECT_EQ(*track, (CustomTrackInfo{0.1f, 0, 0, 120.000008f, 150, std::nullopt, "", "Old\nSong\nRemix", std::nullopt}));
}

// ---- faults -------------------------------------------------------------------------

TEST(StoredRecords, FaultsNameTheLineAndTheReason) {
  // A line of 0 leaves the line number unchecked, and an empty reason leaves the wording open; the
  // loop still demands that some reason is given.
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
    // The record type follows from the text, except for "wrong root": that one holds a track
    // description but is read as a Replay, which is what makes its root element wrong.
    const bool isTrack = c.text.find("<CustomTrackInfo>") != std::string::npos && std::string(c.name) != "wrong root";
    const bool read = isTrack ? ReadXml<CustomTrackInfo>(c.text, &error).has_value()
                              : ReadXml<Replay>(c.text, &error).has_value();
    EXPECT_FALSE(read);
    EXPECT_FALSE(error.reason.empty());
    if (c.line > 0) {
      EXPECT_EQ(error.line, c.line) << error.Message();
    }
    // Searching for an empty string succeeds at position 0, so cases without a fixed wording pass
    // here.
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Message();
    // rfind with position 0 can match only at the start, so this demands that the message begins
    // with "line ", even where the number itself is not compared.
    EXPECT_EQ(error.Message().rfind("line ", 0), 0u) << error.Message();
  }
}

TEST(StoredRecords, HostileDocumentsAreRefusedWithoutARecord) {
  // The documents are made by functions, so each is built when its turn comes and released after
  // its read, rather than all being held together with the 50 MiB one.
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
         // The root uses neither entity, and b would expand to just 32 characters. The refusal has
         // to come from the declaration itself, not from the size of an expansion.
         return std::string("<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><Replay/>");
       },
       "DTD"},
      {"100,000 nested elements",
       [] {
         // This comes to about 700 KB, far below the size limit, so the depth has to be what stops
         // it.
         std::string s = "<Replay>";
         for (int i = 0; i < 100000; ++i) s += "<x>";
         for (int i = 0; i < 100000; ++i) s += "</x>";
         return s + "</Replay>";
       },
       "nested deeper than 256"},
      {"nested elements never closed",
       [] {
         std::string s = "<Replay>";
         // A '>' is allowed inside a quoted attribute value, so a depth count that ends a tag at
         // the first '>' would go wrong here. As nothing is closed, the limit must be noticed
         // while going down, before the missing end tags are.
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
  // With the root this makes 201 levels, below the limit of 256, and the unknown elements must not
  // disturb the name read before them.
  for (int i = 0; i < 200; ++i) deep += "<x>";
  for (int i = 0; i < 200; ++i) deep += "</x>";
  EXPECT_EQ(ReadXml<Replay>(deep + "</Replay>")->name, "ok");
}

TEST(StoredRecords, FilesAreWrittenWholeAndOversizedOnesAreNotRead) {
  test::TempFolder dir;
  CustomTrackInfo track;
  track.trackName = "My_Song";
  std::string writeError;
  ASSERT_TRUE(WriteXmlFile(dir / "My_Song.xml", track, &writeError)) << writeError;
  EXPECT_EQ(ReadXmlFile<CustomTrackInfo>(dir / "My_Song.xml"), track);

  XmlError error;
  EXPECT_FALSE(ReadXmlFile<CustomTrackInfo>(dir / "missing.xml", &error));
  EXPECT_NE(error.Message().find("cannot read"), std::string::npos);
  // One byte over the limit is enough. The content is blanks, so a reader that parsed it would
  // complain of a missing root element instead of the size.
  ASSERT_TRUE(Files::WriteAtomic(dir / "huge.xml", std::string(kXmlMaxBytes + 1, ' ')));
  EXPECT_FALSE(ReadXmlFile<CustomTrackInfo>(dir / "huge.xml", &error));
  // The whole message is compared: a size refusal carries no "line " prefix, unlike the parse
  // faults above.
  EXPECT_EQ(error.Message(), "the document is larger than 16 MiB");
}

}  // namespace
}  // namespace bb
