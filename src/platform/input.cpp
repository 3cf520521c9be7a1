#include "platform/input.h"

namespace bb::platform {

const Input::KeyState* Input::Find(std::string_view key) const {
  auto it = keys_.find(std::string(key));
  return it == keys_.end() ? nullptr : &it->second;
}

bool Input::GetKeyDown(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->down;
}

bool Input::GetKey(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->held;
}

bool Input::GetKeyUp(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->up;
}

void Input::QueueKeyDown(std::string_view key) { queue_.push_back({std::string(key), true, 0}); }
void Input::QueueKeyUp(std::string_view key) { queue_.push_back({std::string(key), false, 0}); }

void Input::Tap(std::string_view key) {
  queue_.push_back({std::string(key), true, 0});
  queue_.push_back({std::string(key), false, 1});
}

void Input::BeginFrame() {
  for (auto& [name, s] : keys_) {
    s.down = false;
    s.up = false;
  }
  downOrder_.clear();
  anyDown_ = false;
  std::vector<Change> later;
  for (auto& c : queue_) {
    if (c.delay > 0) {
      --c.delay;
      later.push_back(std::move(c));
      continue;
    }
    KeyState& s = keys_[c.key];
    if (c.down && !s.held) {
      s.held = true;
      s.down = true;
      anyDown_ = true;
      downOrder_.push_back(c.key);
    } else if (!c.down && s.held) {
      s.held = false;
      s.up = true;
    }
  }
  queue_ = std::move(later);
}

}  // namespace bb::platform
