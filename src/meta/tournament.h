#pragma once
// Tournaments: timed events around one song, published as plain XML files on
// any web host. A list document names each event by an address prefix; the
// event is the three documents prefix + "_enemy_set.xml", "_chunk_set.xml"
// and "_info.xml". This file holds the documents and the rules that read them
// (who may enter, how long is left, whether a song file is the event's song,
// which badge a rank earns); tournament_downloads.h fetches them.
//
// End times are written "dd/MM/yyyy H:mm" (the day first, a 24-hour clock) and
// are read as UTC, as the server clock they are compared against is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "platform/record.h"
#include "level/difficulty.h"

namespace bb {

struct TournamentInfo {
  std::string title;
  std::string trackName;
  float bpm = 0;
  float songLength = 0;  // seconds; the song file must match it to three decimals
  std::string leaderboardName;
  std::string endTime;    // "dd/MM/yyyy H:mm", UTC
  std::string trackLink;  // where the song can be bought (opened in the system browser)
  std::string arenaName;
  std::string cardImage;
  std::string cardIcon;
  Difficulty difficulty = Difficulty::Normal;
  int minRank = 0;
  int maxRank = 0;  // 0 or less: no upper limit
  std::string firstBadge;
  std::string secondBadge;
  std::string thirdBadge;
  std::string songPath;  // where this device holds the song; never taken from a download
  BB_RECORD(TournamentInfo, title, trackName, bpm, songLength, leaderboardName, endTime, trackLink, arenaName,
            cardImage, cardIcon, difficulty, minRank, maxRank, firstBadge, secondBadge, thirdBadge, songPath)
  BB_RANGES({.name = "bpm", .min = 0, .max = 1000}, {.name = "songLength", .min = 0, .max = 24 * 3600})
  bool operator==(const TournamentInfo&) const = default;
};

struct TournamentList {
  std::vector<std::string> names;  // address prefixes, absolute or relative to the list
  BB_RECORD(TournamentList, names)
  BB_RANGES({.name = "names", .maxItems = 256})
  bool operator==(const TournamentList&) const = default;
};

struct TournamentEvent {
  TournamentInfo info;
  LevelEnemySet enemySet;
  LevelChunkSet chunkSet;
};

// A registered reward: its picture resource, the name events refer to, and
// the experience it grants.
struct Badge {
  std::string picture;
  std::string name;
  int exp = 0;
};

namespace tournament {

enum class RankCheck { Admitted, TooLow, TooHigh };
RankCheck CheckRank(const TournamentInfo& info, int playerLevel);
inline bool Admits(const TournamentInfo& info, int playerLevel) {
  return CheckRank(info, playerLevel) == RankCheck::Admitted;
}
// "rank 3+" or "rank 3-7".
std::string RankText(const TournamentInfo& info);

// Seconds since 1970-01-01 UTC of an end time "dd/MM/yyyy H:mm" (one or two
// digits for day, month and hour); nothing when the text does not fit or
// names no real day.
std::optional<std::int64_t> ParseEndTime(std::string_view text);
// "1d 0h 5m 3s", "2h 0m 9s", "0m 59s": days only past a day, hours only past
// an hour or with days.
std::string CountdownText(std::int64_t seconds);
// A Unix time stamp as a UTC date and time, "2027-01-31 18:05:00".
std::string UnixTimeToUtc(std::int64_t seconds);

// A length in seconds rounded to three decimals, halves to even.
double RoundLength(double seconds);
bool SameLength(double songSeconds, double expectedSeconds);

// The badge a finishing rank earns: the first for rank 1, the second for the
// top 10, the third for the top 100, none (empty) further down.
std::string BadgeForRank(const TournamentInfo& info, int rank);
const Badge* FindBadge(const std::vector<Badge>& badges, std::string_view name);
// The badges the game knows, by name.
const std::vector<Badge>& Badges();

// The finished events already handled on this device, stored comma-joined.
bool IsHandled(std::string_view handled, std::string_view name);
std::string WithHandled(std::string_view handled, std::string_view name);

// The address of an event's documents: `entry` when it is an http or https
// address, else `entry` resolved against the list's own address (a leading
// "/" from the host's root, otherwise beside the list). Nothing for an entry
// that is empty, holds blanks or control characters, or names another scheme.
std::optional<std::string> EventAddress(std::string_view listAddress, std::string_view entry);

// A downloaded description made safe to use: the song path cleared (only
// this device knows where its song is) and every resource name that could
// reach outside its folder replaced by the default. False, with the reason,
// when the event cannot be played at all.
bool Sanitize(TournamentInfo& info, std::string* why);

}  // namespace tournament
}  // namespace bb
