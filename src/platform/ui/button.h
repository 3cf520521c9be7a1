#pragma once
// A button with an optional caption: clicked by the pointer (press and release
// over it) or by Return / Space / the pad's A while it has the focus.

#include "platform/event.h"
#include "platform/ui/widget.h"

namespace bb::platform {

class Button : public Widget {
 public:
  Button() = default;
  explicit Button(std::string caption) : text(std::move(caption)) { textStyle.hAlign = HAlign::Center; }
  std::string text;
  TextStyle textStyle{{}, 34, HAlign::Center, VAlign::Middle};
  Event<> onClick;

  void OnPointerUp(Vec2 position, bool inside) override;
  void OnSubmit() override;
  void Emit(const DrawContext& ctx) override;
};

}  // namespace bb::platform
