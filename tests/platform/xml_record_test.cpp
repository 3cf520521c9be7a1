/*
 * Writes records to XML text, compares that text byte for byte, and reads it back into an equal
 * record. BB_RECORD lists the members and BB_ENUM the enum values that WriteXml and ReadXml work
 * from, so element names and their order follow those lists. One large record covers the field
 * kinds, and smaller ones cover a nearly empty root, an empty list as root, and text that XML
 * cannot hold directly. The last checks are made by the compiler and have no test body.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/xml_record.h"

namespace bb::platform {
namespace {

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
  // Left unset by the test, so no element is written for it, and reading must give an unset
  // optional again. An empty plain string is different: it is written as an empty element.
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
  // Set but empty, it is written as <presentEmptyList />, while absentList leaves no trace.
  // Reading has to keep the two states apart.
  std::optional<std::vector<int>> presentEmptyList;
  BB_RECORD(EveryKind, absentText, emptyText, text, flag, count, ratio, mood, inner, absentInner, inners, numbers,
            names, moods, floats, flags, emptyList, absentList, presentEmptyList)
  bool operator==(const EveryKind&) const = default;
};

// Ends just after the opened root tag and its line break, so the expected fields can be appended
// directly. The utf-16 label is part of the compared text, although the string itself holds single
// bytes.
const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<EveryKind xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

TEST(XmlRecord, EveryFieldKindIsWrittenInTheGameFormAndReadsBack) {
  EveryKind record;
  // Mixes what needs escaping with what does not: &, < and > become entities, quotes and tabs stay
  // as they are, and a carriage return becomes &#xD; because an XML parser turns a raw one into a
  // line feed.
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
  // The sign of -0.0f is proved by the text "-0" below. The record comparison cannot show it,
  // since -0.0f == 0.0f.
  record.floats = {1.5e20f, -0.0f};
  record.flags = {false, true};
  record.presentEmptyList.emplace();

  const std::string text = WriteXml(record);
  // Items of a list are named after their type (Inner, int, string, boolean), not after the field.
  // The three absent optionals have no line here.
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

// A record whose list may be absent, as older stored progress is.
struct Tally {
  std::optional<std::vector<Inner>> entries;
  int currentExp = 0;
  BB_RECORD(Tally, entries, currentExp)
};

TEST(XmlRecord, AnEmptyRootIsOneElement) {
  // entries is unset in a default Tally and leaves no element, so currentExp is the only child.
  EXPECT_EQ(WriteXml(Tally{}),
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<Tally xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "  <currentExp>0</currentExp>\n"
            "</Tally>");
  // The root name comes from the argument, here "items". With no items the root closes itself
  // instead of having an end tag.
  EXPECT_EQ(WriteXmlList<Inner>("items", {}),
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<items xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" />");
}

TEST(XmlRecord, TextThatIsNotPlainXmlStillReadsBack) {
  EveryKind record;
  // XML 1.0 does not allow the characters 0x07 and 0x1F, even as character references, yet both
  // must come back unchanged.
  record.text = std::string("bell\a nul-free \x1F end");
  // 0xC3 opens a two-byte sequence, but 0x28 is "(" and cannot continue it. Only the first byte is
  // replaced, so the bracket survives in the expected text.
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
  // The second member is left out on purpose. Listing it would make the first static_assert below
  // fail to compile.
  BB_RECORD(Forgotten, kept)
};
static_assert(!ListsEveryMember<Forgotten>());
static_assert(ListsEveryMember<EveryKind>());

}  // namespace
}  // namespace bb::platform
