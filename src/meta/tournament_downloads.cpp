/*
 * Fetches the current and the finished tournaments over HTTP. Start launches up to two routines:
 * FetchCurrent fills the event list and clock offset kept on LevelManager, and FetchFinished
 * passes newly listed finished events to onFinishedEvent. ServerNow and SecondsLeft rest on that
 * offset and give nothing while it is unset. A failed list download or an unreadable list still
 * raises eventsReady or finishedDone, so those flags mean the work is over, not that it succeeded.
 */
#include "meta/tournament_downloads.h"

#include <chrono>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/xml_record.h"
#include "play/level_manager.h"

namespace bb {

using platform::Log;

std::int64_t TournamentDownloads::DeviceNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The offset is host time minus device time. If the host said 1000 when the device said 940, the
// offset is 60, and a later device time of 1000 reads as 1060.
std::optional<std::int64_t> TournamentDownloads::ServerNow() {
  if (!LevelManager::Instance || !LevelManager::Instance->tournamentClockOffset) return std::nullopt;
  return DeviceNow() + *LevelManager::Instance->tournamentClockOffset;
}

std::optional<std::int64_t> TournamentDownloads::SecondsLeft(const TournamentInfo& info) {
  const auto now = ServerNow();
  const auto end = tournament::ParseEndTime(info.endTime);
  if (!now || !end) return std::nullopt;
  // Zero or negative once the end time has passed.
  return *end - *now;
}

void TournamentDownloads::Start() {
  LevelManager* level = LevelManager::Instance;
  const std::string current = platform::Prefs::GetString(kCurrentListKey);
  // Events already held by LevelManager are reused without a download, but the finished list below
  // is still looked at.
  if (level && level->tournamentsLoaded) {
    eventsReady = true;
    if (onEventsReady) onEventsReady();
  } else if (!level || current.empty()) {
    // Without a level manager or a current list address, the finished list is not fetched either,
    // and onEventsReady is not called.
    eventsReady = finishedDone = true;
    return;
  } else {
    StartRoutine(FetchCurrent(current));
  }
  const std::string finished = platform::Prefs::GetString(kFinishedListKey);
  if (finished.empty()) {
    finishedDone = true;
  } else {
    StartRoutine(FetchFinished(finished));
  }
}

// Needs a LevelManager, which Start has checked. The address is taken by value because the routine
// outlives the call that started it, and a reference could dangle after the first co_await.
platform::Routine TournamentDownloads::FetchCurrent(std::string listAddress) {
  LevelManager* level = LevelManager::Instance;
  level->tournamentEvents.clear();
  // Every way out of this routine calls this, so listeners hear of an empty list as well.
  const auto ready = [this, level] {
    Log::Info("Tournaments ready: " + std::to_string(level->tournamentEvents.size()) + " events");
    eventsReady = true;
    if (onEventsReady) onEventsReady();
  };

  platform::HttpRequest listRequest = platform::HttpRequest::Get(listAddress);
  co_await listRequest;
  const platform::HttpResponse& answer = listRequest.Response();
  if (!answer.ok) {
    Log::Error("Error .. " + answer.error);
    ready();
    co_return;
  }
  // Only this list's answer sets the clock. Without a readable date the offset keeps whatever it
  // held before.
  if (const auto hostNow = platform::HttpDateSeconds(answer.date)) {
    level->tournamentClockOffset = *hostNow - DeviceNow();
  } else {
    Log::Warning("The tournament host sent no clock (Date header); event times are not counted");
  }
  platform::XmlError listError;
  const auto list = platform::ReadXml<TournamentList>(answer.text, &listError);
  if (!list) {
    Log::Error("Error .. the tournament list " + listAddress + " does not read: " + listError.Message());
    ready();
    co_return;
  }

  for (const std::string& entry : list->names) {
    const auto prefix = tournament::EventAddress(listAddress, entry);
    if (!prefix) {
      Log::Error("Error .. the tournament list names an address that is not one: \"" + entry.substr(0, 200) + "\"");
      // One bad entry costs only itself; the rest of the list is still fetched.
      continue;
    }
    std::string documents[3];
    const char* const suffixes[3] = {"_enemy_set.xml", "_chunk_set.xml", "_info.xml"};
    bool arrived = true;
    // The index ties each suffix to its slot: 0 enemies, 1 chunks, 2 description. The first
    // failure ends the loop, so the remaining documents are not requested.
    for (int i = 0; i < 3 && arrived; ++i) {
      platform::HttpRequest request = platform::HttpRequest::Get(*prefix + suffixes[i]);
      co_await request;
      const platform::HttpResponse& r = request.Response();
      if (!r.ok) {
        Log::Error("Error .. " + r.error);
        arrived = false;
      } else {
        documents[i] = r.text;
      }
    }
    if (!arrived) {
      Log::Error("Tournament " + *prefix + " left out: a document did not arrive");
      continue;
    }
    platform::XmlError error;
    // Each document is parsed only if the one before it read, so `why` holds the first failure. An
    // empty `why` after the chain means all three optionals are filled and may be dereferenced.
    auto enemies = LevelEnemySet::FromText(documents[0], &error);
    std::optional<LevelChunkSet> chunks;
    std::optional<TournamentInfo> info;
    std::string why;
    if (!enemies) {
      why = "its enemy set does not read: " + error.Message();
    } else if (!(chunks = LevelChunkSet::FromText(documents[1], &error))) {
      why = "its chunk set does not read: " + error.Message();
    } else if (!(info = platform::ReadXml<TournamentInfo>(documents[2], &error))) {
      why = "its description does not read: " + error.Message();
    } else {
      // The returned bool can be ignored because Sanitize fills `why` exactly when it returns
      // false.
      tournament::Sanitize(*info, &why);
    }
    if (!why.empty()) {
      Log::Error("Error .. tournament " + *prefix + " left out: " + why);
      continue;
    }
    // The title has to be logged before the next statement moves `info` away.
    Log::Info("Tournament \"" + info->title + "\" loaded from " + *prefix);
    level->tournamentEvents.push_back(
        std::make_shared<TournamentEvent>(TournamentEvent{std::move(*info), std::move(*enemies), std::move(*chunks)}));
  }
  ready();
}

platform::Routine TournamentDownloads::FetchFinished(std::string listAddress) {
  platform::HttpRequest listRequest = platform::HttpRequest::Get(listAddress);
  co_await listRequest;
  const platform::HttpResponse& answer = listRequest.Response();
  if (!answer.ok) {
    Log::Error("Error .. " + answer.error);
    finishedDone = true;
    co_return;
  }
  platform::XmlError listError;
  const auto list = platform::ReadXml<TournamentList>(answer.text, &listError);
  if (!list) {
    Log::Error("Error .. the finished-tournament list " + listAddress + " does not read: " + listError.Message());
    finishedDone = true;
    co_return;
  }
  for (const std::string& name : list->names) {
    if (name.empty()) continue;
    // A name holding a comma could never be found again in the stored list.
    if (name.find(',') != std::string::npos) continue;
    // Read anew for each name, since an earlier pass may have extended it; a name listed twice is
    // therefore handled once.
    const std::string handled = platform::Prefs::GetString(kHandledKey);
    if (tournament::IsHandled(handled, name)) continue;
    const auto prefix = tournament::EventAddress(listAddress, name);
    if (!prefix) {
      Log::Error("Error .. the finished-tournament list names an address that is not one: \"" + name.substr(0, 200) +
                 "\"");
      continue;
    }
    // The name is stored as the list writes it, before the wait and the download. An interruption
    // cannot make the event be reported twice, but a failed download is not tried again on this
    // device.
    platform::Prefs::SetString(kHandledKey, tournament::WithHandled(handled, name));
    platform::Prefs::Save();
    co_await platform::WaitSecondsRealtime(kFinishedDelaySeconds);
    // Waiting here keeps the finished events one at a time, in list order.
    co_await platform::WaitFor(FetchFinishedInfo(*prefix + "_info.xml"));
  }
  finishedDone = true;
}

platform::Routine TournamentDownloads::FetchFinishedInfo(std::string address) {
  platform::HttpRequest request = platform::HttpRequest::Get(address);
  co_await request;
  const platform::HttpResponse& r = request.Response();
  if (!r.ok) {
    Log::Error("Error .. " + r.error);
    co_return;
  }
  platform::XmlError error;
  auto info = platform::ReadXml<TournamentInfo>(r.text, &error);
  std::string why;
  if (!info) {
    Log::Error("Error .. the finished tournament " + address + " does not read: " + error.Message());
    co_return;
  }
  // Called for its clearing of the song path and resource names. A missing length or tempo does
  // not hold the event back, as it is reported here, not played.
  tournament::Sanitize(*info, &why);
  if (onFinishedEvent) onFinishedEvent(*info);
}

}  // namespace bb
