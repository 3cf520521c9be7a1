#pragma once
// The rules of a blow, written once: what each blow deals, which guard lets
// which blow through, and the fewest actions that fell an enemy. The enemies'
// TakeHit, the built-in player's model of the lanes and the level generator
// (through `beatbrawl --dump-rules`) all take them from here.

#include <algorithm>

#include "level/armour_type.h"
#include "combat/attack_type.h"
#include "combat/weapon_type.h"

namespace bb::blows {

// ---- what a blow deals --------------------------------------------------------

inline constexpr int kStrikeDamage = 1;   // an ordinary strike, bare-handed or with the sword
inline constexpr int kScytheDamage = 10;  // an ordinary strike with the scythe
inline constexpr int kDiscDamage = 1;     // a thrown disc (an ordinary enemy falls to it whatever its health)
inline constexpr int kMaxCharge = 5;      // charges the fighter can build up before a charged strike
// What an ordinary strike costs the miniboss: one phase, whatever the weapon deals.
inline constexpr int kMinibossPhasesPerStrike = 1;

constexpr int StrikeDamage(WeaponType weapon) {
  return weapon == WeaponType::WeaponScythe ? kScytheDamage : kStrikeDamage;
}

// A charged strike after `charge` charges deals one more than the charges; it
// is spent on the enemies in reach from the head out.
constexpr int ChargedDamage(int charge) { return charge + 1; }

// A disc fells an ordinary enemy (and a jumper) at once, whatever its health.
constexpr bool FellsOutright(AttackType type) { return type == AttackType::Distant; }

// The health an ordinary enemy keeps after a blow that got through.
constexpr int HealthAfter(int health, AttackType type, int damage) {
  return FellsOutright(type) ? 0 : health - damage;
}

// The phases a blow that got through takes from the miniboss.
constexpr int MinibossPhasesTaken(AttackType type, int damage) {
  return type == AttackType::Hit ? kMinibossPhasesPerStrike : damage;
}

// ---- which blows get through ----------------------------------------------------

// The blows a guard lets through. An ordinary strike of the scythe's damage is
// the scythe's: nothing else deals that much at once.
struct Guard {
  bool strike = true;   // an ordinary strike (bare hands or the sword)
  bool scythe = true;   // an ordinary strike with the scythe
  bool charged = true;  // a charged strike
  bool disc = true;     // a thrown disc
  constexpr bool operator==(const Guard&) const = default;
};

inline constexpr Guard kOpen{};
// A shield: a charged strike, the scythe or a disc gets past it.
inline constexpr Guard kShield{.strike = false, .scythe = true, .charged = true, .disc = true};
// Armour absorbs a charged strike.
inline constexpr Guard kArmour{.strike = true, .scythe = true, .charged = false, .disc = true};
// The stone Grolm, and the miniboss in an armoured phase: a charged strike only.
inline constexpr Guard kChargeOnly{.strike = false, .scythe = false, .charged = true, .disc = false};
// The ghost Kappa: a charged strike passes through it (and ends there).
inline constexpr Guard kChargeProof{.strike = true, .scythe = true, .charged = false, .disc = true};

constexpr Guard GuardOf(ArmourType armour) {
  switch (armour) {
    case ArmourType::Shielded: return kShield;
    case ArmourType::Armored: return kArmour;
    case ArmourType::Normal: break;
  }
  return kOpen;
}

// The blows both guards let through.
constexpr Guard Both(Guard a, Guard b) {
  return {a.strike && b.strike, a.scythe && b.scythe, a.charged && b.charged, a.disc && b.disc};
}

constexpr bool Admits(Guard guard, AttackType type, int damage) {
  switch (type) {
    case AttackType::ChargedHit: return guard.charged;
    case AttackType::Distant: return guard.disc;
    default: return damage == kScytheDamage ? guard.scythe : guard.strike;
  }
}

// ---- what an enemy costs the fighter --------------------------------------------

// Actions (one a beat) that fell an enemy with the sword.
struct Actions {
  int charges = 0;
  int strikes = 0;
  constexpr bool operator==(const Actions&) const = default;
};

// The fewest actions that fell `health` behind `guard`: every action deals one,
// so a charged strike where one gets through (as few strikes as the largest
// charge allows), ordinary strikes where it does not, and at least one charge
// a strike where an ordinary strike is turned away.
constexpr Actions FewestActions(Guard guard, int health) {
  if (health <= 0) return {};
  if (!guard.charged) return {0, health};
  const int strikes = (health + kMaxCharge) / (kMaxCharge + 1);
  const int charges = health - strikes;
  return {guard.strike ? charges : std::max(charges, strikes), strikes};
}

// A jumper: each of the first `leaps` blows makes it leap and never fells it,
// so each is an ordinary strike; what is left falls as behind an open guard.
constexpr Actions JumperActions(int health, int leaps) {
  Actions spent;
  while (spent.strikes < leaps && health > 1) {
    ++spent.strikes;
    health -= kStrikeDamage;
  }
  const Actions rest = FewestActions(kOpen, health);
  return {spent.charges + rest.charges, spent.strikes + rest.strikes};
}

}  // namespace bb::blows
