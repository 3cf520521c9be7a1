/*
 * Turns one frame of input into calls on widgets: the mouse first, then the touches, then keys and
 * gamepads. Each pointer has an entry in pointers_ from press to release, naming the widget
 * pressed and the one that follows the drag. Hit tests walk the screen graphics from the top down,
 * then climb from the graphic found to its nearest widget. The widgets are held here as plain
 * pointers, so Forget has to be called before one is destroyed.
 */
#include "platform/ui/ui_input.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/dropdown.h"
#include "platform/ui/scroll_view.h"

namespace bb::platform {
namespace {

UiInput* gCurrent = nullptr;

// A higher order comes first; among equals the higher serial does.
std::vector<Graphic*> ScreenGraphicsTopFirst() {
  std::vector<Graphic*> g;
  for (Graphic* x : Graphic::All())
    if (x->space == Space::Screen) g.push_back(x);
  std::stable_sort(g.begin(), g.end(), [](const Graphic* a, const Graphic* b) {
    return a->order != b->order ? a->order > b->order : a->serial() > b->serial();
  });
  return g;
}

// Starts at the object itself and climbs, so a press on a child graphic, such as a label, counts
// for the widget around it.
Widget* WidgetOf(GameObject* o) {
  for (; o; o = o->parent())
    if (auto* w = o->GetComponent<Widget>()) return w;
  return nullptr;
}

// Starts at the parent, so it does not return `w` itself; the wheel loop in Process relies on this
// to move outwards.
Widget* DragAncestor(Widget* w) {
  for (GameObject* o = w->gameObject().parent(); o; o = o->parent()) {
    auto* a = o->GetComponent<Widget>();
    if (a && a->WantsDrag() && a->IsUsable()) return a;
  }
  return nullptr;
}

}  // namespace

UiInput::UiInput() { gCurrent = this; }
UiInput::~UiInput() {
  // Another UiInput may have become current since, and must stay so.
  if (gCurrent == this) gCurrent = nullptr;
}
UiInput* UiInput::Current() { return gCurrent; }

void UiInput::SetSelected(Widget* widget) {
  if (widget == selected_) return;
  Widget* old = selected_;
  // Changed before the callbacks, so selected() already names the new widget while the old one
  // handles OnDeselect.
  selected_ = widget;
  if (old) old->OnDeselect();
  if (widget) widget->OnSelect();
}

void UiInput::FocusByKeys(Widget* widget) {
  SetSelected(widget);
  if (!widget) return;
  // Keys and pads can reach a list row out of sight: bring it into view. (Not
  // for the pointer: a row moving under it would lose its click.)
  for (GameObject* o = widget->gameObject().parent(); o; o = o->parent())
    if (auto* view = o->GetComponent<ScrollView>()) view->ScrollIntoView(widget->ScreenRect());
}

// Clears the pointers without calling OnDeselect or any other method of the widget. The entries in
// pointers_ stay, but with nothing to notify when they move or are released.
void UiInput::Forget(const Widget* widget) {
  if (selected_ == widget) selected_ = nullptr;
  if (hovered_ == widget) hovered_ = nullptr;
  if (firstSelected == widget) firstSelected = nullptr;
  if (openDropdown_ == widget) openDropdown_ = nullptr;
  for (auto& [id, p] : pointers_) {
    if (p.press == widget) p.press = nullptr;
    if (p.drag == widget) p.drag = nullptr;
  }
}

Graphic* UiInput::HitGraphic(Vec2 position) const {
  for (Graphic* g : ScreenGraphicsTopFirst()) {
    if (!g->catchesPointer || !g->Visible() || !g->ReceivesPointer()) continue;
    if (!g->HitTest(position)) continue;
    // The parts of a row scrolled out of its view lie outside the clip, so they must not catch the
    // pointer.
    if (auto clip = g->ClipFromParents(); clip && !clip->Contains(position)) continue;
    return g;
  }
  return nullptr;
}

Widget* UiInput::HitWidget(Vec2 position) const {
  Graphic* g = HitGraphic(position);
  if (!g) return nullptr;
  Widget* w = WidgetOf(&g->gameObject());
  return w && w->IsUsable() ? w : nullptr;
}

std::vector<Widget*> UiInput::UsableWidgets() const {
  std::vector<Widget*> out;
  for (Graphic* g : Graphic::All()) {
    auto* w = dynamic_cast<Widget*>(g);
    if (w && w->navigable && w->IsUsable() && w->Visible() && w->ReceivesPointer()) out.push_back(w);
  }
  return out;
}

// Scores the distance along the direction plus 2.5 times the distance to the side, lowest first.
// Moving right, a widget at (100, 40) from the centre scores 200 and loses to one at (180, 0) with
// 180.
Widget* UiInput::FindNeighbour(const Widget& from, MoveDirection direction) const {
  const Vec2 c = from.ScreenRect().Center();
  Widget* best = nullptr;
  float bestScore = 0;
  for (Widget* w : UsableWidgets()) {
    if (w == &from) continue;
    const Vec2 d = w->ScreenRect().Center() - c;
    float along = 0, across = 0;
    switch (direction) {
      case MoveDirection::Left: along = -d.x, across = d.y; break;
      case MoveDirection::Right: along = d.x, across = d.y; break;
      case MoveDirection::Up: along = -d.y, across = d.x; break;
      case MoveDirection::Down: along = d.y, across = d.x; break;
    }
    // Leaves out widgets that lie behind or level with the starting one.
    if (along <= 1.0f) continue;
    // Straight ahead beats nearer but off to the side.
    const float score = along + 2.5f * std::fabs(across);
    if (!best || score < bestScore) {
      best = w;
      bestScore = score;
    }
  }
  return best;
}

void UiInput::Process(const Input& input) {
  // Pointers: the mouse and every finger.
  if (input.mousePresent()) {
    const Vec2 m = input.mousePosition();
    Widget* hover = HitWidget(m);
    if (hover != hovered_) {
      if (hovered_) hovered_->hovered_ = false;
      hovered_ = hover;
      if (hover) hover->hovered_ = true;
    }
    if (input.GetMouseButtonDown(0)) PointerDown(-1, m);
    // Also run in the frame of the release, so a drag gets its final position before PointerUp
    // ends it.
    if (input.GetMouseButton(0) || input.GetMouseButtonUp(0)) PointerMove(-1, m);
    if (input.GetMouseButtonUp(0)) PointerUp(-1, m);
    if (input.mouseScrollDelta() != 0) {
      // Climbs from the widget under the mouse to the first one that wants drags, so the wheel
      // works over a button inside a scroll view.
      for (Widget* w = HitWidget(m); w; w = DragAncestor(w)) {
        if (w->WantsDrag()) {
          w->OnScroll(input.mouseScrollDelta());
          break;
        }
      }
    }
  }
  for (const Touch& t : input.touches()) {
    if (t.phase == TouchPhase::Began) PointerDown(t.fingerId, t.position);
    if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Ended) PointerMove(t.fingerId, t.position);
    if (t.phase == TouchPhase::Ended) PointerUp(t.fingerId, t.position);
  }
  Navigate(input);
}

