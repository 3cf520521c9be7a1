#pragma once
// Abilities: permanent upgrades bought with ability experience that change one
// number of the fight by adding a value or multiplying by it. The catalogue
// entries (AbilityDefinition), the stored progress (AbilityList, kept in the
// stored settings under "AbilityList") and the catalogue's data file.

#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace bb {

enum class AbilityState { Locked = 0, Unlocked = 1, Active = 2 };
BB_ENUM(AbilityState, Locked, Unlocked, Active)

enum class AbilityStat {
  Health = 0,
  MaxHealth = 1,
  Force = 2,
  Zone = 3,
  MinZone = 4,
  MaxZone = 5,
  MonsterHealth = 6,
  MonstersSpeed = 7,
  MonstersPosition = 8,
  Score = 9
};
BB_ENUM(AbilityStat, Health, MaxHealth, Force, Zone, MinZone, MaxZone, MonsterHealth, MonstersSpeed,
        MonstersPosition, Score)

enum class AbilityOperation { Add = 0, Mult = 1 };
BB_ENUM(AbilityOperation, Add, Mult)

enum class AbilityTrigger { Passive = 0, EveryTime = 1, FirstTime = 2 };
BB_ENUM(AbilityTrigger, Passive, EveryTime, FirstTime)

enum class AbilityCondition { HealthValue = 0, ForceValue = 1, ZoneValue = 2, MonstersKilled = 3, ComboHitted = 4 };
BB_ENUM(AbilityCondition, HealthValue, ForceValue, ZoneValue, MonstersKilled, ComboHitted)

enum class AbilityComparison { Equal = 0, Multiple = 1 };
BB_ENUM(AbilityComparison, Equal, Multiple)

// ---- the stored progress
struct AbilityEntry {
  std::string name;
  AbilityState state = AbilityState::Locked;
  BB_RECORD(AbilityEntry, name, state)
};

struct AbilityList {
  std::vector<AbilityEntry> abilities;
  int currentExp = 0;
  BB_RECORD(AbilityList, abilities, currentExp)

  AbilityEntry* Find(const std::string& name) {
    for (AbilityEntry& entry : abilities) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  }
};

// ---- the catalogue file (data/abilities/abilities.json)
struct AbilityText {
  std::string name;
  std::string description;
  BB_RECORD(AbilityText, name, description)
};

// One text per language the game ships, keyed by its language code.
struct AbilityTexts {
  AbilityText EN, ZH, FR, DE, IT, RU, ES;
  BB_RECORD(AbilityTexts, EN, ZH, FR, DE, IT, RU, ES)

  // The text of `language` ("EN", "ZH", ...); English for any other code.
  const AbilityText& For(const std::string& language) const;
};

struct AbilityDefinition {
  std::string name;
  std::string description;
  AbilityStat stat = AbilityStat::Health;
  float value = 0;
  AbilityOperation operation = AbilityOperation::Add;
  AbilityTrigger trigger = AbilityTrigger::Passive;
  int duration = 0;  // beats a triggered effect lasts; 0: it lasts
  AbilityCondition condition = AbilityCondition::MonstersKilled;
  float threshold = 0;
  AbilityComparison comparison = AbilityComparison::Equal;
  AbilityState state = AbilityState::Locked;
  int cost = 0;
  int remaining = 0;
  // Resource path of the icon picture, e.g. "abilities/icons/vigour".
  std::string icon;
  AbilityTexts texts;
  BB_RECORD(AbilityDefinition, name, description, stat, value, operation, trigger, duration, condition, threshold,
            comparison, state, cost, remaining, icon, texts)

  void SetRemaining(int beats) { remaining = beats; }
  void CountDown() { --remaining; }
  int Remaining() const { return remaining; }
};

struct AbilityCatalogue {
  int maxActiveAbilities = 3;
  std::vector<AbilityDefinition> abilities;
  BB_RECORD(AbilityCatalogue, maxActiveAbilities, abilities)

  static constexpr const char* kResource = "abilities/abilities";
  // Reads the catalogue from the resources; nothing (and the reason logged)
  // when the file is missing or malformed, or two entries share a name.
  static std::optional<AbilityCatalogue> Load();
  static std::optional<AbilityCatalogue> FromText(const std::string& text, std::string* error);
};

}  // namespace bb
