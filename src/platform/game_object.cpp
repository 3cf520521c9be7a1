/*
 * Keeps the active state of an object tree consistent and converts between local and world
 * placement. SetActive and SetParent both end in RefreshActive, which stores the new state, tells
 * the engine about the object's own behaviours and then descends to the children. The active state
 * is cached in each object, while world position, scale and turn are worked out from the ancestors
 * on every call.
 */
#include "platform/game_object.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"

namespace bb::platform {

Transform& Component::transform() const { return gameObject_->transform(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes, and no hook runs from here.
  if (destroyed_ || !gameObject().activeInHierarchy()) return;
  Engine& e = gameObject().engine();
  if (enabled) {
    e.ActivateBehaviour(this);
  } else if (live_) {
    // Cleared before the hook, so code reached from OnDisable already finds the behaviour not
    // live.
    live_ = false;
    OnDisable();
  }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  // A disabled behaviour may still start a routine; only an inactive object or a destroyed
  // behaviour is refused, with an empty handle.
  if (!gameObject().activeInHierarchy() || destroyed_) {
    Log::Warning("Routine couldn't be started because the object '" + gameObject().name() + "' is inactive");
    return {};
  }
  return gameObject().engine().routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { gameObject().engine().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { gameObject().engine().routines().StopAll(this); }

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::Attach(Behaviour* b) { engine_.RegisterBehaviour(b); }

template <class Fn>
static void VisitBehaviours(GameObject& o, const Fn& fn) {
  for (const auto& c : o.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) fn(b);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Nothing below can change if this object's state doesn't: a child that is switched off itself
  // stays off when its parent toggles, and its subtree is skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // An object awaiting destruction sends no notifications, but its flag and its children are still
  // updated.
  if (!pendingDestroy_) {
    VisitBehaviours(*this, [&](Behaviour* b) {
      if (now) {
        engine_.ActivateBehaviour(b);
      } else {
        engine_.DeactivateBehaviour(b);
      }
    });
  }
  for (GameObject* child : children_) child->RefreshActive(now);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // Gaining a parent ends persistence, and detaching later does not bring it back.
    persistent_ = false;
  }
  // The new parent may differ in active state, so the move itself can activate or deactivate the
  // whole subtree.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

float WorldTurn(const GameObject* object) {
  // A mirroring ancestor (one negative scale axis) turns the rotations below it
  // the other way, so a flipped figure is the mirror image of the unflipped one.
  float r = 0;
  for (const GameObject* o = object; o; o = o->parent()) {
    float sign = 1;
    // Only one negative axis mirrors; two make a half turn and leave the sign alone. With a parent
    // scaled (-1, 1) and turned 10, a child turned 30 gets -30 + 10 = -20.
    for (const GameObject* a = o->parent(); a; a = a->parent())
      if ((a->transform().localScale.x < 0) != (a->transform().localScale.y < 0)) sign = -sign;
    r += sign * o->transform().localRotation;
  }
  return r;
}

Vec3 GameObject::WorldScale() const {
  Vec3 s = transform_.localScale;
  for (const GameObject* p = parent_; p; p = p->parent_) {
    s.x *= p->transform_.localScale.x;
    s.y *= p->transform_.localScale.y;
    s.z *= p->transform_.localScale.z;
  }
  return s;
}

// Scales the local offset, turns it, then adds the parent's position. With a parent at (100, 0),
// scale 2 and turn 90, local (10, 0) becomes (20, 0), then (0, 20), then (100, 20).
Vec3 GameObject::WorldPosition() const {
  if (!parent_) return transform_.localPosition;
  const Vec3 origin = parent_->WorldPosition();
  const Vec3 scale = parent_->WorldScale();
  const float r = WorldTurn(parent_) * 3.14159265358979f / 180.0f;
  const float x = transform_.localPosition.x * scale.x;
  const float y = transform_.localPosition.y * scale.y;
  return {origin.x + x * std::cos(r) - y * std::sin(r), origin.y + x * std::sin(r) + y * std::cos(r),
          origin.z + transform_.localPosition.z * scale.z};
}

// Undoes WorldPosition in reverse order: subtract the origin, turn back, divide by the scale. An
// axis with zero scale has no inverse, so its local coordinate becomes 0.
void GameObject::SetWorldPosition(Vec3 world) {
  if (!parent_) {
    transform_.localPosition = world;
    return;
  }
  const Vec3 origin = parent_->WorldPosition();
  const Vec3 scale = parent_->WorldScale();
  const float r = -WorldTurn(parent_) * 3.14159265358979f / 180.0f;
  const float dx = world.x - origin.x, dy = world.y - origin.y;
  const float x = dx * std::cos(r) - dy * std::sin(r);
  const float y = dx * std::sin(r) + dy * std::cos(r);
  transform_.localPosition = {scale.x != 0 ? x / scale.x : 0, scale.y != 0 ? y / scale.y : 0,
                              scale.z != 0 ? (world.z - origin.z) / scale.z : 0};
}

}  // namespace bb::platform
