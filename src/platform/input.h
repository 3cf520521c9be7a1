#pragma once
// Keyboard input by key name, with went-down / held / went-up per frame.
// Backends, tests and the autoplay player all feed the same queue; queued
// changes take effect at the input step of the next frame.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bb::platform {

class Input {
 public:
  // Queried by scripts during a frame.
  bool GetKeyDown(std::string_view key) const;
  bool GetKey(std::string_view key) const;
  bool GetKeyUp(std::string_view key) const;
  bool anyKeyDown() const { return anyDown_; }
  // The keys that went down this frame, in the order they were pressed.
  const std::vector<std::string>& KeysDownThisFrame() const { return downOrder_; }

  // Fed by backends and tests.
  void QueueKeyDown(std::string_view key);
  void QueueKeyUp(std::string_view key);
  // Down on the next frame, up on the one after.
  void Tap(std::string_view key);

  // Called by the engine at the input step.
  void BeginFrame();

 private:
  struct KeyState {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  struct Change {
    std::string key;
    bool down;
    int delay;  // frames to wait before applying
  };
  const KeyState* Find(std::string_view key) const;

  std::unordered_map<std::string, KeyState> keys_;
  std::vector<Change> queue_;
  std::vector<std::string> downOrder_;
  bool anyDown_ = false;
};

}  // namespace bb::platform
