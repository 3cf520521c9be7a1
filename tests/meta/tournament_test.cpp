// Tournament rules: who may enter, the time left, whether a song file is the
// event's song, which badge a rank earns, and which addresses an event list
// may send the game to.

#include <gtest/gtest.h>

#include "meta/tournament.h"
#include "platform/xml_record.h"

namespace bb {
namespace {

using tournament::RankCheck;

// Checks the tournament rules as plain functions, given fixed inputs and without an engine, a
// scene or a server. Most rules are probed at both sides of each boundary, often from a table
// whose failing row is named in the message. Window describes an event by its rank limits alone,
// leaving the other fields at their defaults. The last two tests turn to the description as a
// record: which fields are emptied after a download, and how the XML is read.
TournamentInfo Window(int minRank, int maxRank) {
  TournamentInfo info;
  info.minRank = minRank;
  info.maxRank = maxRank;
  return info;
}

TEST(TournamentRules, RankWindowAndItsText) {
  // Both limits are inclusive: with 1 to 10, level 10 enters and 11 does not. A maximum of zero or
  // less means no upper limit, which is why level 99 passes with -3.
  struct Case {
    int minRank, maxRank, level;
    RankCheck expected;
  } cases[] = {
      {5, 0, 4, RankCheck::TooLow},  {5, 0, 5, RankCheck::Admitted},  {5, 0, 80, RankCheck::Admitted},
      {5, -3, 99, RankCheck::Admitted}, {1, 10, 10, RankCheck::Admitted}, {1, 10, 11, RankCheck::TooHigh},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tournament::CheckRank(Window(c.minRank, c.maxRank), c.level), c.expected)
        << c.minRank << ".." << c.maxRank << " at level " << c.level;
  }
  EXPECT_EQ(tournament::RankText(Window(3, 7)), "rank 3-7");
  EXPECT_EQ(tournament::RankText(Window(3, 0)), "rank 3+");
}

TEST(TournamentRules, EndTimesReadDayFirstOnA24HourClock) {
  // The result is optional, so the epoch's 0 is a valid time and differs from a failed read.
  EXPECT_EQ(tournament::ParseEndTime("01/01/1970 0:00"), 0);
  // 2 January, one day and 65 minutes after the epoch: 86400 + 3900. Read month first it would be
  // 1 February.
  EXPECT_EQ(tournament::ParseEndTime("2/1/1970 1:05"), 86400 + 3900);
  EXPECT_EQ(tournament::ParseEndTime(" 31/12/2026 23:59 "), 1798761540);
  EXPECT_EQ(tournament::ParseEndTime("29/02/2028 12:00"), 1835438400);
  // Day, month and hour may have one digit, but minutes need two and the year four. The date must
  // exist as well: February has no 31st, and 12/31 would ask for month 31.
  for (const char* bad : {"", "WRONG", "31/02/2027 10:00", "12/31/2026 10:00", "01/01/2027 24:00",
                          "01/01/2027 10:7", "01/01/27 10:00", "01/01/2027", "01/01/2027 10:00 PM",
                          "01-01-2027 10:00"}) {
    EXPECT_FALSE(tournament::ParseEndTime(bad)) << bad;
  }
}

TEST(TournamentRules, CountdownText) {
  EXPECT_EQ(tournament::CountdownText(90060), "1d 1h 1m 0s");  // the tick after 90061
  // 86703 seconds are one day and 303 seconds, that is 5m 3s. The zero hours are kept because a
  // larger unit stands before them; without days, zero hours are dropped, as in the 3599 case.
  // Minutes and seconds are shown even at zero.
  EXPECT_EQ(tournament::CountdownText(86403 + 300), "1d 0h 5m 3s");
  EXPECT_EQ(tournament::CountdownText(86400), "1d 0h 0m 0s");
  EXPECT_EQ(tournament::CountdownText(86399), "23h 59m 59s");
  EXPECT_EQ(tournament::CountdownText(7209), "2h 0m 9s");
  EXPECT_EQ(tournament::CountdownText(3599), "59m 59s");
  EXPECT_EQ(tournament::CountdownText(59), "0m 59s");
}

TEST(TournamentRules, UnixTimeAsUtc) {
  EXPECT_EQ(tournament::UnixTimeToUtc(0), "1970-01-01 00:00:00");
  EXPECT_EQ(tournament::UnixTimeToUtc(1798761540), "2026-12-31 23:59:00");
  // 951782400 is midnight on 29 February 2000, a leap day because 2000 divides by 400; 3661 adds
  // one hour, one minute and one second.
  EXPECT_EQ(tournament::UnixTimeToUtc(951782400 + 3661), "2000-02-29 01:01:01");
}

TEST(TournamentRules, SongLengthMatchesAtThreeDecimals) {
  // 215.4996 rounds to 215.500 and matches, while 215.4994 rounds to 215.499 and does not.
  EXPECT_TRUE(tournament::SameLength(215.4996, 215.5));
  EXPECT_FALSE(tournament::SameLength(215.4994, 215.5));
  EXPECT_TRUE(tournament::SameLength(215.5, 215.5));
  // Halves go to the even neighbour: 0.0125 s is 12.5 ms, read as 12 ms.
  EXPECT_EQ(tournament::RoundLength(0.0125), 0.012);
  // 13.5 ms goes up to the even 14. Together with the line above this tells rounding to even from
  // rounding halves up or down.
  EXPECT_EQ(tournament::RoundLength(0.0135), 0.014);
}

TEST(TournamentRules, BadgesByRank) {
  TournamentInfo info;
  info.firstBadge = "gold";
  info.secondBadge = "silver";
  info.thirdBadge = "bronze";
  // Rank 1 earns the first badge, 2 to 10 the second and 11 to 100 the third. Outside 1 to 100 the
  // name is empty, and FindBadge answers an empty name with null.
  EXPECT_EQ(tournament::BadgeForRank(info, 1), "gold");
  EXPECT_EQ(tournament::BadgeForRank(info, 2), "silver");
  EXPECT_EQ(tournament::BadgeForRank(info, 10), "silver");
  EXPECT_EQ(tournament::BadgeForRank(info, 11), "bronze");
  EXPECT_EQ(tournament::BadgeForRank(info, 100), "bronze");
  EXPECT_EQ(tournament::BadgeForRank(info, 101), "");
  EXPECT_EQ(tournament::BadgeForRank(info, 0), "");
  const Badge* gold = tournament::FindBadge(tournament::Badges(), "gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_GT(gold->exp, 0);
  EXPECT_EQ(tournament::FindBadge(tournament::Badges(), ""), nullptr);
}

TEST(TournamentRules, HandledEventsAreWholeNames) {
  std::string handled;
  handled = tournament::WithHandled(handled, "spring");
  handled = tournament::WithHandled(handled, "summer_cup");
  // Each name is added with a comma before it, the first one too. This is the form the downloads
  // keep in Prefs, so changing it would make devices forget which events they handled.
  EXPECT_EQ(handled, ",spring,summer_cup");
  EXPECT_TRUE(tournament::IsHandled(handled, "spring"));
  EXPECT_TRUE(tournament::IsHandled(handled, "summer_cup"));
  // "summer" and "cup" both occur inside "summer_cup"; a plain substring search would wrongly
  // report them as handled.
  EXPECT_FALSE(tournament::IsHandled(handled, "summer"));
  EXPECT_FALSE(tournament::IsHandled(handled, "cup"));
  EXPECT_FALSE(tournament::IsHandled("", "spring"));
}

TEST(TournamentRules, EventAddresses) {
  // The port, the folder and the query each matter: a relative entry replaces everything after the
  // last slash of the path, query included, while an entry with a leading slash starts again from
  // the host and port.
  const std::string list = "http://host.example:8080/events/current.xml?v=2";
  struct Case {
    const char* entry;
    const char* expected;  // null: refused
  } cases[] = {
      {"spring", "http://host.example:8080/events/spring"},
      {"cups/spring", "http://host.example:8080/events/cups/spring"},
      {"/other/spring", "http://host.example:8080/other/spring"},
      {"https://cdn.example/t/spring", "https://cdn.example/t/spring"},
      {"  spring  ", "http://host.example:8080/events/spring"},
      {"file:///etc/passwd", nullptr},
      {"ftp://host/x", nullptr},
      {"//evil.example/x", nullptr},
      {"spr ing", nullptr},
      {"spring\n", "http://host.example:8080/events/spring"},
      {"spr\x01ing", nullptr},
      {"", nullptr},
      {"..\\..\\x", nullptr},
  };
  for (const Case& c : cases) {
    const auto address = tournament::EventAddress(list, c.entry);
    if (c.expected) {
      EXPECT_EQ(address.value_or("(refused)"), c.expected) << c.entry;
    } else {
      EXPECT_FALSE(address) << c.entry << " -> " << address.value_or("");
    }
  }
  // A list address without any path still gets a slash between the host and the name.
  EXPECT_EQ(tournament::EventAddress("http://host.example", "spring").value_or(""), "http://host.example/spring");
}

TEST(TournamentRules, DownloadedDescriptionsAreMadeSafe) {
  TournamentInfo info;
  info.title = "Spring cup";
  info.bpm = 128;
  info.songLength = 215.5f;
  info.songPath = "/home/someone/.ssh/id_rsa";
  info.arenaName = "../../../etc";
  info.cardImage = "Cards/spring";
  info.cardIcon = "/abs/icon";
  info.trackLink = "javascript:alert(1)";
  std::string why;
  // Sanitize changes the description in place. A path or link it does not accept is emptied and
  // the event still goes through, whereas a missing song length refuses the whole event with a
  // reason.
  ASSERT_TRUE(tournament::Sanitize(info, &why)) << why;
  EXPECT_EQ(info.songPath, "");
  EXPECT_EQ(info.arenaName, "");
  EXPECT_EQ(info.cardImage, "Cards/spring");
  EXPECT_EQ(info.cardIcon, "");
  EXPECT_EQ(info.trackLink, "");

  // Copied from the description that just passed, so the zero length is the one thing left to
  // refuse.
  TournamentInfo noLength = info;
  noLength.songLength = 0;
  EXPECT_FALSE(tournament::Sanitize(noLength, &why));
  EXPECT_NE(why.find("length"), std::string::npos);
}

TEST(TournamentRules, DocumentsReadInTheirStoredForm) {
  // The XML declaration must be the very first thing in a document, so the raw string starts right
  // at it. It names utf-16 although the text is plain single-byte characters, so the reader must
  // go by the bytes and not by the declared encoding.
  const char* text = R"(<?xml version="1.0" encoding="utf-16"?>
<TournamentInfo xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <title>Spring cup</title>
  <trackName>Spring</trackName>
  <bpm>128</bpm>
  <songLength>215.5</songLength>
  <endTime>31/12/2026 23:59</endTime>
  <difficulty>Hard</difficulty>
  <minRank>3</minRank>
  <maxRank>7</maxRank>
  <firstBadge>gold</firstBadge>
</TournamentInfo>)";
  platform::XmlError error;
  const auto info = platform::ReadXml<TournamentInfo>(text, &error);
  ASSERT_TRUE(info) << error.Message();
  EXPECT_EQ(info->difficulty, Difficulty::Hard);
  EXPECT_EQ(info->maxRank, 7);
  EXPECT_FLOAT_EQ(info->songLength, 215.5f);
  // Here the records are compared, not the texts: the writer need not reproduce this header or the
  // left-out fields, as long as the values return unchanged.
  EXPECT_EQ(platform::ReadXml<TournamentInfo>(platform::WriteXml(*info)), info);

  const auto list = platform::ReadXml<TournamentList>(
      "<TournamentList><names><string>a</string><string>b/c</string></names></TournamentList>", &error);
  ASSERT_TRUE(list) << error.Message();
  EXPECT_EQ(list->names, (std::vector<std::string>{"a", "b/c"}));
  EXPECT_FALSE(platform::ReadXml<TournamentInfo>("<TournamentInfo><bpm>fast</bpm></TournamentInfo>", &error));
}

}  // namespace
}  // namespace bb
