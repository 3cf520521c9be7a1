/*
 * Reads the steady clock unless a replacement source is set.
 */
#include "platform/monotonic_clock.h"

#include <chrono>
#include <mutex>

namespace bb::platform {
namespace {

std::mutex gMutex;
std::function<double()> gSource;

}  // namespace

double MonotonicSeconds() {
  {
    const std::lock_guard lock(gMutex);
    // The source runs with the mutex held, so it must not call either function here itself.
    if (gSource) return gSource();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetMonotonicSource(std::function<double()> source) {
  const std::lock_guard lock(gMutex);
  gSource = std::move(source);
}

}  // namespace bb::platform
