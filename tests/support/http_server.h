#pragma once
// A real HTTP server on 127.0.0.1 for the length of a test, on a free port.

#include <httplib.h>

#include <functional>
#include <string>
#include <thread>

namespace bb::test {

class LocalHttpServer {
 public:
  // `routes` adds the handlers before the server starts listening.
  explicit LocalHttpServer(const std::function<void(httplib::Server&)>& routes);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace bb::test
