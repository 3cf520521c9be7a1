/*
 * Keeps the player's ability progress and applies the active abilities to a run. The stored list
 * is the authority on states and experience: it is read again for each query or change, and
 * `definitions` mirrors its states. LoadActiveAbilities copies the active definitions for the run
 * and applies the passive ones, and OnGameEvent applies the others when their condition matches.
 * Apply changes the number and, for effects with a duration, queues what Undo needs;
 * TickTimedAbilities counts these down and undoes them. Each change and its undoing go into the
 * run log, which RunJson prints.
 */
#include "combat/ability_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/run_clock.h"
#include "level/enemy_spawner.h"
#include "platform/files.h"
#include "platform/json_record.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/xml_record.h"

namespace bb {

using platform::Log;
using platform::Prefs;

const AbilityText& AbilityTexts::For(const std::string& language) const {
  const std::pair<const char*, const AbilityText*> table[] = {{"EN", &EN}, {"ZH", &ZH}, {"FR", &FR}, {"DE", &DE},
                                                              {"IT", &IT}, {"RU", &RU}, {"ES", &ES}};
  for (const auto& [code, text] : table) {
    // A language whose text has no name counts as untranslated and falls back to English as well.
    if (language == code && !text->name.empty()) return *text;
  }
  return EN;
}

std::optional<AbilityCatalogue> AbilityCatalogue::FromText(const std::string& text, std::string* error) {
  auto catalogue = platform::ReadJson<AbilityCatalogue>(text, error);
  if (!catalogue) return std::nullopt;
  for (std::size_t i = 0; i < catalogue->abilities.size(); ++i) {
    const std::string& name = catalogue->abilities[i].name;
    if (name.empty()) {
      if (error) *error = "ability " + std::to_string(i) + " has no name";
      return std::nullopt;
    }
    // The name is the key that links catalogue, stored progress and running effects, so a
    // duplicate would make lookups ambiguous. Comparing with the earlier entries alone covers each
    // pair once.
    for (std::size_t j = 0; j < i; ++j) {
      if (catalogue->abilities[j].name == name) {
        if (error) *error = "two abilities are named '" + name + "'";
        return std::nullopt;
      }
    }
  }
  return catalogue;
}

std::optional<AbilityCatalogue> AbilityCatalogue::Load() {
  const auto text = platform::Resources::LoadText(kResource);
  if (!text) {
    Log::Error(std::string("Not Load:") + kResource);
    return std::nullopt;
  }
  std::string error;
  auto catalogue = FromText(*text, &error);
  if (!catalogue) Log::Error("Cannot read the ability catalogue: " + error);
  return catalogue;
}

// ---- catalogue and stored list ---------------------------------------------

void AbilityManager::Awake() {
  if (!ClaimInstance()) return;
  gameObject().engine().DontDestroyOnLoad(&gameObject());
  // The catalogue must come first: a fresh stored list gets one entry per definition and would be
  // empty without them.
  if (definitions.empty()) LoadCatalogue();
  if (!Prefs::HasKey(kKey)) ResetAbilityList();
}

void AbilityManager::Update() {
  // A pending load is carried out once, on the next update. LoadActiveAbilities clears the flag
  // too, so a direct call in between replaces the pending one.
  if (!loadPending_) return;
  loadPending_ = false;
  LoadActiveAbilities();
}

bool AbilityManager::LoadCatalogue() {
  const auto catalogue = AbilityCatalogue::Load();
  if (!catalogue) return false;
  SetCatalogue(*catalogue);
  return true;
}

void AbilityManager::SetCatalogue(const AbilityCatalogue& catalogue) {
  definitions = catalogue.abilities;
  maxActiveAbilities = catalogue.maxActiveAbilities;
  for (AbilityDefinition& definition : definitions) {
    // The description is fixed here for the current `language`; after a change of language the
    // catalogue has to be set again.
    definition.description = definition.texts.For(language).description;
  }
  auto list = Prefs::HasKey(kKey) ? LoadAbilityList() : std::nullopt;
  if (!list) return;
  for (AbilityDefinition& definition : definitions) {
    // Stored states override those of the catalogue. A definition without a stored entry keeps the
    // state from the catalogue.
    if (const AbilityEntry* entry = list->Find(definition.name)) definition.state = entry->state;
  }
}

// The pointer leads into `definitions`, which SetCatalogue replaces, so it must not be kept across
// that call.
const AbilityDefinition* AbilityManager::FindDefinition(std::string_view name) const {
  for (const AbilityDefinition& definition : definitions) {
    if (definition.name == name) return &definition;
  }
  return nullptr;
}

// A missing list and an unreadable one both give nothing. The methods that change progress then
// stop without saving, so the stored text stays as it was until ResetAbilityList replaces it.
std::optional<AbilityList> AbilityManager::LoadAbilityList() const {
  if (!Prefs::HasKey(kKey)) {
    Log::Info("Can not find AbilityList!");
    return std::nullopt;
  }
  platform::XmlError error;
  auto list = platform::ReadXml<AbilityList>(Prefs::GetString(kKey), &error);
  if (!list) {
    Log::Info("Can not find AbilityList!");
    Log::Warning("AbilityList: " + error.Message());
  }
  return list;
}

void AbilityManager::SaveAbilityList(const AbilityList& list) const {
  Prefs::SetString(kKey, platform::WriteXml(list));
  Prefs::Save();
}

void AbilityManager::ResetAbilityList() {
  AbilityList list;
  for (AbilityDefinition& definition : definitions) {
    // Experience and states start over together, in the store and in the definitions, so the two
    // agree.
    list.abilities.push_back({definition.name, AbilityState::Locked});
    definition.state = AbilityState::Locked;
  }
  list.currentExp = kStartingExp;
  SaveAbilityList(list);
}

bool AbilityManager::UnlockAbility(const std::string& name) {
  auto definition = std::find_if(definitions.begin(), definitions.end(),
                                 [&](const AbilityDefinition& d) { return d.name == name; });
  if (definition == definitions.end()) return false;
  auto list = LoadAbilityList();
  if (!list) return false;
  AbilityEntry* entry = list->Find(name);
  // Only a locked ability is for sale: buying one again would pay twice and
  // switch an active one off.
  if (entry && entry->state != AbilityState::Locked) return false;
  // Having exactly the cost is enough: 50 experience buys an ability for 50 and leaves 0. All
  // checks come before the first change, so a refusal alters nothing.
  if (list->currentExp < definition->cost) return false;
  if (entry) {
    entry->state = AbilityState::Unlocked;
  } else {
    // An ability that has no stored entry counts as locked and gets its entry on purchase.
    list->abilities.push_back({name, AbilityState::Unlocked});
  }
  list->currentExp -= definition->cost;
  definition->state = AbilityState::Unlocked;
  SaveAbilityList(*list);
  return true;
}

bool AbilityManager::ActivateAbility(const std::string& name) {
  auto list = LoadAbilityList();
  if (!list) return false;
  // The limit counts the stored active abilities, so it holds however many
  // are switched on between two runs.
  const auto active = std::count_if(list->abilities.begin(), list->abilities.end(),
                                    [](const AbilityEntry& e) { return e.state == AbilityState::Active; });
  AbilityEntry* entry = list->Find(name);
  // Checked before the limit, so asking again for an active ability succeeds even when all places
  // are taken.
  if (entry && entry->state == AbilityState::Active) return true;
  // With a limit of 3 and three stored as active, a fourth is refused until one is switched off.
  if (active >= maxActiveAbilities) return false;
  if (entry && entry->state == AbilityState::Unlocked) {
    entry->state = AbilityState::Active;
    for (AbilityDefinition& d : definitions) {
      if (d.name == name) d.state = AbilityState::Active;
    }
  }
  SaveAbilityList(*list);
  return true;
}

void AbilityManager::DeactivateAbility(const std::string& name) {
  auto list = LoadAbilityList();
  if (!list) return;
  if (AbilityEntry* entry = list->Find(name); entry && entry->state == AbilityState::Active) {
    // Goes back to unlocked, not locked, so it can be switched on again without paying.
    entry->state = AbilityState::Unlocked;
    for (AbilityDefinition& d : definitions) {
      if (d.name == name) d.state = AbilityState::Unlocked;
    }
  }
  SaveAbilityList(*list);
}

void AbilityManager::AddAbilityExp(int amount) {
  auto list = LoadAbilityList();
  if (!list) return;
  // The sum is stored as it comes, which lets SpendAbilityExp pass a negative amount.
  list->currentExp += amount;
  SaveAbilityList(*list);
}

void AbilityManager::SpendAbilityExp(int amount) { AddAbilityExp(-amount); }

int AbilityManager::CurrentExp() const {
  const auto list = LoadAbilityList();
  return list ? list->currentExp : 0;
}

// Asks the stored list rather than `definitions`; no list or no entry means locked.
AbilityState AbilityManager::StateOf(const std::string& name) const {
  auto list = LoadAbilityList();
  if (!list) return AbilityState::Locked;
  const AbilityEntry* entry = list->Find(name);
  return entry ? entry->state : AbilityState::Locked;
}

// ---- a run -------------------------------------------------------------------

void AbilityManager::LoadActiveAbilities() {
  loadPending_ = false;
  // `firedThisRun` is left alone here. Only ClearRunState empties it, so loading again does not
  // let a first-time ability fire twice.
  activeAbilities.clear();
  timedAbilities.clear();
  runLog.clear();
  std::vector<std::string> names;
  if (auto list = LoadAbilityList()) {
    for (const AbilityEntry& entry : list->abilities) {
      if (entry.state == AbilityState::Active) names.push_back(entry.name);
    }
  }
  for (const std::string& name : sessionAbilities) {
    // Session abilities join without being stored as active and do not count against the limit.
    // The check for duplicates keeps one that is also stored from being applied twice.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  for (const std::string& name : names) {
    for (const AbilityDefinition& definition : definitions) {
      // These are copies, so changes made to them during the run do not reach the catalogue. A
      // name without a definition is passed over.
      if (definition.name == name) activeAbilities.push_back(definition);
    }
  }
  Log::Info("Active abilities = " + std::to_string(activeAbilities.size()));
  for (AbilityDefinition& definition : activeAbilities) {
    if (definition.trigger != AbilityTrigger::Passive) continue;
    // Without a duration Apply does not queue the effect, so a passive change is not counted down
    // and undone.
    definition.duration = 0;
    Apply(definition);
  }
}

void AbilityManager::ClearRunState() { firedThisRun.clear(); }

void AbilityManager::TickTimedAbilities() {
  for (std::size_t i = 0; i < timedAbilities.size();) {
    TimedEffect& effect = timedAbilities[i];
    // Tested before counting down: a duration of 2 goes to 1 on the first tick, to 0 on the
    // second, and is undone on the third.
    if (effect.definition.Remaining() < 1) {
      Undo(effect);
      timedAbilities.erase(timedAbilities.begin() + static_cast<std::ptrdiff_t>(i));
      // The next effect has moved into this slot, so the index stays where it is.
      continue;
    }
    effect.definition.CountDown();
    ++i;
  }
}

bool AbilityManager::Matches(const AbilityDefinition& definition, AbilityCondition condition, int value) {
  if (definition.trigger == AbilityTrigger::Passive || definition.condition != condition) return false;
  const float threshold = definition.threshold;
  // Equality is tested in float, so a threshold with a fraction can't match a whole number.
  if (definition.comparison == AbilityComparison::Equal) return static_cast<float>(value) == threshold;
  const int step = static_cast<int>(threshold);
  // With threshold 10 the values 10, 20 and 30 match, but 0 does not. A threshold below 1
  // truncates to 0 and is turned away before the division.
  return step > 0 && value > 0 && value % step == 0;
}

void AbilityManager::OnGameEvent(AbilityCondition condition, int value) {
  for (AbilityDefinition& definition : activeAbilities) {
    if (!Matches(definition, condition, value)) continue;
    // First-time abilities are remembered by name, and the name is noted before the effect is
    // applied.
    if (definition.trigger == AbilityTrigger::FirstTime) {
      if (std::find(firedThisRun.begin(), firedThisRun.end(), definition.name) != firedThisRun.end()) continue;
      firedThisRun.push_back(definition.name);
    }
    // A timed effect still running starts its beats again instead of stacking.
    auto running = std::find_if(timedAbilities.begin(), timedAbilities.end(),
                                [&](const TimedEffect& e) { return e.definition.name == definition.name; });
    if (running != timedAbilities.end()) {
      // Only effects with a duration are found here. Instant ones, such as health or score, are
      // not in the list and are applied on each match.
      running->definition.SetRemaining(definition.duration);
      continue;
    }
    Apply(definition);
  }
}

// Entry point for events given by name; names other than these two are ignored.
void AbilityManager::OnGameEvent(std::string_view event, int value) {
  if (event == "MonstersKilled") OnGameEvent(AbilityCondition::MonstersKilled, value);
  if (event == "ComboHitted") OnGameEvent(AbilityCondition::ComboHitted, value);
}

namespace {

// Rounds towards the larger value: 2.1 becomes 3, and -2.5 becomes -2.
int Ceil(float v) { return static_cast<int>(std::ceil(v)); }

float Combine(AbilityOperation operation, float base, float v) {
  return operation == AbilityOperation::Add ? base + v : base * v;
}

std::vector<Enemy*> LaneEnemies(bool left, bool right) {
  std::vector<Enemy*> enemies;
  // Without a spawner there are no lanes, and callers simply get no targets.
  EnemySpawner* spawner = EnemySpawner::Instance;
  if (!spawner) return enemies;
  if (left) {
    for (LaneEnemy* e : spawner->leftLane) {
      // Lane members that are not of type Enemy are skipped by the cast.
      if (auto* enemy = dynamic_cast<Enemy*>(e)) enemies.push_back(enemy);
    }
  }
  if (right) {
    for (LaneEnemy* e : spawner->rightLane) {
      if (auto* enemy = dynamic_cast<Enemy*>(e)) enemies.push_back(enemy);
    }
  }
  return enemies;
}

float MeanSpeed(const std::vector<std::pair<LaneEnemy*, float>>& changed, bool after) {
  if (changed.empty()) return 0;
  float sum = 0;
  // The earlier speed is worked out from the current one minus the change, so asking for it makes
  // sense only while that change is in force.
  for (const auto& [enemy, delta] : changed) sum += after ? enemy->speed : enemy->speed - delta;
  return sum / static_cast<float>(changed.size());
}

}  // namespace

void AbilityManager::Record(const AbilityDefinition& definition, bool undo, float before, float after, int enemies) {
  LogEntry entry;
  // Without a running clock the entry is logged at beat 0.
  entry.beat = RunClock::Instance ? RunClock::Instance->beatsPlayed : 0;
  entry.name = definition.name;
  entry.undo = undo;
  entry.stat = definition.stat;
  entry.before = before;
  entry.after = after;
  entry.enemies = enemies;
  runLog.push_back(std::move(entry));
}

// When the object to change does not exist, the method returns before logging or queuing, so the
// run log holds only effects that were carried out.
void AbilityManager::Apply(AbilityDefinition& definition) {
  const float v = definition.value;
  // Whole-number stats take the value rounded up, for adding and multiplying alike: a factor of
  // 1.5 acts as 2.
  const int n = Ceil(v);
  const bool add = definition.operation == AbilityOperation::Add;
  PlayerCharacter* fighter = PlayerCharacter::Instance;
  StrikeZone* zone = StrikeZone::Instance;
  TimedEffect effect;
  effect.definition = definition;
  effect.spawner = EnemySpawner::Instance;
  float before = 0, after = 0;
  int enemies = 0;
  switch (definition.stat) {
    case AbilityStat::Health:
      if (!fighter) return;
      before = static_cast<float>(fighter->health);
      add ? fighter->Heal(n, true) : fighter->MultiplyHealth(n);
      after = static_cast<float>(fighter->health);
      break;
    case AbilityStat::MaxHealth: {
      if (!fighter) return;
      const int old = fighter->maxHealth;
      fighter->maxHealth = add ? old + n : old * n;
      // The difference is kept instead of the operation, so Undo can subtract it in both cases:
      // 100 times 2 stores 100. Other changes made to the number meanwhile survive the undo.
      effect.appliedDelta = static_cast<float>(fighter->maxHealth - old);
      before = static_cast<float>(old);
      after = static_cast<float>(fighter->maxHealth);
      break;
    }
    case AbilityStat::Force:
      if (!fighter) return;
      before = static_cast<float>(fighter->charge);
      add ? fighter->AddCharge(n, true) : fighter->MultiplyCharge(n);
      after = static_cast<float>(fighter->charge);
      break;
    case AbilityStat::Zone: {
      if (!zone) return;
      const float t = Combine(definition.operation, zone->reachLeft + zone->reachRight, v);
      // Solves for the extra reach per side that gives the wanted total width. With reaches of 2
      // and 2 and a value of 1 the target is 5; base 1.5 and bonus 0.5 then leave 0.5.
      float e = t * 0.5f - zone->baseReachLeft - zone->bonusReachLeft;
      // Base plus extra may fill at most half the maximum width on each side. In the same example
      // a maximum of 3.5 cuts the extra to 0.25.
      if (2 * (zone->baseReachLeft + e) > zone->zoneMaxWidth) e = zone->zoneMaxWidth * 0.5f - zone->baseReachLeft;
      Log::Info("Boost zone value: " + platform::FormatXmlFloat(e));
      before = zone->extraReachLeft;
      zone->extraReachLeft = zone->extraReachRight = e;
      after = e;
      break;
    }
    case AbilityStat::MinZone: {
      if (!zone) return;
      // An added value is a total width and is split over both sides, while a factor applies to
      // each side in full.
      float a = add ? zone->baseReachLeft + v * 0.5f : zone->baseReachLeft * v;
      if (2 * a > zone->zoneMaxWidth) a = zone->zoneMaxWidth * 0.5f;
      before = zone->baseReachLeft;
      // Taken after the cap, so Undo removes what was really added and not what was asked for.
      effect.appliedDelta = a - zone->baseReachLeft;
      zone->baseReachLeft = zone->baseReachRight = a;
      after = a;
      break;
    }
    case AbilityStat::MaxZone:
      if (!zone) return;
      before = zone->zoneMaxWidth;
      zone->zoneMaxWidth = Combine(definition.operation, zone->zoneMaxWidth, v);
      effect.appliedDelta = zone->zoneMaxWidth - before;
      after = zone->zoneMaxWidth;
      break;
    case AbilityStat::MonsterHealth: {
      // Targets are gathered into a list of their own first, so a lane that changes while enemies
      // are hit does not disturb the loop.
      const std::vector<Enemy*> targets = LaneEnemies(true, true);
      // The sign is reversed: a value of -1.5 becomes a hit of 2. The operation plays no part
      // here.
      for (Enemy* enemy : targets) enemy->TakeHit(AttackType::Hit, Ceil(-v));
      enemies = static_cast<int>(targets.size());
      break;
    }
    case AbilityStat::MonstersSpeed: {
      for (Enemy* enemy : LaneEnemies(true, true)) {
        const float old = enemy->speed;
        enemy->speed = Combine(definition.operation, old, v);
        // The change is kept per enemy because a factor affects each differently: times 1.5 adds 1
        // to a speed of 2 but 2 to a speed of 4.
        effect.speedDeltas.emplace_back(enemy, enemy->speed - old);
      }
      enemies = static_cast<int>(effect.speedDeltas.size());
      before = MeanSpeed(effect.speedDeltas, false);
      after = MeanSpeed(effect.speedDeltas, true);
      break;
    }
    case AbilityStat::MonstersPosition: {
      const std::vector<Enemy*> left = LaneEnemies(true, false);
      const std::vector<Enemy*> right = LaneEnemies(false, true);
      // The lanes move in opposite directions, so one value acts on both sides alike.
      for (Enemy* enemy : left) enemy->SlideBy(-v, 0.2f);
      for (Enemy* enemy : right) enemy->SlideBy(v, 0.2f);
      enemies = static_cast<int>(left.size() + right.size());
      break;
    }
    case AbilityStat::Score:
      if (!fighter) return;
      before = static_cast<float>(fighter->score);
      add ? fighter->AddScore(n) : fighter->MultiplyScore(n);
      after = static_cast<float>(fighter->score);
      break;
  }
  Record(definition, false, before, after, enemies);
  // Only these stats have a stored difference to take back. For the others a duration has no
  // effect and the change stays.
  const bool timedKind = definition.stat == AbilityStat::MaxHealth || definition.stat == AbilityStat::MinZone ||
                         definition.stat == AbilityStat::MaxZone || definition.stat == AbilityStat::MonstersSpeed;
  if (timedKind && definition.duration > 0) {
    effect.definition.SetRemaining(definition.duration);
    // The effect is moved into the queue, so this has to be its last use.
    timedAbilities.push_back(std::move(effect));
  }
}

void AbilityManager::Undo(TimedEffect& effect) {
  const AbilityDefinition& definition = effect.definition;
  PlayerCharacter* fighter = PlayerCharacter::Instance;
  StrikeZone* zone = StrikeZone::Instance;
  float before = 0, after = 0;
  int enemies = 0;
  switch (definition.stat) {
    case AbilityStat::MaxHealth:
      if (!fighter) return;
      before = static_cast<float>(fighter->maxHealth);
      fighter->maxHealth -= static_cast<int>(effect.appliedDelta);
      after = static_cast<float>(fighter->maxHealth);
      break;
    case AbilityStat::MinZone:
      if (!zone) return;
      before = zone->baseReachLeft;
      // Both sides lose the same amount, matching Apply, which gave them one common reach.
      zone->baseReachLeft -= effect.appliedDelta;
      zone->baseReachRight -= effect.appliedDelta;
      after = zone->baseReachLeft;
      break;
    case AbilityStat::MaxZone:
      if (!zone) return;
      before = zone->zoneMaxWidth;
      zone->zoneMaxWidth -= effect.appliedDelta;
      after = zone->zoneMaxWidth;
      break;
    case AbilityStat::MonstersSpeed:
      // Only the enemies this effect sped up or slowed down, and only while
      // their scene lives: enemies spawned since keep their own speed.
      if (effect.spawner != EnemySpawner::Instance || !effect.spawner) break;
      after = MeanSpeed(effect.speedDeltas, true);
      for (auto& [enemy, delta] : effect.speedDeltas) enemy->speed -= delta;
      // The mean taken before the subtraction becomes the "before" value. Both calls ask for the
      // current speed, since the stored changes no longer apply once they are subtracted.
      before = after;
      after = MeanSpeed(effect.speedDeltas, true);
      enemies = static_cast<int>(effect.speedDeltas.size());
      break;
    default:
      break;
  }
  Record(definition, true, before, after, enemies);
}

// Gives the run's state as JSON text: active names, maximum health (null without a player), the
// number of timed effects still running, and the log in the order the effects happened.
std::string AbilityManager::RunJson() const {
  auto num = [](float v) { return platform::FormatXmlFloat(v); };
  std::string out = "{\"active\": [";
  for (std::size_t i = 0; i < activeAbilities.size(); ++i) {
    out += (i ? ", \"" : "\"") + activeAbilities[i].name + "\"";
  }
  out += "], \"maxHealth\": ";
  out += PlayerCharacter::Instance ? std::to_string(PlayerCharacter::Instance->maxHealth) : "null";
  out += ", \"timedRunning\": " + std::to_string(timedAbilities.size()) + ", \"effects\": [";
  for (std::size_t i = 0; i < runLog.size(); ++i) {
    const LogEntry& e = runLog[i];
    out += std::string(i ? ",\n    " : "\n    ") + "{\"beat\": " + std::to_string(e.beat) + ", \"name\": \"" + e.name +
           "\", \"stat\": \"" + std::string(platform::EnumName(e.stat)) + "\", \"undo\": " +
           (e.undo ? "true" : "false") + ", \"before\": " + num(e.before) + ", \"after\": " + num(e.after) +
           ", \"enemies\": " + std::to_string(e.enemies) + "}";
  }
  out += runLog.empty() ? "]}" : "\n  ]}";
  return out;
}

}  // namespace bb
