#pragma once
// Fetches the tournaments when the main menu starts: the current-events list
// and each event's three documents, then the finished-events list. The two
// list addresses are settings; with the current one empty nothing is fetched.
// The events land in the level manager, which keeps them for the whole run of
// the game, so a later menu start uses them without a download.
//
// Everything fetched is hostile: every document goes through the XML reader's
// limits and the HTTP client's (size, time, redirects, http/https only); an
// event joins the list only when all three of its documents arrived and read;
// an entry is only ever used as a web address, and a description's resource
// names are checked before use (tournament.h, Sanitize).
//
// The server clock is the Date header of the list's answer: the difference to
// this device's clock is kept, so the time left of an event is counted on the
// host's clock. Without a Date header the fixed times of tournament.h apply.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meta/tournament.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace bb {

class TournamentDownloads : public platform::Behaviour {
 public:
  // Stored settings: the two list addresses, and the finished events handled.
  static constexpr const char* kCurrentListKey = "tournamentListAddress";
  static constexpr const char* kFinishedListKey = "finishedTournamentListAddress";
  static constexpr const char* kHandledKey = "techSTR";
  // The finished event's description is fetched this long after it is seen.
  static constexpr float kFinishedDelaySeconds = 1.5f;

  // Called when the current events are known (downloaded now, or kept from
  // an earlier menu start); also when the list could not be fetched.
  std::function<void()> onEventsReady;
  // Called for each finished event newly handled on this device, once its
  // description has arrived.
  std::function<void(const TournamentInfo&)> onFinishedEvent;
  bool eventsReady = false;
  bool finishedDone = false;

  // The seconds left of `info` on the host's clock; nothing when no host
  // clock is known or the end time does not read (the caller logs which).
  static std::optional<std::int64_t> SecondsLeft(const TournamentInfo& info);
  // This device's clock, seconds since 1970 UTC, and the host's when known.
  static std::int64_t DeviceNow();
  static std::optional<std::int64_t> ServerNow();

 protected:
  void Start() override;

 private:
  platform::Routine FetchCurrent(std::string listAddress);
  platform::Routine FetchFinished(std::string listAddress);
  platform::Routine FetchFinishedInfo(std::string address);
};

}  // namespace bb
