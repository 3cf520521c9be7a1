// The region lookup against a server on 127.0.0.1: it runs only when its
// three addresses are set, reads both JSON answers and falls back to the
// plain-text page when the second answer is not JSON.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/host_bridge.h"
#include "shell/region_lookup.h"
#include "support/http_server.h"

namespace bb {
namespace {

using platform::Prefs;

// Prefs and the log settings are program-wide, so they are reset around each test of this fixture.
// A test stores its addresses first, then calls Start, then steps the engine.
class RegionLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    Prefs::DeleteAll();
    platform::Log::SetStderr(false);
  }
  void TearDown() override {
    Prefs::DeleteAll();
    platform::Log::SetStderr(true);
    platform::Log::SetEnabled(true);
  }
  ExampleVi& Start() {
    // Static, so it stays set for the tests that follow.
    ExampleVi::keepLog = true;
    auto* vi = engine_.CreateObject("ExampleVi")->AddComponent<ExampleVi>();
    return *vi;
  }
  // Steps frames until `done` lookups have ended. The two-millisecond sleep gives the server's
  // thread real time to answer, which stepping simulated frames does not promise. After 2000
  // rounds, at least four seconds, it returns without failing, and the caller's expectations
  // decide.
  void RunUntil(const ExampleVi& vi, int done) {
    for (int i = 0; i < 2000 && vi.lookupsDone < done; ++i) {
      engine_.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  platform::Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
};

TEST_F(RegionLookupTest, NothingIsAskedWhileTheAddressesAreNotAllSet) {
  int asked = 0;
  test::LocalHttpServer server([&](httplib::Server& s) {
    // Matches any GET path, so a request to either stored address would be counted.
    s.Get("/.*", [&](const httplib::Request&, httplib::Response& res) {
      ++asked;
      res.set_content("{}", "application/json");
    });
  });
  // kTextKey stays unset: two of the three addresses must not be enough.
  Prefs::SetString(ExampleVi::kJson1Key, server.Url("/one"));
  Prefs::SetString(ExampleVi::kJson2Key, server.Url("/two"));
  ExampleVi& vi = Start();
  engine_.StepFrames(20);
  EXPECT_FALSE(vi.lookupsStarted);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(vi.selfcityregionname0, "xxx");
}

TEST_F(RegionLookupTest, BothJsonAnswersAndThePlainTextFallback) {
  // The handler of /two captures this by reference and reads it at each request, so one server can
  // answer with JSON in the first round and with HTML in the second.
  bool secondIsJson = true;
  test::LocalHttpServer server([&](httplib::Server& s) {
    s.Get("/one", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":"success","regionName":"Shanghai","city":"Pudong","lat":31.2,"lon":121.5})",
                      "application/json");
    });
    s.Get("/two", [&](const httplib::Request&, httplib::Response& res) {
      if (secondIsJson) {
        res.set_content(R"({"province":"广东","city":"深圳","ip":"1.2.3.4"})", "application/json");
      } else {
        res.set_content("<html>not json</html>", "text/html");
      }
    });
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("  您的位置：成都市  \n", "text/plain");
    });
  });
  Prefs::SetString(ExampleVi::kJson1Key, server.Url("/one"));
  Prefs::SetString(ExampleVi::kJson2Key, server.Url("/two"));
  Prefs::SetString(ExampleVi::kTextKey, server.Url("/text"));
  {
    ExampleVi& vi = Start();
    RunUntil(vi, 2);
    EXPECT_EQ(vi.selfcityregionname0, "Shanghai") << "a municipality keeps its region name";
    EXPECT_EQ(vi.selfcityregionname1, "深圳");
    // The first object is destroyed and a frame stepped before the answer changes, so the second
    // round starts from a fresh component.
    engine_.Destroy(&vi.gameObject());
    engine_.StepFrames(1);
  }
  secondIsJson = false;
  ExampleVi& vi = Start();
  // Set before RunUntil steps the first frame, so the list is in place when the page arrives.
  vi.BanCityList = {"北京"};
  RunUntil(vi, 2);
  EXPECT_EQ(vi.selfcityregionname1, "您的位置：成都市") << "the page, trimmed, when the first banned city is not in it";
}

TEST_F(RegionLookupTest, AFailedLookupIsLoggedAndKeepsTheDefaults) {
  test::LocalHttpServer server([](httplib::Server& s) {
    // Valid JSON, but an array, so there is no regionName to read. /two fails by its status
    // instead, and /text has no route, which the server answers with 404.
    s.Get("/one", [](const httplib::Request&, httplib::Response& res) { res.set_content("[1,2]", "application/json"); });
    s.Get("/two", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  });
  Prefs::SetString(ExampleVi::kJson1Key, server.Url("/one"));
  Prefs::SetString(ExampleVi::kJson2Key, server.Url("/two"));
  Prefs::SetString(ExampleVi::kTextKey, server.Url("/text"));
  // Opened before Start so that no line of the lookup is missed.
  platform::LogCapture log;
  ExampleVi& vi = Start();
  RunUntil(vi, 2);
  EXPECT_TRUE(log.Contains("IP1:Error"));
  EXPECT_EQ(vi.selfcityregionname0, "xxx");
  EXPECT_EQ(vi.selfcityregionname1, "xxx");
}

TEST(HostBridge, AnAdvertIsCodeOneAndIsOnlyLoggedOnTheDesktop) {
  platform::Engine engine;
  auto* ads = engine.CreateObject("AdManager")->AddComponent<AdManager>();
  platform::LogCapture log;
  // The list is reached through a static call and may already hold events, so sizes are compared.
  // The ASSERT also keeps back() from running on an empty list.
  const size_t before = HostBridge::sent().size();
  ads->PlayAD();
  ASSERT_EQ(HostBridge::sent().size(), before + 1);
  EXPECT_EQ(HostBridge::sent().back(), SendToAndroid::OptionScene);
  EXPECT_TRUE(log.Contains("LXS"));
  EXPECT_TRUE(log.Contains("Host event 1"));
}

}  // namespace
}  // namespace bb
