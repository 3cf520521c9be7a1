#pragma once
// The ability shop: one item per ability of the catalogue in its locked,
// unlocked or active look, a bar with copies of the active abilities' icons,
// the ability experience left and a buy dialog. Every decision is the ability
// manager's; the shop only shows the stored states. Keys and a gamepad work it
// through the UI input (arrows or d-pad to move, Return / Space / A to use,
// Escape / B to close the dialog or leave).

#include <functional>
#include <string>
#include <vector>

#include "combat/ability_definition.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/ui/button.h"

namespace bb {

class AbilityShop;

class AbilityShopItem : public platform::Behaviour {
 public:
  // ---- configured
  std::string abilityName;
  platform::Button* button = nullptr;
  platform::Image* icon = nullptr;
  platform::Label* caption = nullptr;
  platform::GameObject* activeMarker = nullptr;
  platform::GameObject* lockMarker = nullptr;
  AbilityShop* shop = nullptr;  // found among the parents when it starts

  AbilityState state = AbilityState::Locked;
  // The greyscale treatment of a locked item: its icon drawn dim and grey.
  bool greyscale = true;

  void OnClick();
  void SetState(AbilityState newState);

 protected:
  void Start() override;
};

class AbilityShop : public platform::Behaviour {
 public:
  static constexpr const char* kName = "AbilityShop";

  // ---- configured
  platform::GameObject* activeBar = nullptr;
  std::vector<AbilityShopItem*> items;
  platform::Label* expLabel = nullptr;
  platform::GameObject* buyDialog = nullptr;
  platform::Image* buyIcon = nullptr;
  platform::Label* buyName = nullptr;
  platform::Label* buyCost = nullptr;
  platform::Label* buyDescription = nullptr;
  platform::Label* buyProblem = nullptr;
  platform::Button* buyButton = nullptr;
  // The grid and its buttons, kept from use while the dialog is up.
  platform::GameObject* grid = nullptr;
  // Leaving the shop; by default the engine's loop ends.
  std::function<void()> onBack;

  // ---- state
  std::vector<platform::GameObject*> activeIcons;
  int pendingCost = 0;
  AbilityDefinition pendingAbility;

  void RefreshExp();
  void RefreshItems();
  void OnAbilityClick(const std::string& name);
  void ConfirmAbilityBuy();
  void DeclineBuy();
  void ResetAbilities();
  void Back();
  bool dialogOpen() const;
  AbilityShopItem* FindItem(const std::string& name) const;
  // A copy of the item's icon at the end of the active bar.
  void AddActiveIcon(const AbilityShopItem& item);

  // Registers the shop's scene (once) and loads it: what the main menu calls.
  // `onBack` runs when the player leaves the shop.
  static void Open(platform::Engine& engine, std::function<void()> onBack = {});
  static void Register(platform::Engine& engine);

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowDialog(bool shown);
};

}  // namespace bb
