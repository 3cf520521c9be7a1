#pragma once
// Events: listener lists with add, remove, remove-all and invoke.
// Listeners may add or remove listeners (themselves included) while the event
// is being invoked; a listener removed during an invoke is not called after.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace bb::platform {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Returns an id for Remove. An optional owner lets a script drop all of its
  // listeners at once with RemoveOwner.
  ListenerId Add(Fn fn, const void* owner = nullptr) {
    const ListenerId id = ++nextId_;
    // While invoking, the list must not reallocate under the running listener.
    (invoking_ > 0 ? pending_ : listeners_).push_back({id, owner, std::move(fn), false});
    return id;
  }

  // True when a listener was removed.
  bool Remove(ListenerId id) {
    return RemoveIf([id](const Listener& l) { return l.id == id; }, true) > 0;
  }

  // Number of listeners removed.
  int RemoveOwner(const void* owner) {
    return RemoveIf([owner](const Listener& l) { return l.owner == owner; }, false);
  }

  void RemoveAllListeners() {
    RemoveIf([](const Listener&) { return true; }, false);
  }

  size_t Count() const {
    size_t n = 0;
    for (const auto& l : listeners_) n += l.removed ? 0 : 1;
    for (const auto& l : pending_) n += l.removed ? 0 : 1;
    return n;
  }

  void Invoke(Args... args) {
    ++invoking_;
    // Listeners added during the invoke wait in pending_ and are not called this time.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (!listeners_[i].removed) listeners_[i].fn(args...);
    }
    if (--invoking_ == 0) Settle();
  }

 private:
  struct Listener {
    ListenerId id;
    const void* owner;
    Fn fn;
    bool removed;
  };

  template <class Pred>
  int RemoveIf(Pred pred, bool firstOnly) {
    int n = 0;
    for (auto* list : {&listeners_, &pending_}) {
      for (auto& l : *list) {
        if (!l.removed && pred(l)) {
          l.removed = true;
          ++n;
          if (firstOnly) break;
        }
      }
      if (firstOnly && n > 0) break;
    }
    if (invoking_ == 0) Settle();
    return n;
  }

  void Settle() {
    std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
    for (auto& l : pending_)
      if (!l.removed) listeners_.push_back(std::move(l));
    pending_.clear();
  }

  std::vector<Listener> listeners_;
  std::vector<Listener> pending_;
  ListenerId nextId_ = 0;
  int invoking_ = 0;
};

// An event that also keeps `listenerCount`: each added listener raises it, each
// removed one lowers it, and removing all listeners at once leaves it as it is.
// Listeners wired up by a scene's set-up are counted in `sceneListeners`.
// The analysis dispatch skips the work behind an event with no listeners.
template <class... Args>
class CountedEvent {
 public:
  using Fn = typename Event<Args...>::Fn;

  int listenerCount = 0;
  int sceneListeners = 0;

  ListenerId AddListener(Fn fn, const void* owner = nullptr) {
    ++listenerCount;
    return event_.Add(std::move(fn), owner);
  }
  void RemoveListener(ListenerId id) {
    if (event_.Remove(id)) --listenerCount;
  }
  void RemoveOwner(const void* owner) { listenerCount -= event_.RemoveOwner(owner); }
  void RemoveAllListeners() { event_.RemoveAllListeners(); }

  bool HasListeners() const { return listenerCount + sceneListeners > 0; }
  size_t ActualListeners() const { return event_.Count(); }
  void Invoke(Args... args) { event_.Invoke(args...); }

 private:
  Event<Args...> event_;
};

}  // namespace bb::platform
