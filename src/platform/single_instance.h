#pragma once
// Scripts that must exist once keep themselves in a static Instance when they
// are created; a second copy destroys its object. Derive with the script's own
// type: class LevelManager : public SingleInstance<LevelManager>.

#include "platform/engine.h"

namespace bb::platform {

template <class T>
class SingleInstance : public Behaviour {
 public:
  static inline T* Instance = nullptr;

 protected:
  // Call first thing in Awake; false means this copy is a duplicate and is
  // being destroyed, so Awake should return at once.
  bool ClaimInstance() {
    if (Instance && Instance != static_cast<T*>(this)) {
      duplicate_ = true;
      gameObject().engine().Destroy(&gameObject());
      return false;
    }
    Instance = static_cast<T*>(this);
    self_ = this;
    return true;
  }
  bool isDuplicate() const { return duplicate_; }

  ~SingleInstance() override {
    if (self_ == this) {
      Instance = nullptr;
      self_ = nullptr;
    }
  }

 private:
  // The claiming copy as a plain base pointer: compared in the destructor,
  // where the derived part is already gone.
  static inline const Behaviour* self_ = nullptr;
  bool duplicate_ = false;
};

}  // namespace bb::platform
