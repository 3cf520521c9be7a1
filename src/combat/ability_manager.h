#pragma once
// Keeps the ability catalogue and the player's stored progress (which abilities
// are locked, unlocked or active, and the ability experience left), and applies
// the active abilities to the fight: the passive ones when a run's song is
// loaded or the run restarts, the triggered ones on the kills and combo steps
// they wait for, and undoes timed effects when their beats have run out.
// One instance survives scene changes, reachable as Instance.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/ability_definition.h"
#include "platform/single_instance.h"

namespace bb {

class EnemySpawner;
class LaneEnemy;

class AbilityManager : public platform::SingleInstance<AbilityManager> {
 public:
  static constexpr const char* kKey = "AbilityList";
  static constexpr int kStartingExp = 9500;

  // A timed effect running in the fight, with what it changed so that its undo
  // takes back exactly that.
  struct TimedEffect {
    AbilityDefinition definition;
    float appliedDelta = 0;  // MaxHealth, MinZone (per side), MaxZone
    std::vector<std::pair<LaneEnemy*, float>> speedDeltas;  // MonstersSpeed
    const EnemySpawner* spawner = nullptr;  // the scene whose enemies were changed
  };

  // What applying and undoing did in this run, for the results of a run.
  struct LogEntry {
    int beat = 0;
    std::string name;
    bool undo = false;
    AbilityStat stat = AbilityStat::Health;
    float before = 0, after = 0;  // the number changed (for monsters: the mean speed)
    int enemies = 0;              // enemies changed
  };

  // ---- configured
  std::vector<AbilityDefinition> definitions;
  int maxActiveAbilities = 3;
  // The language code of the names and descriptions ("EN", "ZH", ...).
  std::string language = "EN";
  // Abilities switched on for this session only (--ability KEY), whatever
  // the stored states say; the stored progress is left as it is.
  std::vector<std::string> sessionAbilities;

  // ---- state
  std::vector<AbilityDefinition> activeAbilities;
  std::vector<TimedEffect> timedAbilities;
  // Names of FirstTime abilities that have fired in this run.
  std::vector<std::string> firedThisRun;
  std::vector<LogEntry> runLog;

  // Reads the catalogue from the resources (false and logged when it cannot).
  bool LoadCatalogue();
  void SetCatalogue(const AbilityCatalogue& catalogue);
  const AbilityDefinition* FindDefinition(std::string_view name) const;

  std::optional<AbilityList> LoadAbilityList() const;
  void SaveAbilityList(const AbilityList& list) const;
  void ResetAbilityList();
  bool UnlockAbility(const std::string& name);
  bool ActivateAbility(const std::string& name);
  void DeactivateAbility(const std::string& name);
  void AddAbilityExp(int amount);
  void SpendAbilityExp(int amount);
  // The ability experience left; 0 without a stored list.
  int CurrentExp() const;
  AbilityState StateOf(const std::string& name) const;

  void LoadActiveAbilities();
  // LoadActiveAbilities at the next frame, once every script of the play
  // scene has started: the fighter's start sets its health and limit, and
  // would otherwise overwrite (and keep as its base) what the abilities did.
  void RequestLoadActiveAbilities() { loadPending_ = true; }
  bool loadPending() const { return loadPending_; }
  virtual void TickTimedAbilities();
  void ClearRunState();
  void OnGameEvent(AbilityCondition condition, int value);
  // The controller's event names ("MonstersKilled", "ComboHitted").
  virtual void OnGameEvent(std::string_view event, int value);

  // Applies a definition to the fight's live scripts.
  void Apply(AbilityDefinition& definition);

  // The run's abilities and what they did, as a JSON object.
  std::string RunJson() const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool loadPending_ = false;
  void Undo(TimedEffect& effect);
  void Record(const AbilityDefinition& definition, bool undo, float before, float after, int enemies);
  static bool Matches(const AbilityDefinition& definition, AbilityCondition condition, int value);
};

}  // namespace bb
