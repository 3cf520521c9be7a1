// The tournament downloads against a real HTTP server on 127.0.0.1: an event
// joins the list only when its three documents arrive and read, the host's
// Date header sets the clock the time left is counted on, and a finished
// event is handled once per device.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "meta/tournament_downloads.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/xml_record.h"
#include "play/level_manager.h"
#include "support/http_server.h"

namespace bb {
namespace {

using platform::Prefs;

// Runs the downloader frame by frame against a local server and checks which events reach the
// level manager and which finished ones are reported. A test fills files_ with documents, puts the
// list addresses in Prefs, and only then starts the component, so that its first frame finds them.
// RunUntil drives the engine until the component raises its flag. Info supplies a description
// whose end time lies one hour after the server's fixed Date, and whose song path must not survive
// a download.
TournamentInfo Info(const std::string& title) {
  TournamentInfo info;
  info.title = title;
  info.trackName = title + " song";
  info.bpm = 120;
  info.songLength = 60;
  info.endTime = "01/01/2030 12:00";
  info.minRank = 1;
  info.songPath = "/somewhere/else.mp3";
  return info;
}

// The server handler captures the fixture to reach files_ and asked_. Tests hold the server in a
// local variable, so it is gone before those members are.
class TournamentDownloadsTest : public testing::Test {
 protected:
  // Stored addresses and handled names would otherwise carry over between tests. The LevelManager
  // must exist before a download starts, as the tests read the events from its Instance.
  void SetUp() override {
    Prefs::DeleteAll();
    platform::Log::SetStderr(false);
    engine_.CreateObject("LevelManager")->AddComponent<LevelManager>();
  }
  void TearDown() override {
    Prefs::DeleteAll();
    platform::Log::SetStderr(true);
  }
  // Serves `files` by path; a path mapped to "!close" answers 404.
  std::unique_ptr<test::LocalHttpServer> Serve() {
    return std::make_unique<test::LocalHttpServer>([this](httplib::Server& s) {
      s.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before the lookup, so requests that end in 404 count as well.
        ++asked_[req.path];
        const auto found = files_.find(req.path);
        // files_ is looked up at each request, so documents may be added after the server is up; a
        // list that contains the server's own address has to be. A path without an entry is how a
        // test makes a document missing.
        if (found == files_.end()) {
          res.status = 404;
          return;
        }
        res.set_header("Date", "Thu, 01 Jan 2030 11:00:00 GMT");
        res.set_content(found->second, "application/xml");
      });
    });
  }
  // An event is three documents sharing one prefix; tests then cut or erase one of them to make
  // the event incomplete.
  void AddEvent(const std::string& prefix, const TournamentInfo& info) {
    files_[prefix + "_enemy_set.xml"] = platform::WriteXml(LevelEnemySet::Sample());
    files_[prefix + "_chunk_set.xml"] = platform::WriteXml(LevelChunkSet::Sample());
    files_[prefix + "_info.xml"] = platform::WriteXml(info);
  }
  TournamentDownloads& Start() {
    return *engine_.CreateObject("downloads")->AddComponent<TournamentDownloads>();
  }
  // Transfers take real time while frames pass at once, hence the sleep. It gives up after 3000
  // rounds, at least 6 seconds, without failing, so a caller learns of a timeout only by checking
  // the flag itself.
  void RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      engine_.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  platform::Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  std::map<std::string, std::string> files_;
  std::map<std::string, int> asked_;
};

TEST_F(TournamentDownloadsTest, NothingIsFetchedWithoutAnAddress) {
  TournamentDownloads& d = Start();
  // SetUp cleared Prefs, so no list address is stored, and the component must report ready within
  // a few frames instead of waiting.
  engine_.StepFrames(3);
  EXPECT_TRUE(d.eventsReady);
  EXPECT_TRUE(LevelManager::Instance->tournamentEvents.empty());
}

