/*
 * Watches the head of each lane and puts up a short tip when its armour and the fighter's charge
 * do not go together. Each frame either times the tip already up or looks for a new one, so two
 * tips never overlap. Due finds the tip, For holds the rule and Text the words; a flag per tip
 * keeps it from coming back.
 */
#include "play/fight_tips.h"

#include <cmath>

#include "combat/enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "platform/engine.h"
#include "play/game_controller.h"
#include "play/key_hint.h"
#include "play/level_manager.h"
#include "level/play_text.h"

namespace bb {

// A shield calls for a tip with no charge held and armour with one held. With the charge the other
// way round the player is already right, so there is none.
FightTips::Tip FightTips::For(ArmourType armour, bool near, int charge) {
  if (!near) return Tip::None;
  if (armour == ArmourType::Shielded && charge == 0) return Tip::Shield;
  if (armour == ArmourType::Armored && charge > 0) return Tip::Armour;
  return Tip::None;
}

// Without bindings the up arrow key is named. Tip::None gives an empty string.
std::string FightTips::Text(Tip tip, const LevelManager* bindings) {
  // The touch controls' charge buttons show an up arrow, whatever the key.
  const std::string up = KeyHint::TouchShown() ? "\u2191" : KeyHint::KeyLabel(bindings ? bindings->upKey : "UpArrow");
  switch (tip) {
    case Tip::Shield: return PlayText("play_tip_shield", "Shield! Charge with {0} on the beat: only a charged strike breaks it", {up});
    case Tip::Armour: return PlayText("play_tip_armour", "Armour! It shrugs off a charged strike: a plain strike breaks it");
    case Tip::None: break;
  }
  return {};
}

FightTips::Tip FightTips::Due() const {
  const EnemySpawner* spawner = EnemySpawner::Instance;
  const StrikeZone* zone = StrikeZone::Instance;
  const PlayerCharacter* fighter = PlayerCharacter::Instance;
  if (!spawner || !zone || !fighter) return Tip::None;
  for (const Lane* lane : {&spawner->leftLane, &spawner->rightLane}) {
    // The cast also drops an empty lane and a head that is no Enemy, such as a lane member of
    // another kind.
    const auto* head = dynamic_cast<const Enemy*>(lane->head());
    if (!head || head->dying || !head->gameObject().activeInHierarchy()) continue;
    const float reach = head->isLeft ? zone->reachLeft : zone->reachRight;
    // With a reach of 150 on the head's side, it counts as near from 300 inward.
    const bool near = std::fabs(head->DistanceToPlayer()) <= kNearReaches * reach;
    const Tip tip = For(head->armour, near, fighter->charge);
    // A tip already shown does not end the search, so the right lane can still bring up the other
    // one. When both lanes call for a tip, the left goes first.
    if ((tip == Tip::Shield && !shieldShown_) || (tip == Tip::Armour && !armourShown_)) return tip;
  }
  return Tip::None;
}

void FightTips::Update() {
  if (!label) return;
  platform::GameObject& shown = label->gameObject();
  const GameController* controller = GameController::Instance;
  // Returning before the timer means a tip that is up stays through a pause without using up its
  // seconds.
  if (!controller || controller->paused) return;
  if (shown.activeSelf()) {
    shownFor_ += platform::Time::deltaTime();
    if (shownFor_ >= kShowSeconds || controller->runEnded()) shown.SetActive(false);
    // Returns even on the frame that hides the tip, so the next can come one frame later at the
    // earliest.
    return;
  }
  if (controller->syncPhase || controller->runEnded()) return;
  const Tip tip = Due();
  if (tip == Tip::None) return;
  (tip == Tip::Shield ? shieldShown_ : armourShown_) = true;
  // The words are made at the moment of showing, so they follow the key binding and touch controls
  // of that moment.
  label->text = Text(tip, LevelManager::Instance);
  shownFor_ = 0;
  shown.SetActive(true);
}

}  // namespace bb
