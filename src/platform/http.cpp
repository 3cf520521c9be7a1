/*
 * Performs HTTP GETs, either blocking the caller (HttpGet) or in the background on one worker
 * thread (HttpRequest). Both use Prepare to set up a curl handle and Finish to turn curl's result
 * into a response. A background transfer is shared by pointer between the request and the worker;
 * once it is handed over, the worker alone changes its response, and setting `done` publishes it
 * to readers. Cancelling only sets a flag and wakes the worker, which then ends the transfer.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

namespace bb::platform {

// One GET: its curl handle, what has arrived, and the outcome once done.
struct HttpTransfer {
  std::string url;
  HttpOptions options;
  CURL* easy = nullptr;
  std::string body;
  std::string date;
  bool tooLarge = false;
  // curl is given pointers to this buffer and to the struct itself, so a transfer must stay at one
  // address while its handle is in use.
  char errorText[CURL_ERROR_SIZE] = {};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  HttpResponse response;  // written before `done` is set, read after

  ~HttpTransfer() {
    // The handle must have left the multi handle by now; the worker removes it before letting go
    // of a transfer.
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsWebAddress(std::string_view url) {
  std::string scheme;
  for (char c : url.substr(0, url.find(':'))) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (scheme == "http" || scheme == "https") && url.substr(scheme.size()).starts_with("://");
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const size_t bytes = size * count;
  // Checked before appending, so the body never exceeds maxBytes: with a limit of 1000 and 900
  // held, a chunk of 200 is refused whole. This also covers answers that declare no length.
  if (t->body.size() + bytes > t->options.maxBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, bytes);
  return bytes;
}

// Keeps the Date header of the last answer (a redirect's answer is replaced by the next one's).
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    // If the final answer has no Date header, the date stays empty instead of keeping the
    // redirect's.
    t->date.clear();
  } else if (line.size() > 5 && (line[0] == 'D' || line[0] == 'd') && line.substr(1, 4) == "ate:") {
    line.remove_prefix(5);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    // The cap matches the longest text HttpDateSeconds accepts.
    t->date.assign(line.substr(0, 128));
  }
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes curl abort the transfer.
  return static_cast<HttpTransfer*>(user)->cancelled.load() ? 1 : 0;
}

bool Prepare(HttpTransfer& t) {
  if (!IsWebAddress(t.url)) {
    t.response.error = "only http and https addresses can be fetched: " + t.url;
    return false;
  }
  InitCurlOnce();
  t.easy = curl_easy_init();
  if (!t.easy) {
    t.response.error = "the HTTP client could not start";
    return false;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // IsWebAddress sees only the first address, so redirects need their own limit on protocols.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(t.options.maxRedirects));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.options.connectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.options.timeoutMs));
  // Refuses an answer early when its declared length is too large; OnBody handles the rest.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxBytes));
  // Keeps curl from using signals for timeouts, which don't mix with threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Beatbrawl/0.1");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  // Without this curl would not call OnProgress.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  return true;
}

// Status and date are filled in even when the transfer fails; the text is only set when curl
// succeeds.
void Finish(HttpTransfer& t, CURLcode code) {
  HttpResponse& r = t.response;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
  r.date = std::move(t.date);
  if (code == CURLE_OK) {
    r.text = std::move(t.body);
    // A 404 is a success to curl, so its body is kept in `text` while `ok` is false and `error` is
    // set.
    r.ok = r.status >= 200 && r.status < 300;
    if (!r.ok) r.error = "HTTP error " + std::to_string(r.status) + " from " + t.url;
    return;
  }
  // Tested first because a refusal by OnBody reaches here as a plain write error.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the answer from " + t.url + " is larger than " + std::to_string(t.options.maxBytes) + " bytes";
  } else if (t.cancelled) {
    r.error = "the request was cancelled";
  } else {
    // curl may leave the buffer empty, so the general text for the code stands in.
    r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    r.error += " (" + t.url + ")";
  }
}

// One thread drives every background request through a curl multi handle,
// so a request never holds a thread of its own and cancelling is prompt.
class HttpWorker {
 public:
  static HttpWorker& Instance() {
    static HttpWorker worker;
    return worker;
  }

  void Add(std::shared_ptr<HttpTransfer> t) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    // Ends the worker's poll at once, so a new request doesn't wait for the timeout.
    curl_multi_wakeup(multi_);
  }
  void Wake() { curl_multi_wakeup(multi_); }

 private:
  HttpWorker() {
    InitCurlOnce();
    // The multi handle must exist before the thread starts, because Run uses it straight away.
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
  }
  ~HttpWorker() {
    stop_ = true;
    curl_multi_wakeup(multi_);
    // After the join no other thread uses active_ or the multi handle, so both can be taken apart
    // here without a lock.
    thread_.join();
    for (auto& t : active_) curl_multi_remove_handle(multi_, t->easy);
    curl_multi_cleanup(multi_);
  }

  void Run() {
    while (!stop_) {
      TakeIncoming();
      // Runs after TakeIncoming and before the transfers are driven, so a request cancelled while
      // queued ends without touching the network.
      DropCancelled();
      int running = 0;
      curl_multi_perform(multi_, &running);
      CollectFinished();
      // Sleeps until there is network activity, a wakeup or one second has passed. A wakeup sent
      // before the poll begins is remembered, so none is lost between the steps.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void TakeIncoming() {
    std::vector<std::shared_ptr<HttpTransfer>> fresh;
    {
      std::lock_guard lock(mutex_);
      // Swapping keeps the lock short; the curl calls below run without it.
      fresh.swap(incoming_);
    }
    for (auto& t : fresh) {
      curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
      curl_multi_add_handle(multi_, t->easy);
      active_.push_back(std::move(t));
    }
  }

  void DropCancelled() {
    std::erase_if(active_, [&](const std::shared_ptr<HttpTransfer>& t) {
      if (!t->cancelled) return false;
      curl_multi_remove_handle(multi_, t->easy);
      // Whoever still waits on it (a routine holding a copy) sees it end.
      t->response.error = "the request was cancelled";
      t->done.store(true, std::memory_order_release);
      return true;
    });
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      const auto it = std::find_if(active_.begin(), active_.end(),
                                   [&](const std::shared_ptr<HttpTransfer>& t) { return t->easy == msg->easy_handle; });
      if (it == active_.end()) continue;
      // This copy keeps the transfer alive after the erase, since its HttpRequest may already be
      // gone.
      std::shared_ptr<HttpTransfer> t = *it;
      active_.erase(it);
      const CURLcode code = msg->data.result;  // read before the handle leaves the multi handle
      curl_multi_remove_handle(multi_, t->easy);
      Finish(*t, code);
      // Set last, with release order, so whoever sees it also sees the finished response.
      t->done.store(true, std::memory_order_release);
    }
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::shared_ptr<HttpTransfer>> incoming_;
  std::vector<std::shared_ptr<HttpTransfer>> active_;  // worker thread only
};

}  // namespace

HttpRequest HttpRequest::Get(std::string url, HttpOptions options) {
  HttpRequest request;
  request.transfer_ = std::make_shared<HttpTransfer>();
  HttpTransfer& t = *request.transfer_;
  t.url = std::move(url);
  t.options = options;
  if (!Prepare(t)) {
    // A request that can't start is done at once and never reaches the worker; the caller finds
    // the reason in Response.
    t.done = true;
    return request;
  }
  HttpWorker::Instance().Add(request.transfer_);
  return request;
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    // The old request is cancelled before its pointer is replaced, or it would run on with no
    // owner.
    Cancel();
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

HttpRequest::~HttpRequest() { Cancel(); }

// Returns without waiting. The request counts as running until the worker handles the flag, and
// one that finishes first keeps its normal result.
void HttpRequest::Cancel() {
  if (!transfer_ || transfer_->done.load(std::memory_order_acquire)) return;
  transfer_->cancelled = true;
  HttpWorker::Instance().Wake();
}

bool HttpRequest::IsDone() const { return !transfer_ || transfer_->done.load(std::memory_order_acquire); }

// Gives a fixed placeholder until `done` is set, so a half-written response is never exposed.
const HttpResponse& HttpRequest::Response() const {
  static const HttpResponse none{false, 0, {}, "no request was made", {}};
  static const HttpResponse running{false, 0, {}, "the request is still running", {}};
  if (!transfer_) return none;
  return IsDone() ? transfer_->response : running;
}

bool HttpRequest::await_suspend(Routine::Handle handle) const {
  // The condition holds its own pointer to the transfer, so a waiting routine still sees the end
  // if the HttpRequest is destroyed.
  WaitUntil wait([transfer = transfer_] { return !transfer || transfer->done.load(std::memory_order_acquire); });
  return wait.await_suspend(handle);
}

HttpResponse HttpGet(std::string_view url, const HttpOptions& options) {
  HttpTransfer t;
  t.url = std::string(url);
  t.options = options;
  if (!Prepare(t)) return t.response;
  Finish(t, curl_easy_perform(t.easy));
  return t.response;
}

std::optional<std::int64_t> HttpDateSeconds(std::string_view text) {
  if (text.empty() || text.size() > 128) return std::nullopt;
  // curl_getdate needs a terminated string, which a string_view doesn't promise.
  const std::string copy(text);
  const time_t at = curl_getdate(copy.c_str(), nullptr);
  // curl reports unreadable text as -1; dates before 1970 are turned away by the same test.
  if (at < 0) return std::nullopt;
  return static_cast<std::int64_t>(at);
}

}  // namespace bb::platform
