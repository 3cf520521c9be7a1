#pragma once
// The stored settings a run from the command line plays with. A player's own
// run uses the store itself. A run of the built-in player, or a headless one
// nobody plays, reads a copy instead: it sees the player's settings and
// bindings, but the experience, unlocks and scores it earns never reach the
// player's profile (unless it is asked to keep them).

#include <filesystem>

namespace bb {

class RunProfile {
 public:
  // Opens the stored settings in `store`, or a copy of them when `scratch`.
  RunProfile(const std::filesystem::path& store, bool scratch);
  ~RunProfile();
  RunProfile(const RunProfile&) = delete;
  RunProfile& operator=(const RunProfile&) = delete;

  // Whether the run's store is a copy.
  bool scratch() const { return !copyFolder_.empty(); }

 private:
  std::filesystem::path copyFolder_;
};

}  // namespace bb
