/*
 * Gathers run statistics in memory and merges them into the stored settings on save, while
 * experience is written at once. Reports fill a pending slot and mark it changed; Stat and
 * PlayTime merge stored and pending values on reading, and SaveStats writes those same merged
 * values before emptying the slots. Best counts merge by maximum, the others by saturating
 * addition.
 */
#include "progress/experience_store.h"

#include <algorithm>

#include "platform/math.h"
#include "platform/prefs.h"

namespace bb {
namespace {

// Indexed by the StatKind value, so the order must match the enum. The names are also part of the
// stored keys: renaming one leaves its old value behind.
constexpr std::array<const char*, ExperienceStore::kStatCount> kStatNames = {
    "BeatCombo", "MobsAll",         "MobBasic",    "MobHeavy",     "MobJumper",  "MobBoss",   "GameWins",
    "GameLoss",  "ScoreHitted",     "BeatComboGlobal", "KilledSword", "KilledScythe", "KilledDisc"};

std::size_t Index(StatKind type) { return static_cast<std::size_t>(type); }

}  // namespace

void ExperienceStore::Awake() {
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
}

void ExperienceStore::OnDestroy() {
  if (!isDuplicate()) SaveStats();
}

void ExperienceStore::AddExperience(int delta) {
  platform::Prefs::SetInt(kKey, platform::SaturatingAdd(GetExperience(), delta));
}

int ExperienceStore::GetExperience() const { return platform::Prefs::GetInt(kKey, 0); }

bool ExperienceStore::KeepsBest(StatKind type) { return type == StatKind::BeatCombo || type == StatKind::ScoreHitted; }

std::string ExperienceStore::StatKey(StatKind type) { return std::string("STAT_") + kStatNames[Index(type)]; }

void ExperienceStore::ReportStat(StatKind type, int count) {
  // Counts every call, including those the next check drops.
  ++reportedStats_;
  if (!recordsStats || count <= 0 || Index(type) >= pending_.size()) return;
  int& pending = pending_[Index(type)];
  // With 12 pending, a report of 9 leaves a best count at 12 but raises a sum to 21.
  pending = KeepsBest(type) ? std::max(pending, count) : platform::SaturatingAdd(pending, count);
  changed_[Index(type)] = true;
}

void ExperienceStore::ReportPlayTime(float seconds) {
  if (recordsStats && seconds > 0) pendingPlayTime_ += seconds;
}

int ExperienceStore::StoredStat(StatKind type) { return std::max(0, platform::Prefs::GetInt(StatKey(type), 0)); }

float ExperienceStore::StoredPlayTime() { return std::max(0.0f, platform::Prefs::GetFloat(kPlayTimeKey, 0)); }

int ExperienceStore::Stat(StatKind type) const {
  const int stored = StoredStat(type);
  const int pending = pending_[Index(type)];
  return KeepsBest(type) ? std::max(stored, pending) : platform::SaturatingAdd(stored, pending);
}

float ExperienceStore::PlayTime() const { return StoredPlayTime() + pendingPlayTime_; }

void ExperienceStore::SaveStats() {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!changed_[i]) continue;
    const auto type = static_cast<StatKind>(i);
    // Stat has to be read before the slot is cleared: stored 40 and pending 5 write 45. If the 5
    // stayed pending, the next reading would give 50.
    platform::Prefs::SetInt(StatKey(type), Stat(type));
    pending_[i] = 0;
    changed_[i] = false;
  }
  if (pendingPlayTime_ > 0) {
    platform::Prefs::SetFloat(kPlayTimeKey, PlayTime());
    pendingPlayTime_ = 0;
  }
}

}  // namespace bb
