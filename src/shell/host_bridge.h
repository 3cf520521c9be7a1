#pragma once
// The calls to a host application around the game (a store's own code on
// Android): one integer code per event. Off Android nothing is sent; every
// code is logged. AdManager is the game's one place for saying that an advert
// may be shown now.

#include <vector>

#include "platform/single_instance.h"

namespace bb {

struct SendToAndroid {
  static constexpr int MenuScene = 0;    // the settings screen has started (banner)
  static constexpr int OptionScene = 1;  // an advert may be shown
  static constexpr int ExitBtn = 23;     // Escape/back while the settings are up (Android)
  static constexpr int PrivacyPolicy = 52;
  static constexpr int MoreGames = 53;
};

class HostBridge {
 public:
  // Logs the code and, on Android, hands it to the host.
  static void Send(int code);
  // Every code sent in this run (tests, tools).
  static const std::vector<int>& sent();
};

class AdManager : public platform::SingleInstance<AdManager> {
 public:
  void PlayAD();

 protected:
  void Awake() override;
};

}  // namespace bb
