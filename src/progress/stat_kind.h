#pragma once
// The statistics the game reports through ExperienceStore::ReportStat.

namespace bb {

enum class StatKind {
  BeatCombo = 0,
  MobsAll,
  MobBasic,
  MobHeavy,
  MobJumper,
  MobBoss,
  GameWins,
  GameLoss,
  ScoreHitted,
  BeatComboGlobal,
  KilledSword,
  KilledScythe,
  KilledDisc,
};

}  // namespace bb