void UiInput::PointerDown(int id, Vec2 position) {
  Pointer p;
  p.start = p.last = position;
  if (openDropdown_) {
    // An open list takes the press wherever it lands: an option or closing.
    openDropdown_->PressWhileOpen(position);
    // Kept without a press or drag widget, so the moves and the release that follow reach nothing
    // beneath the list.
    pointers_[id] = p;
    return;
  }
  Widget* w = HitWidget(position);
  if (!w) {
    // A further finger on empty space leaves the focus alone while another pointer is down.
    if (id == -1 || pointers_.empty()) SetSelected(nullptr);
    pointers_[id] = p;
    return;
  }
  p.press = w;
  w->pressed_ = true;
  if (w->WantsDrag()) p.drag = w;
  if (w->navigable) SetSelected(w);
  // Stored before OnPointerDown runs, so a Forget called from there finds the entry and clears it.
  pointers_[id] = p;
  w->OnPointerDown(position);
}

void UiInput::PointerMove(int id, Vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  const Vec2 delta = position - p.last;
  if (delta.x == 0 && delta.y == 0) return;
  p.last = position;
  if (p.drag) {
    p.drag->OnDrag(position, delta);
    return;
  }
  if (!p.press) return;
  // A press that travels inside a scroll view becomes a scroll: the pressed
  // widget lets go without a click.
  const Vec2 moved = position - p.start;
  // One axis is enough: (12, 0) starts a scroll, while (11, 11) is still a press.
  if (std::fabs(moved.x) < kDragThreshold && std::fabs(moved.y) < kDragThreshold) return;
  if (Widget* scroller = DragAncestor(p.press)) {
    p.press->pressed_ = false;
    p.press->OnPointerUp(position, false);
    p.press = nullptr;
    p.drag = scroller;
    // The scroller starts from where the press began and then catches up in one drag, so the
    // distance covered before the threshold is not lost.
    scroller->OnPointerDown(p.start);
    scroller->OnDrag(position, moved);
  }
}

