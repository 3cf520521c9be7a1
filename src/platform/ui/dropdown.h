#pragma once
// A drop-down choice: shows the chosen option; a click or Return opens the
// list below it, where a click or Return chooses (up / down move the
// highlight) and a click outside or Escape closes it unchanged.

#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/ui/widget.h"

namespace bb::platform {

class Dropdown : public Widget {
 public:
  std::vector<std::string> options;
  TextStyle textStyle{{}, 32, HAlign::Left, VAlign::Middle};
  Event<int> onValueChanged;

  // The chosen option's index; -1 for none.
  int value() const { return value_; }
  void SetValue(int index);          // onValueChanged when it changes
  void SetValueSilently(int index);  // without
  const std::string& captionText() const;
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);

  bool expanded() const { return expanded_; }
  int highlighted() const { return highlighted_; }
  void Show();
  void Hide();
  Rect OptionRect(int index) const;
  // A press anywhere while the list is open (UiInput sends it).
  void PressWhileOpen(Vec2 position);

  void OnPointerUp(Vec2 position, bool inside) override;
  void OnSubmit() override;
  bool OnCancel() override;
  bool OnMove(MoveDirection direction) override;
  void OnDeselect() override { Hide(); }
  void Emit(const DrawContext& ctx) override;

 protected:
  void OnDisable() override;

 private:
  int Clamped(int index) const;
  int value_ = -1;
  int highlighted_ = -1;
  bool expanded_ = false;
};

}  // namespace bb::platform
