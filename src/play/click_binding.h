#pragma once
// Ties a script's handler to the Button on the script's own object (when
// there is one) for as long as the script lives.

#include <functional>

#include "platform/game_object.h"
#include "platform/ui/button.h"

namespace bb {

class ClickBinding {
 public:
  ClickBinding() = default;
  ClickBinding(const ClickBinding&) = delete;
  ClickBinding& operator=(const ClickBinding&) = delete;
  ~ClickBinding() { Unbind(); }

  // False when the object has no Button.
  bool Bind(platform::GameObject& object, std::function<void()> handler) {
    Unbind();
    button_ = object.GetComponent<platform::Button>();
    if (!button_) return false;
    id_ = button_->onClick.Add(std::move(handler));
    return true;
  }
  // Call from OnDestroy: the button may go first when the whole object goes.
  void Unbind() {
    if (button_) button_->onClick.Remove(id_);
    button_ = nullptr;
  }

 private:
  platform::Button* button_ = nullptr;
  platform::ListenerId id_ = 0;
};

}  // namespace bb
