#include "platform/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <string>
#include <thread>

#include "platform/log.h"

extern char** environ;

namespace bb::platform {

namespace {

// The address as it may appear in the log: no control characters that could
// forge or break log lines.
std::string Printable(std::string_view url) {
  std::string out;
  for (char c : url.substr(0, 200)) out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
  return out;
}

}  // namespace

bool Browser::IsWebAddress(std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = url.substr(colon + 3);
  if (rest.empty() || rest.front() == '/') return false;  // no host
  for (char c : url) {
    if (std::iscntrl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool Browser::OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Only http and https addresses are opened in the browser; refused: " + Printable(url));
    return false;
  }
  std::string program = "xdg-open";
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Error("Could not start xdg-open: " + std::string(std::strerror(rc)));
    return false;
  }
  // Reaped in the background so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace bb::platform
