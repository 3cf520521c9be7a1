#pragma once
// The player's experience total, kept in the stored settings under
// "PLAYER_EXP". It only grows. One instance survives scene changes.
// It also keeps the player's run statistics: each StatKind under
// "STAT_<kind>" and the time played under "STAT_PlayTime" (seconds). A run
// reports often (every beat struck), so the reports are gathered in memory and
// written by SaveStats: at the end of a run, and when the store goes.

#include <array>
#include <string>

#include "progress/stat_kind.h"
#include "platform/single_instance.h"

namespace bb {

class ExperienceStore : public platform::SingleInstance<ExperienceStore> {
 public:
  static constexpr const char* kKey = "PLAYER_EXP";
  static constexpr const char* kPlayTimeKey = "STAT_PlayTime";
  static constexpr int kStatCount = static_cast<int>(StatKind::KilledDisc) + 1;

  // False for a run that is only watched (a replay): it reports nothing.
  bool recordsStats = true;

  void AddExperience(int delta);
  int GetExperience() const;
  // BeatCombo and ScoreHitted keep the best count reported; every other
  // kind adds its count up. Counts of 0 or less change nothing.
  void ReportStat(StatKind type, int count);
  void ReportPlayTime(float seconds);
  // Writes what was reported since the last save.
  void SaveStats();
  int reportedStats() const { return reportedStats_; }

  static std::string StatKey(StatKind type);
  // The stored value with what is not yet saved, for the profile to show.
  int Stat(StatKind type) const;
  float PlayTime() const;
  // The stored values alone (no store needed).
  static int StoredStat(StatKind type);
  static float StoredPlayTime();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static bool KeepsBest(StatKind type);

  int reportedStats_ = 0;
  std::array<int, kStatCount> pending_{};
  std::array<bool, kStatCount> changed_{};
  float pendingPlayTime_ = 0;
};

}  // namespace bb
