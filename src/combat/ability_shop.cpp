/*
 * Builds the ability shop scene and runs it: a grid of abilities, a bar of active ones and a
 * purchase dialog. A click on a grid button goes through its AbilityShopItem to the AbilityShop
 * above it, which asks AbilityManager for the ability's state and then opens the dialog, activates
 * or deactivates. Stored progress is changed only through the manager; items, bar and experience
 * label are then updated to match. Open must hand over the back callback before the scene loads,
 * because Build collects it while creating the objects, and Start later fills in the
 * state-dependent parts.
 */
#include "combat/ability_shop.h"

#include <algorithm>
#include <utility>

#include "combat/ability_manager.h"
#include "platform/camera.h"
#include "platform/graphic.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/ui/ui_input.h"
#include "audio/menu_audio.h"
#include "level/play_text.h"

namespace bb {

using platform::GameObject;
using platform::Log;
using platform::Rect;

namespace {

// Used for log text only. The return after the switch covers a value outside the three
// enumerators.
const char* StateName(AbilityState state) {
  switch (state) {
    case AbilityState::Locked: return "Locked";
    case AbilityState::Unlocked: return "Unlocked";
    case AbilityState::Active: return "Active";
  }
  return "Locked";
}

constexpr platform::Color kLockedTint{0.42f, 0.42f, 0.45f, 0.6f};
constexpr platform::Color kItemColour{0.24f, 0.2f, 0.38f, 1};
constexpr platform::Color kLockedItemColour{0.16f, 0.15f, 0.2f, 1};
constexpr platform::Color kGold{1, 0.82f, 0.25f, 1};
constexpr float kIconSize = 160;
// Draw order given to every graphic of the purchase dialog, which overlaps part of the grid.
constexpr int kDialogOrder = 20;

// Carries the callback from Open to Build, since a scene builder receives nothing but the engine.
// Build takes it out, so a later load that bypasses Open does not call an outdated callback.
std::function<void()> pendingBack;

// Creates a child object with one graphic on it. The position in r goes to the transform, relative
// to the parent, and only the size stays in the graphic's rect: {30, 18, 160, 160} gives an object
// at (30, 18) with rect {0, 0, 160, 160}. Setting both would count the offset twice. The remaining
// arguments go to the component's constructor.
template <class T, class... A>
T* Put(platform::Engine& engine, const std::string& name, GameObject* parent, Rect r, A&&... args) {
  GameObject* object = engine.CreateObject(name, parent);
  object->transform().localPosition = {r.x, r.y, 0};
  T* graphic = object->AddComponent<T>(std::forward<A>(args)...);
  graphic->rect = {0, 0, r.w, r.h};
  return graphic;
}

platform::Label* Text(platform::Engine& engine, const std::string& name, GameObject* parent, Rect r,
                      std::string text, int size, platform::HAlign align = platform::HAlign::Left) {
  auto* label = Put<platform::Label>(engine, name, parent, r, std::move(text), size);
  label->style.hAlign = align;
  return label;
}

// Draws every graphic of `object` and below at `order`.
void RaiseGraphics(GameObject& object, int order) {
  for (const auto& component : object.components()) {
    if (auto* graphic = dynamic_cast<platform::Graphic*>(component.get())) graphic->order = order;
  }
  // Recursion reaches only children that exist now, so graphics added later keep their own order.
  for (GameObject* child : object.children()) RaiseGraphics(*child, order);
}

}  // namespace

// ---- one item ------------------------------------------------------------------

void AbilityShopItem::Start() {
  // Climbs from the parent until an ancestor carries an AbilityShop; in the built scene that is
  // button, grid, panel. A shop that is already set skips the search, and without one clicks do
  // nothing.
  for (GameObject* up = gameObject().parent(); up && !shop; up = up->parent()) shop = up->GetComponent<AbilityShop>();
}

void AbilityShopItem::OnClick() {
  if (shop) shop->OnAbilityClick(abilityName);
}

// Changes only how the item looks; the stored state belongs to the manager, so callers update that
// first or read it from there.
void AbilityShopItem::SetState(AbilityState newState) {
  Log::Info("Setting " + gameObject().name() + " state to " + StateName(newState));
  state = newState;
  // Update reads this flag every frame to choose the button's base colour, so it has to change
  // together with the state.
  greyscale = newState == AbilityState::Locked;
  if (icon) icon->color = greyscale ? kLockedTint : platform::Color{1, 1, 1, 1};
  if (button) button->color = greyscale ? kLockedItemColour : kItemColour;
  if (caption) caption->color = greyscale ? platform::Color{0.6f, 0.6f, 0.65f, 1} : platform::Color{1, 1, 1, 1};
  // The two markers occupy the same rectangle on the button, so at most one is shown: "Active" for
  // an active ability, the cost for a locked one, neither for an unlocked one.
  if (activeMarker) activeMarker->SetActive(newState == AbilityState::Active);
  if (lockMarker) lockMarker->SetActive(newState == AbilityState::Locked);
}

// ---- the panel -----------------------------------------------------------------

void AbilityShop::Start() {
  RefreshExp();
  RefreshItems();
  ShowDialog(false);
}

void AbilityShop::Update() {
  // The item with the focus is drawn lighter, so the keys and the pad show where they are.
  const platform::UiInput* ui = platform::UiInput::Current();
  for (AbilityShopItem* item : items) {
    if (!item->button) continue;
    const bool focused = ui && ui->selected() == item->button && !dialogOpen();
    const platform::Color base = item->greyscale ? kLockedItemColour : kItemColour;
    // Written every frame from the base colour rather than added to the current one, so the
    // highlight neither accumulates nor lingers. A focused unlocked item goes from 0.24, 0.2, 0.38
    // to 0.46, 0.4, 0.63.
    item->button->color = focused ? platform::Color{base.r + 0.22f, base.g + 0.2f, base.b + 0.25f, 1} : base;
  }
  const auto& input = gameObject().engine().input();
  if (!input.GetKeyDown("Escape") && !input.GetGamepadButtonDown("B")) return;
  // One press does one thing: with the dialog open it closes only the dialog, and a second press
  // leaves the shop.
  dialogOpen() ? DeclineBuy() : Back();
}

bool AbilityShop::dialogOpen() const { return buyDialog && buyDialog->activeSelf(); }

void AbilityShop::RefreshExp() {
  const AbilityManager* manager = AbilityManager::Instance;
  if (expLabel) expLabel->text = PlayText("shop_exp", "Exp: {0}", {std::to_string(manager ? manager->CurrentExp() : 0)});
}

AbilityShopItem* AbilityShop::FindItem(const std::string& name) const {
  for (AbilityShopItem* item : items) {
    if (item->abilityName == name) return item;
  }
  return nullptr;
}

// Appends a smaller picture of the item to the bar, 128 units wide (160 * 0.8). The copy is named
// after the ability because OnAbilityClick looks it up by that name when the ability is switched
// off.
void AbilityShop::AddActiveIcon(const AbilityShopItem& item) {
  platform::Engine& engine = gameObject().engine();
  const float size = kIconSize * 0.8f;
  const float x = static_cast<float>(activeIcons.size()) * (size + 24);
  auto* copy = Put<platform::Image>(engine, item.abilityName, activeBar, {x, 0, size, size});
  copy->picture = item.icon ? item.icon->picture : std::string{};
  activeIcons.push_back(&copy->gameObject());
}

// Rebuilds the bar from nothing and sets every item from a single load of the stored list. An
// ability without an entry, or a missing list or manager, counts as locked.
void AbilityShop::RefreshItems() {
  // The objects are destroyed before the vector is cleared, as it holds the pointers needed to
  // reach them.
  for (GameObject* copy : activeIcons) gameObject().engine().Destroy(copy);
  activeIcons.clear();
  AbilityManager* manager = AbilityManager::Instance;
  auto list = manager ? manager->LoadAbilityList() : std::nullopt;
  for (AbilityShopItem* item : items) {
    const AbilityEntry* entry = list ? list->Find(item->abilityName) : nullptr;
    const AbilityState state = entry ? entry->state : AbilityState::Locked;
    item->SetState(state);
    if (state == AbilityState::Active) AddActiveIcon(*item);
  }
}

void AbilityShop::OnAbilityClick(const std::string& name) {
  MenuAudio::Click();
  Log::Info("On Ability Click: " + name);
  AbilityManager* manager = AbilityManager::Instance;
  if (!manager) return;
  const AbilityDefinition* definition = manager->FindDefinition(name);
  AbilityShopItem* item = FindItem(name);
  if (!definition || !item) return;
  // The manager's state decides, not the one cached in the item. Clicks move locked to unlocked by
  // way of the dialog, then switch between unlocked and active.
  switch (manager->StateOf(name)) {
    case AbilityState::Locked: {
      Log::Info("Clicked locked abil: " + name);
      // Kept as a copy until the dialog closes: ConfirmAbilityBuy unlocks by its name, and
      // ShowDialog uses the name to return the focus.
      pendingAbility = *definition;
      pendingCost = definition->cost;
      const AbilityText& text = definition->texts.For(manager->language);
      if (buyIcon && item->icon) buyIcon->picture = item->icon->picture;
      if (buyName) buyName->text = text.name;
      if (buyCost) buyCost->text = std::to_string(pendingCost);
      if (buyDescription) buyDescription->text = text.description;
      // Removes the message a failed purchase may have left in the dialog.
      if (buyProblem) buyProblem->text.clear();
      ShowDialog(true);
      break;
    }
    case AbilityState::Unlocked:
      Log::Info("Clicked unlocked abil: " + name);
      // The manager may refuse; the item and the bar then stay as they were.
      if (manager->ActivateAbility(name)) {
        item->SetState(AbilityState::Active);
        AddActiveIcon(*item);
      } else {
        Log::Info("Failed to activate ability!");
      }
      break;
    case AbilityState::Active: {
      manager->DeactivateAbility(name);
      auto first = std::find_if(activeIcons.begin(), activeIcons.end(),
                                [&](const GameObject* copy) { return copy->name() == name; });
      if (first != activeIcons.end()) {
        gameObject().engine().Destroy(*first);
        // Dropping the pointer along with the object keeps RefreshItems from destroying it a
        // second time.
        activeIcons.erase(first);
      }
      item->SetState(AbilityState::Unlocked);
      break;
    }
  }
}

void AbilityShop::ConfirmAbilityBuy() {
  MenuAudio::Click();
  AbilityManager* manager = AbilityManager::Instance;
  if (!manager || !manager->UnlockAbility(pendingAbility.name)) {
    // The dialog stays open; it says why.
    if (buyProblem) buyProblem->text = PlayText("shop_not_enough", "Not enough experience");
    return;
  }
  Log::Info("Ability unlocked");
  pendingAbility.state = AbilityState::Unlocked;
  // The balance is read again from the manager after the unlock instead of being computed here
  // from pendingCost.
  RefreshExp();
  // A bought ability is unlocked but not yet active; it takes another click on the item to
  // activate it.
  if (AbilityShopItem* item = FindItem(pendingAbility.name)) item->SetState(AbilityState::Unlocked);
  ShowDialog(false);
}

void AbilityShop::DeclineBuy() {
  MenuAudio::Click();
  ShowDialog(false);
}

void AbilityShop::ResetAbilities() {
  MenuAudio::Click();
  if (AbilityManager::Instance) AbilityManager::Instance->ResetAbilityList();
  RefreshExp();
  // A reset can affect any ability, so all items and the bar are reread rather than patched one by
  // one.
  RefreshItems();
}

void AbilityShop::Back() {
  MenuAudio::Click();
  // Without a callback there is no screen to return to, so the program quits.
  if (onBack) {
    onBack();
  } else {
    gameObject().engine().Quit();
  }
}

// Shows or hides the dialog and makes the grid non-interactable while it is open. Start calls it
// with false because Build leaves the dialog active.
void AbilityShop::ShowDialog(bool shown) {
  if (buyDialog) buyDialog->SetActive(shown);
  if (grid) {
    if (auto* group = grid->GetComponent<platform::UiGroup>()) group->interactable = !shown;
  }
  platform::UiInput* ui = platform::UiInput::Current();
  if (!ui) return;
  if (shown && buyButton) {
    // The dialog was activated above, so the focus goes to a button that is already showing.
    ui->SetSelected(buyButton);
  } else if (!shown) {
    // On closing, the focus goes back to the item the dialog was opened for if nothing is selected
    // or the buy button still is.
    AbilityShopItem* back = FindItem(pendingAbility.name);
    if (back && back->button && ui->selected() == nullptr) ui->SetSelected(back->button);
    if (back && back->button && ui->selected() == buyButton) ui->SetSelected(back->button);
  }
}

// ---- the scene -----------------------------------------------------------------

namespace {

void Build(platform::Engine& engine) {
  // The manager outlives scenes, so it is created only if none exists yet. Instance has to be set
  // by the time AddComponent returns, because the next line dereferences it.
  if (!AbilityManager::Instance) engine.CreateObject("AbilityManager")->AddComponent<AbilityManager>();
  AbilityManager& manager = *AbilityManager::Instance;
  // Names and descriptions in the language the menus speak.
  if (!platform::Localization::CurrentLanguage().empty()) manager.language = platform::Localization::CurrentLanguage();
  engine.CreateObject("Main Camera")->AddComponent<platform::Camera>()->backgroundColor = {0.1f, 0.08f, 0.18f, 1};
  GameObject* panel = engine.CreateObject("AbilityShop");
  auto* shop = panel->AddComponent<AbilityShop>();
  shop->onBack = std::exchange(pendingBack, {});
  Text(engine, "title", panel, {0, 36, 1920, 90}, PlayText("shop_title", "Abilities"), 72, platform::HAlign::Center);
  // The number is left blank here; RefreshExp writes it when the shop starts.
  shop->expLabel = Text(engine, "exp", panel, {1400, 56, 420, 60}, PlayText("shop_exp", "Exp: {0}", {""}), 46, platform::HAlign::Right);
  shop->expLabel->color = kGold;

  shop->grid = engine.CreateObject("grid", panel);
  shop->grid->transform().localPosition = {120, 170, 0};
  shop->grid->AddComponent<platform::UiGroup>();
  constexpr int kColumns = 7;
  platform::Button* first = nullptr;
  for (std::size_t i = 0; i < manager.definitions.size(); ++i) {
    const AbilityDefinition& d = manager.definitions[i];
    // Cells are 245 by 290 units around buttons of 220 by 270. Index 9 lands in column 2, row 1,
    // at (490, 290). Two rows, 14 abilities, end at 170 + 290 + 270 = 730, just above the caption
    // at 745; a third row would start at 750 and run into it.
    const float x = static_cast<float>(i % kColumns) * 245;
    const float y = static_cast<float>(i / kColumns) * 290;
    auto* button = Put<platform::Button>(engine, d.name, shop->grid, {x, y, 220, 270});
    // The item sits on the button's own object, so the pointer captured by the click handler below
    // belongs to the same object as the button.
    auto* item = button->gameObject().AddComponent<AbilityShopItem>();
    item->abilityName = d.name;
    item->button = button;
    item->icon = Put<platform::Image>(engine, "icon", &button->gameObject(), {30, 18, kIconSize, kIconSize});
    item->icon->picture = d.icon;
    item->caption = Text(engine, "name", &button->gameObject(), {6, 184, 208, 40}, d.texts.For(manager.language).name,
                         27, platform::HAlign::Center);
    auto* cost = Text(engine, "cost", &button->gameObject(), {6, 226, 208, 34}, std::to_string(d.cost), 26,
                      platform::HAlign::Center);
    cost->color = {0.75f, 0.7f, 0.55f, 1};
    // The cost label doubles as the lock marker, so the price disappears once the ability is
    // unlocked.
    item->lockMarker = &cost->gameObject();
    // A plain parent for the strip and the text, so that one SetActive call switches both.
    GameObject* marker = engine.CreateObject("active", &button->gameObject());
    auto* strip = Put<platform::Image>(engine, "strip", marker, {0, 256, 220, 14});
    strip->color = kGold;
    auto* on = Text(engine, "on", marker, {6, 226, 208, 34}, PlayText("shop_active", "Active"), 26, platform::HAlign::Center);
    on->color = kGold;
    item->activeMarker = marker;
    button->onClick.Add([item] { item->OnClick(); });
    shop->items.push_back(item);
    if (!first) first = button;
  }

  Text(engine, "active_caption", panel, {120, 745, 400, 50}, PlayText("shop_active_caption", "Active abilities"), 36);
  shop->activeBar = engine.CreateObject("activeBar", panel);
  shop->activeBar->transform().localPosition = {120, 800, 0};

  auto* reset = Put<platform::Button>(engine, "reset", panel, {1200, 960, 300, 72}, PlayText("shop_reset", "Reset"));
  reset->color = {0.45f, 0.2f, 0.25f, 1};
  reset->onClick.Add([shop] { shop->ResetAbilities(); });
  auto* back = Put<platform::Button>(engine, "back", panel, {1520, 960, 300, 72}, PlayText("shop_back", "Back"));
  back->color = {0.3f, 0.22f, 0.5f, 1};
  back->onClick.Add([shop] { shop->Back(); });
  Text(engine, "hint", panel, {120, 980, 1000, 40},
       PlayText("shop_hint", "Arrows or d-pad: choose    Return or A: buy, switch on or off    Escape or B: back"), 26);

  GameObject* dialog = engine.CreateObject("buyDialog", panel);
  dialog->transform().localPosition = {510, 230, 0};
  auto* backing = Put<platform::Image>(engine, "backing", dialog, {0, 0, 900, 520});
  backing->color = {0.06f, 0.05f, 0.12f, 1};
  backing->catchesPointer = true;
  shop->buyIcon = Put<platform::Image>(engine, "icon", dialog, {40, 40, 200, 200});
  shop->buyName = Text(engine, "name", dialog, {280, 40, 580, 60}, "", 48);
  shop->buyDescription = Text(engine, "description", dialog, {280, 110, 580, 180}, "", 32);
  shop->buyDescription->style.wrap = true;
  Text(engine, "cost_caption", dialog, {280, 300, 160, 50}, PlayText("shop_cost", "Cost:"), 36);
  shop->buyCost = Text(engine, "cost", dialog, {420, 300, 300, 50}, "", 36);
  shop->buyCost->color = kGold;
  shop->buyProblem = Text(engine, "problem", dialog, {40, 360, 820, 50}, "", 32, platform::HAlign::Center);
  shop->buyProblem->color = {1, 0.5f, 0.45f, 1};
  shop->buyButton = Put<platform::Button>(engine, "buy", dialog, {160, 420, 260, 76}, PlayText("shop_buy", "Buy"));
  shop->buyButton->color = {0.2f, 0.45f, 0.3f, 1};
  shop->buyButton->onClick.Add([shop] { shop->ConfirmAbilityBuy(); });
  auto* cancel = Put<platform::Button>(engine, "cancel", dialog, {480, 420, 260, 76}, PlayText("shop_cancel", "Cancel"));
  cancel->color = {0.35f, 0.3f, 0.4f, 1};
  cancel->onClick.Add([shop] { shop->DeclineBuy(); });
  // Has to come after the last dialog graphic is created, since it visits only what is already
  // there.
  RaiseGraphics(*dialog, kDialogOrder);
  shop->buyDialog = dialog;
  // With an empty catalogue first is still null, and no item is preselected.
  if (platform::UiInput* ui = platform::UiInput::Current()) ui->firstSelected = first;
}

}  // namespace

void AbilityShop::Register(platform::Engine& engine) {
  // The check lets Open run any number of times while the scene is registered once.
  if (!engine.HasScene(kName)) engine.RegisterScene(kName, Build);
}

void AbilityShop::Open(platform::Engine& engine, std::function<void()> onBack) {
  Register(engine);
  // Stored before LoadScene so that Build finds it. An empty callback also replaces whatever was
  // waiting, and Back then quits.
  pendingBack = std::move(onBack);
  engine.LoadScene(kName);
}

}  // namespace bb
