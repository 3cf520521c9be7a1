/*
 * Runs a drop-down list: a selected index, an open or closed state, and a highlight that moves
 * separately until confirmed. Show and Hide keep UiInput's record of the open list in step with
 * expanded_. A choice by pointer or submit goes through SetValue, which notifies listeners only on
 * a real change.
 */
#include "platform/ui/dropdown.h"

#include "platform/ui/ui_input.h"

namespace bb::platform {

// Maps any index to a valid one, or to -1 for no selection: with three options, 7 becomes 2 and -5
// becomes -1.
int Dropdown::Clamped(int index) const {
  if (options.empty() || index < 0) return -1;
  return index >= static_cast<int>(options.size()) ? static_cast<int>(options.size()) - 1 : index;
}

void Dropdown::SetValue(int index) {
  index = Clamped(index);
  if (index == value_) return;
  // Stored before the event fires, so listeners that read the value see the new one.
  value_ = index;
  onValueChanged.Invoke(index);
}

void Dropdown::SetValueSilently(int index) { value_ = Clamped(index); }

const std::string& Dropdown::captionText() const {
  // Static, so the returned reference stays valid when nothing is selected.
  static const std::string none;
  return value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : none;
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = -1;
  Hide();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  const bool wasEmpty = options.empty();
  options.insert(options.end(), more.begin(), more.end());
  // The first options added to an empty list select entry 0 without firing onValueChanged.
  if (wasEmpty && !options.empty() && value_ < 0) value_ = 0;
}

void Dropdown::Show() {
  if (expanded_ || !IsUsable() || options.empty()) return;
  expanded_ = true;
  highlighted_ = value_ >= 0 ? value_ : 0;
  if (UiInput* ui = UiInput::Current()) ui->SetOpenDropdown(this);
}

void Dropdown::Hide() {
  if (!expanded_) return;
  expanded_ = false;
  // Clears the record only if it still names this list, as another may have opened since.
  if (UiInput* ui = UiInput::Current(); ui && ui->openDropdown() == this) ui->SetOpenDropdown(nullptr);
}

void Dropdown::OnDisable() {
  // Closing first keeps UiInput from holding on to a disabled list.
  Hide();
  Widget::OnDisable();
}

Rect Dropdown::OptionRect(int index) const {
  const Rect r = ScreenRect();
  // Rows hang below the closed box at its own height: with y 100 and h 50, option 0 starts at 150
  // and option 1 at 200.
  return {r.x, r.y + r.h * static_cast<float>(index + 1), r.w, r.h};
}

void Dropdown::PressWhileOpen(Vec2 position) {
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    if (OptionRect(i).Contains(position)) {
      // Closed before the value changes, so listeners run with the list already shut; OnSubmit
      // keeps the same order.
      Hide();
      SetValue(i);
      return;
    }
  }
  // A press outside every row closes the list and keeps the value.
  Hide();
}

void Dropdown::OnPointerUp(Vec2, bool inside) {
  if (inside && IsUsable()) Show();
}

void Dropdown::OnSubmit() {
  if (!expanded_) {
    Show();
    return;
  }
  const int choice = highlighted_;
  Hide();
  SetValue(choice);
}

bool Dropdown::OnCancel() {
  if (!expanded_) return false;
  Hide();
  return true;
}

bool Dropdown::OnMove(MoveDirection direction) {
  if (!expanded_) return false;
  const int n = static_cast<int>(options.size());
  if (direction == MoveDirection::Down && highlighted_ + 1 < n) ++highlighted_;
  if (direction == MoveDirection::Up && highlighted_ > 0) --highlighted_;
  // An open list consumes every move, even sideways or at either end, where the highlight stops
  // instead of wrapping.
  return true;
}

void Dropdown::Emit(const DrawContext& ctx) {
  const Rect r = ScreenRect();
  EmitBackground(ctx, r);
  const float pad = r.h * 0.3f;
  // The width leaves room for the arrow: at w 300 and h 40 the caption ends at 262 and the arrow
  // starts at 276.
  EmitText(ctx, {r.x + pad, r.y, r.w - 2.5f * pad - r.h * 0.5f, r.h}, captionText(), textStyle, textColor);
  DrawItem arrow;  // a small marker for "there is a list"
  arrow.dst = {r.x + r.w - pad - r.h * 0.3f, r.y + r.h * 0.4f, r.h * 0.3f, r.h * 0.2f};
  arrow.color = Tinted(accent);
  arrow.source = this;
  ctx.Add(std::move(arrow));
  // Rows go to the overlay list instead of ctx.Add; without an overlay they are not drawn.
  if (!expanded_ || !ctx.overlay) return;
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    const Rect o = OptionRect(i);
    DrawItem bg;
    bg.dst = o;
    bg.color = Tinted(i == highlighted_ ? accent : Color{0.16f, 0.17f, 0.22f, 0.97f});
    bg.source = this;
    ctx.overlay->push_back(std::move(bg));
    DrawItem t;
    t.kind = DrawItem::Kind::Text;
    t.dst = {o.x + pad, o.y, o.w - 2 * pad, o.h};
    t.text = options[static_cast<size_t>(i)];
    t.style = textStyle;
    t.color = Tinted(textColor);
    t.source = this;
    ctx.overlay->push_back(std::move(t));
  }
}

}  // namespace bb::platform
