/*
 * Builds the blow rules as one JSON text by appending to a string. The damage figures come first,
 * then one entry for each enemy kind. A kind names its pool and its armour. The pool's variant and
 * that armour together decide the guard, and the guard with the pool's health decides the fewest
 * actions. A kind whose pool is absent from the scene ends the whole report, so a caller gets
 * either the complete text or nothing.
 */
#include "play/blow_rules_report.h"

#include <algorithm>
#include <charconv>

#include "level/enemy_kind.h"
#include "platform/record.h"

namespace bb {
namespace {

std::string Bool(bool value) { return value ? "true" : "false"; }

// Adds the quotes but escapes nothing, so the text must hold no quote or backslash of its own.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The shortest text that reads back as the same float ("160", "0.6").
std::string Number(float value) {
  // std::to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
  // It also ignores the locale, so the decimal mark stays a point as JSON needs.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// Blows at the start of a jumper's pattern that it leaps at.
int LeadingLeaps(const std::vector<bool>& pattern) {
  // The index of the first false is the count: {true, true, false, true} gives 2. A pattern
  // without a false gives its full length, and an empty one gives 0.
  return static_cast<int>(std::find(pattern.begin(), pattern.end(), false) - pattern.begin());
}

// For a jumper the guard is not used: its cost follows from its health and its leading leaps.
blows::Actions ActionsOf(const EnemyPoolConfig& pool, blows::Guard guard) {
  if (pool.variant == "Jumper") return blows::JumperActions(pool.startHealth, LeadingLeaps(pool.jumpPattern));
  return blows::FewestActions(guard, pool.startHealth);
}

}  // namespace

// The variant is tested before the armour, so the armour counts only for variants not named here.
// The match is exact, and an unknown name falls through to the armour's guard.
blows::Guard GuardOfVariant(const std::string& variant, ArmourType armour) {
  if (variant == "ChargeOnly") return blows::kChargeOnly;
  if (variant == "ChargeProof") return blows::kChargeProof;
  // A jumper's own rules replace its armour's; the miniboss's armour comes with its phases.
  if (variant == "Jumper" || variant == "Miniboss" || variant == "BonusPickup") return blows::kOpen;
  return blows::GuardOf(armour);
}

std::optional<std::string> BlowRulesJson(const MainActionConfig& scene, std::string* error) {
  std::string out = "{\n";
  out += "  \"strikeDamage\": " + std::to_string(blows::kStrikeDamage) + ",\n";
  out += "  \"scytheDamage\": " + std::to_string(blows::kScytheDamage) + ",\n";
  out += "  \"discDamage\": " + std::to_string(blows::kDiscDamage) + ",\n";
  out += "  \"maxCharge\": " + std::to_string(blows::kMaxCharge) + ",\n";
  out += "  \"chargedDamage\": [";
  for (int charge = 0; charge <= blows::kMaxCharge; ++charge) {
    out += (charge ? ", " : "") + std::to_string(blows::ChargedDamage(charge));
  }
  out += "],\n";
  out += "  \"minibossPhasesPerStrike\": " + std::to_string(blows::kMinibossPhasesPerStrike) + ",\n";
  out += "  \"kinds\": {";
  bool first = true;
  for (const EnemyKind& kind : AllEnemyKinds()) {
    const auto pool = std::find_if(scene.pools.begin(), scene.pools.end(),
                                   [&](const EnemyPoolConfig& p) { return p.key == kind.pool; });
    // Returning here drops the text built so far. The message is written only when the caller
    // passed a string for it.
    if (pool == scene.pools.end()) {
      if (error) *error = "the kind " + std::string(kind.key) + " has no pool " + std::string(kind.pool);
      return std::nullopt;
    }
    const blows::Guard guard = GuardOfVariant(pool->variant, kind.armour);
    const blows::Actions actions = ActionsOf(*pool, guard);
    // The separator goes before an entry, not after it, because JSON allows no comma behind the
    // last one.
    out += first ? "\n" : ",\n";
    first = false;
    out += "    " + Quoted(kind.key) + ": {\"pool\": " + Quoted(kind.pool) + ", \"variant\": " +
           Quoted(pool->variant) + ", \"armour\": " + Quoted(platform::EnumName(kind.armour)) +
           ", \"health\": " + std::to_string(pool->startHealth) + ", \"speed\": " + Number(pool->speed) +
           ",\n      \"admits\": {\"strike\": " + Bool(guard.strike) + ", \"scythe\": " + Bool(guard.scythe) +
           ", \"charged\": " + Bool(guard.charged) + ", \"disc\": " + Bool(guard.disc) + "}" +
           ", \"actions\": {\"charges\": " + std::to_string(actions.charges) +
           ", \"strikes\": " + std::to_string(actions.strikes) + "}}";
  }
  out += "\n  }\n}\n";
  return out;
}

}  // namespace bb
