/*
 * Works out the rules of a timed event from plain values: who may enter, when it ends, whether a
 * song's length fits and which badge a rank earns. Downloaded text passes through EventAddress,
 * which turns a list entry into an address, and Sanitize, which edits a description in place.
 * Nothing is remembered between calls; the one shared object is the constant badge table. Text
 * that cannot be read as an end time or address gives an empty optional.
 */
#include "meta/tournament.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace bb::tournament {

// Both bounds are inclusive. With minRank 3 and maxRank 7, level 2 is TooLow, 3 and 7 are Admitted
// and 8 is TooHigh; with maxRank 0 the upper test is skipped and 8 is Admitted.
RankCheck CheckRank(const TournamentInfo& info, int playerLevel) {
  if (playerLevel < info.minRank) return RankCheck::TooLow;
  if (info.maxRank > 0 && info.maxRank < playerLevel) return RankCheck::TooHigh;
  return RankCheck::Admitted;
}

std::string RankText(const TournamentInfo& info) {
  if (info.maxRank > 0) return "rank " + std::to_string(info.minRank) + "-" + std::to_string(info.maxRank);
  return "rank " + std::to_string(info.minRank) + "+";
}

namespace {

// Reads 1..maxDigits digits at `at`; nothing when there is none.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t maxDigits) {
  // `at` moves past the digits read and stays put when there are none. A number longer than
  // maxDigits leaves a digit behind, which the caller's next check then refuses.
  int value = 0;
  std::size_t n = 0;
  while (at < text.size() && n < maxDigits && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return value;
}

bool Take(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// `at` is the one cursor through the text, so the steps must keep this order. "02/01/1970 1:30" is
// one day plus 5400 seconds after the epoch, so 91800.
std::optional<std::int64_t> ParseEndTime(std::string_view text) {
  text = Trimmed(text);
  std::size_t at = 0;
  const auto day = Digits(text, at, 2);
  if (!day || !Take(text, at, '/')) return std::nullopt;
  const auto month = Digits(text, at, 2);
  if (!month || !Take(text, at, '/')) return std::nullopt;
  // Digits also accepts fewer digits than its limit, so the distance moved is compared to demand
  // all four: "27" is refused, not read as the year 27.
  const std::size_t yearStart = at;
  const auto year = Digits(text, at, 4);
  if (!year || at - yearStart != 4 || !Take(text, at, ' ')) return std::nullopt;
  while (at < text.size() && text[at] == ' ') ++at;
  const auto hour = Digits(text, at, 2);
  if (!hour || !Take(text, at, ':')) return std::nullopt;
  const std::size_t minuteStart = at;
  const auto minute = Digits(text, at, 2);
  // Minutes need both digits, and nothing may follow them, so a text with seconds is refused.
  if (!minute || at - minuteStart != 2 || at != text.size()) return std::nullopt;
  if (*hour > 23 || *minute > 59) return std::nullopt;

  using namespace std::chrono;
  const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                            std::chrono::day{static_cast<unsigned>(*day)}};
  // Without this check 31/02 would roll over into March in the conversion below.
  if (!date.ok()) return std::nullopt;
  const auto midnight = sys_days{date}.time_since_epoch();
  return duration_cast<seconds>(midnight).count() + *hour * 3600 + *minute * 60;
}

// For 86703, d is 1 and rest 303, so h is 0, m 5 and s 3: "1d 0h 5m 3s". The zero hours are shown
// because d is above 0.
std::string CountdownText(std::int64_t r) {
  const std::int64_t d = r / 86400, rest = r % 86400;
  const std::int64_t h = rest / 3600, m = (rest % 3600) / 60, s = rest % 60;
  std::string text;
  if (r > 86399) text += std::to_string(d) + "d ";
  if (rest >= 3600 || d > 0) text += std::to_string(h) + "h ";
  text += std::to_string(m) + "m " + std::to_string(s) + "s";
  return text;
}

std::string UnixTimeToUtc(std::int64_t stamp) {
  using namespace std::chrono;
  const sys_seconds at{seconds{stamp}};
  // floor rounds towards the past, so the clock part is not negative before 1970 either: stamp -1
  // gives 1969-12-31 23:59:59.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

double RoundLength(double seconds) {
  // nearbyint follows the default rounding mode, which rounds halves to even.
  return std::nearbyint(seconds * 1000.0) / 1000.0;
}

bool SameLength(double songSeconds, double expectedSeconds) {
  // Comparing doubles with == works here because both sides are a whole number of thousandths
  // divided by 1000: 180.1231 and 180.1234 both become 180123 / 1000.
  return RoundLength(songSeconds) == RoundLength(expectedSeconds);
}

std::string BadgeForRank(const TournamentInfo& info, int rank) {
  if (rank == 1) return info.firstBadge;
  if (rank >= 2 && rank <= 10) return info.secondBadge;
  if (rank >= 11 && rank <= 100) return info.thirdBadge;
  return {};
}

const Badge* FindBadge(const std::vector<Badge>& badges, std::string_view name) {
  // BadgeForRank gives an empty name for ranks outside 1 to 100, which means no badge. A found
  // pointer leads into `badges` and holds only while that vector is unchanged.
  if (name.empty()) return nullptr;
  for (const Badge& badge : badges)
    if (badge.name == name) return &badge;
  return nullptr;
}

const std::vector<Badge>& Badges() {
  static const std::vector<Badge> kBadges = {
      {"Badges/gold", "gold", 3000},
      {"Badges/silver", "silver", 1500},
      {"Badges/bronze", "bronze", 600},
  };
  return kBadges;
}

bool IsHandled(std::string_view handled, std::string_view name) {
  while (!handled.empty()) {
    const std::size_t comma = handled.find(',');
    // Whole elements are compared, so "cup" is not found in "cup2,spring". When no comma is left,
    // substr takes the rest of the text.
    if (handled.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    handled.remove_prefix(comma + 1);
  }
  return false;
}

std::string WithHandled(std::string_view handled, std::string_view name) {
  // An empty `handled` yields a leading comma; IsHandled sees an empty first element there and
  // goes on to the name.
  return std::string(handled) + "," + std::string(name);
}

namespace {

bool IsWebAddress(std::string_view text) { return text.starts_with("http://") || text.starts_with("https://"); }

bool PlainText(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes above 0x7f would be negative and fail the test below; the cast
    // lets them through.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return false;
  }
  return true;
}

// A resource name stays inside the game's data: no root, no drive, no step up.
bool SafeResourceName(std::string_view name) {
  // An empty name stands for the default and passes; returning here also keeps front() off an
  // empty view.
  if (name.empty()) return true;
  if (name.front() == '/' || name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  std::size_t start = 0;
  // Each part between slashes is checked by itself, so "a/../b" is refused while "a..b" passes.
  // After a trailing slash, start equals the size and the last part is empty.
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> EventAddress(std::string_view listAddress, std::string_view entry) {
  entry = Trimmed(entry);
  if (entry.empty() || !PlainText(entry)) return std::nullopt;
  if (IsWebAddress(entry)) return std::string(entry);
  // An entry starting with "//" would name a host of its own, so it must be refused before the
  // single "/" case below.
  if (entry.find("://") != std::string_view::npos || entry.starts_with("//")) return std::nullopt;
  if (!IsWebAddress(listAddress)) return std::nullopt;
  // Drop the list's query and fragment, then resolve beside it or from the host's root.
  std::string_view base = listAddress.substr(0, listAddress.find_first_of("?#"));
  // The search for the path starts after "://", or it would stop at the scheme's own slashes.
  const std::size_t hostStart = base.find("://") + 3;
  const std::size_t pathStart = base.find('/', hostStart);
  if (entry.front() == '/') {
    return std::string(pathStart == std::string_view::npos ? base : base.substr(0, pathStart)) + std::string(entry);
  }
  // With no path, rfind would hit the scheme's slashes and lose the host. Otherwise a list at
  // /a/list.xml turns "spring" into /a/spring.
  if (pathStart == std::string_view::npos) return std::string(base) + "/" + std::string(entry);
  return std::string(base.substr(0, base.rfind('/') + 1)) + std::string(entry);
}

// The clearing and replacing come before the playability checks, so `info` is changed even when
// the result is false. `why` may be null and is written only on false.
bool Sanitize(TournamentInfo& info, std::string* why) {
  info.songPath.clear();
  struct Named {
    std::string* value;
    const char* field;
    const char* fallback;
  };
  // Each entry points at a field of `info`, so writing through value changes the caller's
  // description.
  for (const Named& n : {Named{&info.arenaName, "arenaName", ""}, Named{&info.cardImage, "cardImage", ""},
                         Named{&info.cardIcon, "cardIcon", ""}}) {
    if (SafeResourceName(*n.value)) continue;
    platform::Log::Warning(std::string("Tournament \"") + info.title + "\": " + n.field + " \"" + *n.value +
                           "\" is not a resource name; using the default");
    *n.value = n.fallback;
  }
  if (!info.trackLink.empty() && !IsWebAddress(info.trackLink)) {
    platform::Log::Warning("Tournament \"" + info.title + "\": the track link is not a web address; it is dropped");
    info.trackLink.clear();
  }
  if (info.songLength <= 0) {
    if (why) *why = "it names no song length";
    return false;
  }
  if (info.bpm <= 0) {
    if (why) *why = "it names no tempo";
    return false;
  }
  return true;
}

}  // namespace bb::tournament
