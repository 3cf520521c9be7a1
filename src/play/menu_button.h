#pragma once
// The button back to the main menu, from any scene (a paused run included);
// clicks of the Button on its object call LoadMenu.

#include "platform/game_object.h"
#include "play/click_binding.h"

namespace bb {

class MenuButton : public platform::Behaviour {
 public:
  // Time runs again (a paused run stopped it) before the menu loads.
  void LoadMenu();

 protected:
  void Awake() override {
    click_.Bind(gameObject(), [this] { LoadMenu(); });
  }
  void OnDestroy() override { click_.Unbind(); }

 private:
  ClickBinding click_;
};

}  // namespace bb
