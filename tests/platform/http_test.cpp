/*
 * Runs HttpRequest and HttpGet against an HTTP server on the local machine, so the outcomes don't
 * depend on an outside network. A fixture sets up routes that answer, fail, stall, send too much
 * or redirect. The tests then start requests in the background and poll them, make the same fetch
 * with the blocking call, or wait for a request inside an engine routine. An engine frame passes
 * only when a test steps it, so the routine tests alternate short sleeps with steps until the
 * routine has gone on or a limit is reached.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/engine.h"
#include "platform/http.h"
#include "support/http_server.h"

namespace bb::platform {
namespace {

using namespace std::chrono_literals;

class HttpTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so a /slow handler that is still looping sees the flag
  // within about 10 ms instead of using up its 3 seconds.
  ~HttpTest() override { stopping_ = true; }

  void Routes(httplib::Server& s) {
    s.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("Hello, brawler", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("nothing here", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
      // 300 naps of 10 ms make 3 seconds, ten times the 300 ms timeout used below.
      for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
      r.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      // 9 << 20 is 9437184 bytes, over the limit of 8388608, and the length is announced in the
      // headers.
      r.set_content(std::string(9u << 20, 'x'), "text/plain");
    });
    s.Get("/big-unannounced", [](const httplib::Request&, httplib::Response& r) {
      // A chunked answer carries no Content-Length, so the client can notice the excess only by
      // counting what arrives. A failed write means the connection is gone, and returning false
      // ends the answer.
      r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string block(1u << 20, 'x');
        for (int i = 0; i < 9; ++i) {
          if (!sink.write(block.data(), block.size())) return false;
        }
        sink.done();
        return true;
      });
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    s.Get(R"(/hops/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
      const int left = std::stoi(q.matches[1]);
      // Counts down to /hello: /hops/4 redirects to 3, 2, 1, 0 and then /hello, five redirects in
      // all, while /hops/5 needs six.
      r.set_redirect(left == 0 ? "/hello" : "/hops/" + std::to_string(left - 1));
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
  }

  // Must stay above server_: members are destroyed in reverse order, so the flag outlives the
  // server whose handlers read it.
  std::atomic<bool> stopping_{false};
  test::LocalHttpServer server_{[this](httplib::Server& s) { Routes(s); }};
};

HttpResponse Await(HttpRequest& request) {
  // Gives up after 3000 naps of 10 ms, about 30 seconds, so a request that never finishes fails
  // the test instead of hanging it.
  for (int i = 0; i < 3000 && !request.IsDone(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(request.IsDone());
  return request.Response();
}

TEST_F(HttpTest, AnswersAndFailuresComeBackAsText) {
  HttpOptions quick;
  quick.timeoutMs = 300;
  struct Case {
    const char* path;
    HttpOptions options;
    bool ok;
    // For a failed redirect this is the status of the last answer received, 302; it stays 0 when
    // no answer came in time.
    long status;
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"/hello", {}, true, 200, "Hello, brawler", ""},
           Case{"/missing", {}, false, 404, "nothing here", "HTTP error 404"},
           Case{"/slow", quick, false, 0, "", "timed out"},
           Case{"/big", {}, false, 200, "", "is larger than 8388608 bytes"},
           Case{"/big-unannounced", {}, false, 200, "", "is larger than 8388608 bytes"},
           Case{"/loop", {}, false, 302, "", "redirects"},
           Case{"/hops/4", {}, true, 200, "Hello, brawler", ""},  // five redirects are allowed
           Case{"/hops/5", {}, false, 302, "", "redirects"},      // a sixth is not
           Case{"/to-file", {}, false, 302, "", "Protocol \"file\" not supported"},
       }) {
    SCOPED_TRACE(c.path);
    const std::string url = server_.Url(c.path);
    HttpRequest request = HttpRequest::Get(url, c.options);
    const HttpResponse background = Await(request);
    const HttpResponse blocking = HttpGet(url, c.options);
    // Both ways of fetching must give the same result for each row.
    for (const HttpResponse& r : {background, blocking}) {
      EXPECT_EQ(r.ok, c.ok) << r.error;
      EXPECT_EQ(r.status, c.status) << r.error;
      EXPECT_EQ(r.text, c.text);
      EXPECT_EQ(r.error.empty(), c.ok) << r.error;
      // For successful rows the expected text is empty, which find locates at position 0, so this
      // check passes and the one above it does the work.
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
  }
}

TEST_F(HttpTest, OnlyWebAddressesAreFetched) {
  // The list includes an address without a scheme and "httpx", which shows that merely beginning
  // with "http" is not enough.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1", "127.0.0.1/hello",
                          "javascript:alert(1)", "httpx://127.0.0.1", ""}) {
    HttpRequest request = HttpRequest::Get(url);
    // Refused addresses are done at once, so no polling is needed before reading the response.
    EXPECT_TRUE(request.IsDone()) << url;
    EXPECT_FALSE(request.Response().ok);
    EXPECT_EQ(request.Response().error, std::string("only http and https addresses can be fetched: ") + url);
    EXPECT_FALSE(HttpGet(url).ok);
  }
  // Scheme names are not case-sensitive.
  EXPECT_TRUE(HttpGet("HTTP://127.0.0.1:" + std::to_string(server_.port()) + "/hello").ok);
}

TEST_F(HttpTest, NobodyListeningIsAnError) {
  int port = 0;
  {
    // Starting a server and letting it go at the end of the block yields a port that was just in
    // use and now has no listener.
    test::LocalHttpServer gone([](httplib::Server&) {});
    port = gone.port();
  }
  const HttpResponse r = HttpGet("http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

class Fetcher : public Behaviour {
 public:
  HttpResponse response;
  int resumedOnFrame = -1;
  // Takes the address by value, so the text lives in the coroutine's own frame and not in a
  // temporary of the caller. The response is copied out because the request ends with the routine.
  Routine Fetch(std::string url) {
    HttpRequest request = HttpRequest::Get(std::move(url));
    co_await request;
    response = request.Response();
    resumedOnFrame = static_cast<int>(Time::frameCount());
  }
};

TEST_F(HttpTest, ARoutineWaitsForItsRequest) {
  Engine engine;
  auto* fetcher = engine.CreateObject("fetcher")->AddComponent<Fetcher>();
  engine.Step();
  fetcher->StartRoutine(fetcher->Fetch(server_.Url("/hello")));
  EXPECT_EQ(fetcher->resumedOnFrame, -1);  // the request is under way, the frame goes on
  // At most 500 rounds of 5 ms, about 2.5 seconds; the sleep gives the transfer time and the step
  // gives the routine a chance to resume.
  for (int i = 0; i < 500 && fetcher->resumedOnFrame < 0; ++i) {
    std::this_thread::sleep_for(5ms);
    engine.Step();
  }
  EXPECT_GT(fetcher->resumedOnFrame, 1);
  EXPECT_TRUE(fetcher->response.ok);
  EXPECT_EQ(fetcher->response.text, "Hello, brawler");
}

class Waiter : public Behaviour {
 public:
  bool resumed = false;
  // Holds only a reference, and the test destroys the request during the wait, so nothing after
  // the co_await may touch it.
  Routine Wait(const HttpRequest& request) {
    co_await request;
    resumed = true;
  }
};

TEST_F(HttpTest, ARoutineWaitingOnADroppedRequestGoesOn) {
  Engine engine;
  auto* waiter = engine.CreateObject("waiter")->AddComponent<Waiter>();
  // Held by pointer so that the test can end the request's life while the engine and the routine
  // live on.
  auto request = std::make_unique<HttpRequest>(HttpRequest::Get(server_.Url("/slow")));
  waiter->StartRoutine(waiter->Wait(*request));
  engine.StepFrames(3);
  EXPECT_FALSE(waiter->resumed);
  request.reset();
  for (int i = 0; i < 500 && !waiter->resumed; ++i) {
    std::this_thread::sleep_for(5ms);
    engine.Step();
  }
  EXPECT_TRUE(waiter->resumed);
}

TEST_F(HttpTest, ManyRequestsRunTogetherAndUnfinishedOnesCanBeDropped) {
  std::vector<HttpRequest> slow;
  for (int i = 0; i < 4; ++i) slow.push_back(HttpRequest::Get(server_.Url("/slow")));
  std::vector<HttpRequest> quick;
  // Odd indexes ask for /hello and even ones for /missing, which is why 200 and 404 alternate in
  // the check below.
  for (int i = 0; i < 8; ++i) quick.push_back(HttpRequest::Get(server_.Url(i % 2 ? "/hello" : "/missing")));
  for (size_t i = 0; i < quick.size(); ++i) {
    const HttpResponse r = Await(quick[i]);
    EXPECT_EQ(r.status, i % 2 ? 200 : 404);
  }
  for (const HttpRequest& r : slow) EXPECT_FALSE(r.IsDone());  // still waiting for the slow server
  // Asking for the response early does not block; it returns an error that says so.
  EXPECT_EQ(slow[0].Response().error, "the request is still running");
  slow.clear();  // cancelled, not waited for
  HttpRequest after = HttpRequest::Get(server_.Url("/hello"));
  EXPECT_TRUE(Await(after).ok);
}

}  // namespace
}  // namespace bb::platform