TEST_F(TournamentDownloadsTest, OnlyWholeEventsJoinAndTheHostClockCounts) {
  AddEvent("/t/spring", Info("Spring"));
  AddEvent("/t/broken", Info("Broken"));
  files_["/t/broken_chunk_set.xml"] = files_["/t/broken_chunk_set.xml"].substr(0, 60);  // truncated
  AddEvent("/t/half", Info("Half"));
  files_.erase("/t/half_info.xml");  // never arrives
  AddEvent("/other/abs", Info("Absolute"));
  auto server = Serve();
  // Plain names are resolved against the list's own folder, so "spring" leads to
  // /t/spring_info.xml and its two companions. The last entry is a full address and leaves that
  // folder.
  files_["/t/list.xml"] = platform::WriteXml(
      TournamentList{{"spring", "broken", "half", "file:///etc/passwd", server->Url("/other/abs")}});
  Prefs::SetString(TournamentDownloads::kCurrentListKey, server->Url("/t/list.xml"));

  int ready = 0;
  const auto started = std::chrono::steady_clock::now();
  TournamentDownloads& d = Start();
  // Set after Start but before any frame is stepped, so the call cannot be missed.
  d.onEventsReady = [&] { ++ready; };
  RunUntil([&] { return d.eventsReady; });
  ASSERT_TRUE(d.eventsReady);
  EXPECT_EQ(ready, 1);
  const auto& events = LevelManager::Instance->tournamentEvents;
  // Of the five entries two remain, in the order of the list.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->info.title, "Spring");
  EXPECT_EQ(events[1]->info.title, "Absolute");
  EXPECT_EQ(events[0]->info.songPath, "") << "a download never says where this device keeps a song";
  EXPECT_EQ(events[0]->chunkSet, LevelChunkSet::Sample());

  // 11:00 on the host when the list came, the event ends at 12:00; the host's
  // clock has whole seconds, so a second boundary may have passed since then.
  const auto left = TournamentDownloads::SecondsLeft(events[0]->info);
  // Whole seconds, rounded down, measured from before the start. If 2.4 seconds passed, waited is
  // 2 and at least 3597 seconds must be left.
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(left);
  EXPECT_LE(*left, 3600);
  EXPECT_GE(*left, 3600 - waited - 1);
}

TEST_F(TournamentDownloadsTest, AFailedListLeavesNoEventsAndIsReady) {
  auto server = Serve();
  // Blanks hold no root element, so this document must yield no events whether its size or its
  // content is what gets it refused.
  files_["/big.xml"] = std::string(9u * 1024u * 1024u, ' ');
  for (const std::string& address : {server->Url("/missing.xml"), server->Url("/big.xml"),
                                     std::string("http://127.0.0.1:1/list.xml")}) {
    Prefs::SetString(TournamentDownloads::kCurrentListKey, address);
    TournamentDownloads& d = Start();
    RunUntil([&] { return d.eventsReady; });
    EXPECT_TRUE(d.eventsReady) << address;
    EXPECT_TRUE(LevelManager::Instance->tournamentEvents.empty()) << address;
    // Each address gets a downloader of its own; the old one is destroyed and a frame is run
    // before the next begins.
    engine_.Destroy(&d.gameObject());
    engine_.StepFrames(1);
  }
}

TEST_F(TournamentDownloadsTest, AFinishedEventIsHandledOncePerDevice) {
  AddEvent("/t/winter", Info("Winter"));
  AddEvent("/t/autumn", Info("Autumn"));
  auto server = Serve();
  files_["/t/finished.xml"] = platform::WriteXml(TournamentList{{"winter", "", "autumn"}});
  files_["/t/list.xml"] = platform::WriteXml(TournamentList{});
  Prefs::SetString(TournamentDownloads::kCurrentListKey, server->Url("/t/list.xml"));
  Prefs::SetString(TournamentDownloads::kFinishedListKey, server->Url("/t/finished.xml"));
  // The stored form puts a comma before each name. Autumn counts as handled from the start, so its
  // description must not even be requested, and the empty entry in the finished list must be
  // passed over.
  Prefs::SetString(TournamentDownloads::kHandledKey, ",autumn");

  std::vector<std::string> seen;
  TournamentDownloads& d = Start();
  d.onFinishedEvent = [&](const TournamentInfo& info) { seen.push_back(info.title); };
  RunUntil([&] { return d.finishedDone; });
  ASSERT_TRUE(d.finishedDone);
  EXPECT_EQ(seen, std::vector<std::string>{"Winter"});
  EXPECT_EQ(Prefs::GetString(TournamentDownloads::kHandledKey), ",autumn,winter");
  EXPECT_EQ(asked_["/t/autumn_info.xml"], 0);

  // The next start fetches neither again.
  seen.clear();
  TournamentDownloads& again = Start();
  again.onFinishedEvent = [&](const TournamentInfo& info) { seen.push_back(info.title); };
  RunUntil([&] { return again.finishedDone; });
  EXPECT_TRUE(seen.empty());
  // The count covers both starts, so 1 means that the second one sent no request for it.
  EXPECT_EQ(asked_["/t/winter_info.xml"], 1);
}

}  // namespace
}  // namespace bb
