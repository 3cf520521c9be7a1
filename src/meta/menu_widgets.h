#pragma once
// Building blocks of the menu screens: placing a graphic in design pixels
// (1920 x 1080) and the menus' button colours, with the focused button
// plainly lit so keyboard and gamepad players see where they are.

#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/ui/widget.h"

namespace bb::menu {

template <class T, class... A>
T* Put(platform::Engine& engine, const std::string& name, platform::GameObject* parent, platform::Rect r,
       A&&... args) {
  platform::GameObject* object = engine.CreateObject(name, parent);
  object->transform().localPosition = {r.x, r.y, 0};
  T* graphic = object->AddComponent<T>(std::forward<A>(args)...);
  graphic->rect = {0, 0, r.w, r.h};
  return graphic;
}

// The base colour is multiplied by the state's: a violet at rest, lighter
// under the pointer, gold with the focus.
inline void MenuColors(platform::Widget& widget) {
  widget.color = {1, 1, 1, 1};
  widget.colors.normal = {0.32f, 0.24f, 0.55f, 1};
  widget.colors.highlighted = {0.46f, 0.36f, 0.75f, 1};
  widget.colors.pressed = {0.6f, 0.5f, 0.2f, 1};
  widget.colors.selected = {0.9f, 0.68f, 0.18f, 1};
  widget.colors.disabled = {0.22f, 0.2f, 0.28f, 0.8f};
}

}  // namespace bb::menu
