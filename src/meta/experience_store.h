#pragma once
// The player's experience total, kept in the stored settings under
// "PLAYER_EXP". It only grows. One instance survives scene changes.

#include "meta/stat_kind.h"
#include "platform/single_instance.h"

namespace bb {

class ExperienceStore : public platform::SingleInstance<ExperienceStore> {
 public:
  static constexpr const char* kKey = "PLAYER_EXP";

  void AddExperience(int delta);
  int GetExperience() const;
  // Statistics hook: there is no statistics service behind it in this build;
  // it changes nothing in the game.
  void ReportStat(StatKind type, int count);
  int reportedStats() const { return reportedStats_; }

 protected:
  void Awake() override;

 private:
  int reportedStats_ = 0;
};

}  // namespace bb
