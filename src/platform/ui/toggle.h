#pragma once
// An on/off box with a caption; a click or Return flips it.

#include "platform/event.h"
#include "platform/ui/widget.h"

namespace bb::platform {

class Toggle : public Widget {
 public:
  Toggle() = default;
  explicit Toggle(std::string caption, bool on = false) : text(std::move(caption)), isOn_(on) {}
  std::string text;
  TextStyle textStyle{{}, 32, HAlign::Left, VAlign::Middle};
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetOn(bool on);          // runs onValueChanged when it changes
  void SetOnSilently(bool on);  // does not

  void OnPointerUp(Vec2 position, bool inside) override;
  void OnSubmit() override;
  void Emit(const DrawContext& ctx) override;

 private:
  bool isOn_ = false;
};

}  // namespace bb::platform
