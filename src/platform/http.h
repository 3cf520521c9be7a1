#pragma once
// HTTP GET of text (tournament lists and documents, region lookups). A request
// runs in the background and a timed routine waits for it; tools use the
// blocking form.
//
//   Routine FetchList() {
//     HttpRequest request = HttpRequest::Get(address);
//     co_await request;                       // or WaitUntil([&] { return request.IsDone(); })
//     const HttpResponse& r = request.Response();
//     if (!r.ok) Log::Error("Error .. " + r.error);
//   }
//
// Only http and https addresses are fetched, redirects included. Limits, all
// settable: connecting 5 s, the whole request 20 s, at most 5 redirects, an
// answer of at most 8 MiB. TLS peers are verified. Every failure, a status
// other than 2xx included, comes back as `error`, a text ready for the log.
// Destroying a request that is still running cancels it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/routine.h"

namespace bb::platform {

struct HttpOptions {
  int connectTimeoutMs = 5000;
  int timeoutMs = 20000;
  std::size_t maxBytes = 8u * 1024u * 1024u;
  int maxRedirects = 5;
};

struct HttpResponse {
  bool ok = false;     // a 2xx answer within every limit
  long status = 0;     // the last answer's HTTP status; 0 when none came
  std::string text;    // the body; kept for error statuses, empty after other failures
  std::string error;   // empty when ok
  std::string date;    // the last answer's Date header as sent; empty when it had none
};

struct HttpTransfer;

class HttpRequest {
 public:
  static HttpRequest Get(std::string url, HttpOptions options = {});

  HttpRequest() = default;
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  bool IsDone() const;
  // Valid once IsDone().
  const HttpResponse& Response() const;

  // co_await request; inside a Routine: resumes on the first frame after it is done.
  bool await_ready() const { return IsDone(); }
  bool await_suspend(Routine::Handle handle) const;
  void await_resume() const {}

 private:
  void Cancel();
  std::shared_ptr<HttpTransfer> transfer_;
};

// Seconds since 1970 (UTC) of an HTTP date such as a Date header's
// "Sun, 06 Nov 1994 08:49:37 GMT"; nothing when it does not read as one.
std::optional<std::int64_t> HttpDateSeconds(std::string_view text);

// Blocks the calling thread until the answer or a failure.
HttpResponse HttpGet(std::string_view url, const HttpOptions& options = {});

}  // namespace bb::platform
