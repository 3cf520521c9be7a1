#pragma once
// Opens web addresses in the player's browser (a tournament's buy-track link).

#include <string_view>

namespace bb::platform {

class Browser {
 public:
  // Only http and https addresses are opened, started as `xdg-open ADDRESS`
  // with an argument vector: no shell ever sees the address. Anything else is
  // refused with a log line. True when the opener was started.
  static bool OpenUrl(std::string_view url);
  // Whether OpenUrl would open it.
  static bool IsWebAddress(std::string_view url);
};

}  // namespace bb::platform
