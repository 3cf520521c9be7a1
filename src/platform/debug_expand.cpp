/*
 * Colours debug lines and drops them unless the flag that Tick maintains is open.
 */
#include "platform/debug_expand.h"

#include "platform/log.h"

namespace bb::platform {

void DebugExpand::Log(std::string_view text) {
  if (!CanDebug) return;
  Log::Info("<color=#00ff00>" + std::string(text) + "</color>");
}

void DebugExpand::LogError(std::string_view text) {
  if (!CanDebug) return;
  Log::Error("<color=#ff0000>" + std::string(text) + "</color>");
}

void DebugExpand::Tick(double unscaledTime) {
  if (firstFrame_) {
    // The first frame keeps the initial open flag.
    firstFrame_ = false;
    // The interval counts from here: after a first frame at 0.03 s, the flag reopens on the first
    // frame at or after 3.03 s.
    lastOpen_ = unscaledTime;
    return;
  }
  if (unscaledTime - lastOpen_ >= 3.0) {
    CanDebug = true;
    lastOpen_ = unscaledTime;
  } else {
    CanDebug = false;
  }
}

void DebugExpand::Reset() {
  CanDebug = true;
  lastOpen_ = 0;
  firstFrame_ = true;
}

}  // namespace bb::platform