void UiInput::PointerUp(int id, Vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  const Pointer p = it->second;
  pointers_.erase(it);
  if (p.drag && p.drag != p.press) p.drag->OnEndDrag(position);
  if (p.press) {
    p.press->pressed_ = false;
    if (p.press == p.drag) p.press->OnEndDrag(position);
    // It counts as a click only if the pressed widget is still the one hit at the release point.
    p.press->OnPointerUp(position, HitWidget(position) == p.press);
  }
}

void UiInput::Move(MoveDirection direction) {
  // With no usable focus, the key only sets one: firstSelected if usable, else the topmost widget,
  // the leftmost among those of equal y.
  if (!selected_ || !selected_->IsUsable()) {
    Widget* first = firstSelected && firstSelected->IsUsable() ? firstSelected : nullptr;
    if (!first) {
      auto all = UsableWidgets();
      auto top = std::min_element(all.begin(), all.end(), [](Widget* a, Widget* b) {
        const Rect ra = a->ScreenRect(), rb = b->ScreenRect();
        return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
      });
      first = top == all.end() ? nullptr : *top;
    }
    FocusByKeys(first);
    return;
  }
  // The focused widget is asked first: a slider uses left and right for its value, and the focus
  // moves only if it declines.
  if (selected_->OnMove(direction)) return;
  if (Widget* next = FindNeighbour(*selected_, direction)) FocusByKeys(next);
}

void UiInput::Navigate(const Input& input) {
  if (selected_ && selected_->CapturesKeys()) {
    // While a text field is being edited, arrows, Tab, Return and Escape belong to it and none of
    // the navigation below runs.
    selected_->OnKeys(input);
    return;
  }
  auto pad = [&](const char* b) { return input.GetGamepadButtonDown(b); };
  if (input.GetKeyDown("LeftArrow") || pad("DPadLeft")) Move(MoveDirection::Left);
  if (input.GetKeyDown("RightArrow") || pad("DPadRight")) Move(MoveDirection::Right);
  if (input.GetKeyDown("UpArrow") || pad("DPadUp")) Move(MoveDirection::Up);
  if (input.GetKeyDown("DownArrow") || pad("DPadDown")) Move(MoveDirection::Down);
  for (const Gamepad& g : input.gamepads()) {
    // The stick moves once per push out of the dead zone (y is down-positive).
    const float x = g.GetAxis("LeftX"), y = g.GetAxis("LeftY");
    const bool out = std::fabs(x) > 0.5f || std::fabs(y) > 0.5f;
    bool& held = stickHeld_[g.id];
    if (out && !held) {
      // The stronger axis decides, horizontal on a tie: (0.7, -0.6) moves right.
      if (std::fabs(x) >= std::fabs(y)) Move(x < 0 ? MoveDirection::Left : MoveDirection::Right);
      else Move(y < 0 ? MoveDirection::Up : MoveDirection::Down);
    }
    held = out;
  }
  if (input.GetKeyDown("Tab")) {
    auto all = UsableWidgets();
    if (!all.empty()) {
      // Tab follows the order of UsableWidgets, not the layout, and wraps at both ends. If the
      // focused widget is not in the list, it starts at the first, or with Shift at the last.
      auto it = std::find(all.begin(), all.end(), selected_);
      const bool back = input.GetKey("LeftShift") || input.GetKey("RightShift");
      if (it == all.end()) it = back ? all.end() - 1 : all.begin();
      else if (back) it = it == all.begin() ? all.end() - 1 : it - 1;
      else it = (it + 1 == all.end()) ? all.begin() : it + 1;
      FocusByKeys(*it);
    }
  }
  // An open list takes Return and Escape ahead of the focused widget.
  Widget* target = openDropdown_ ? openDropdown_ : selected_;
  if (!target || !target->IsUsable()) return;
  if (input.GetKeyDown("Return") || input.GetKeyDown("KeypadEnter") || input.GetKeyDown("Space") || pad("A"))
    target->OnSubmit();
  if (input.GetKeyDown("Escape") || pad("B")) target->OnCancel();
}

}  // namespace bb::platform
