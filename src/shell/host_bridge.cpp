#include "shell/host_bridge.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/system_info.h"

namespace bb {
namespace {

std::vector<int>& Sent() {
  static std::vector<int> codes;
  return codes;
}

}  // namespace

void HostBridge::Send(int code) {
  Sent().push_back(code);
  platform::Log::Info("Host event " + std::to_string(code));
  // A desktop build has no host application: the code goes nowhere. An Android build
  // calls the host activity's "UnitySendToAndroidWithItemInfo" here.
  if (platform::SystemInfo::platform() != platform::Platform::Android) return;
}

const std::vector<int>& HostBridge::sent() { return Sent(); }

void AdManager::Awake() {
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
}

void AdManager::PlayAD() {
  platform::Log::Info("LXS");
  HostBridge::Send(SendToAndroid::OptionScene);
}

}  // namespace bb
