/*
 * Keeps the experience total in the stored settings alone, with no copy in a member.
 */
#include "meta/experience_store.h"

#include "platform/math.h"
#include "platform/prefs.h"

namespace bb {

void ExperienceStore::Awake() {
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
}

void ExperienceStore::AddExperience(int delta) {
  // A sum past the int range stops at its limit instead of wrapping.
  platform::Prefs::SetInt(kKey, platform::SaturatingAdd(GetExperience(), delta));
}

int ExperienceStore::GetExperience() const { return platform::Prefs::GetInt(kKey, 0); }

void ExperienceStore::ReportStat(StatKind type, int count) {
  (void)type;
  (void)count;
  ++reportedStats_;
}

}  // namespace bb
