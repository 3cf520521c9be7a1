#pragma once
// Throttled debug messages: lines pass only while CanDebug is set. The flag
// starts set, is cleared on the next frame and is set again for one frame
// each time 3 seconds have passed, so per-frame traces cost one line every 3 s.

#include <sstream>
#include <string>
#include <string_view>

namespace bb::platform {

class DebugExpand {
 public:
  static inline bool CanDebug = true;

  static void Log(std::string_view text);       // green information line
  static void LogError(std::string_view text);  // red error line

  // Called by the engine once per frame with the unscaled time in seconds.
  static void Tick(double unscaledTime);
  static void Reset();

  // "[a, b, c]" for any iterable of printable items.
  template <class Container>
  static std::string Expand(const Container& items) {
    std::ostringstream out;
    out << '[';
    bool first = true;
    for (const auto& item : items) {
      if (!first) out << ", ";
      out << item;
      first = false;
    }
    out << ']';
    return out.str();
  }

 private:
  static inline double lastOpen_ = 0;
  static inline bool firstFrame_ = true;
};

}  // namespace bb::platform
