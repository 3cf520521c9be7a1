/*
 * Builds the extra pictures of a fight as objects of their own and hangs them on what they belong
 * to. The miss marker, the disc and the miniboss panel are built once, and their owners show or
 * move them afterwards. The overlays differ: a small behaviour on the enemy's object compares them
 * every frame with the enemy's armour and shield objects and copies the shown state across.
 */
#include "play/fight_marks.h"

#include <string_view>

#include "combat/enemy.h"
#include "combat/miniboss_enemy.h"
#include "level/enemy_spawner.h"
#include "platform/figure_rig.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/sprite.h"
#include "play/play_hud.h"

namespace bb {
namespace {

using platform::GameObject;

// Takes one name off the path per step, so "hips/torso" finds "hips" under the root and then
// "torso" under that. A null root or a name not found gives null, and an empty path gives the root
// itself.
GameObject* Descendant(GameObject* root, std::string_view path) {
  while (root && !path.empty()) {
    const std::size_t slash = path.find('/');
    root = root->FindChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return root;
}

// Shows the figure's overlay parts while the enemy's display object for them is shown.
class OverlayFollower : public platform::Behaviour {
 public:
  // Must be set before Start runs, since Start reads the enemy's body and armour through it.
  Enemy* enemy = nullptr;
  GameObject* armourSource = nullptr;
  GameObject* shieldSource = nullptr;
  GameObject* armour = nullptr;
  GameObject* helmet = nullptr;
  GameObject* shield = nullptr;

 protected:
  // Every part of the enemy exists by its start (the miniboss's armour display is made last).
  void Start() override {
    GameObject* torso = Descendant(enemy->body, "hips/torso");
    armour = Descendant(torso, "armour");
    helmet = Descendant(torso, "head/helmet");
    shield = Descendant(torso, "arm_front/forearm_front/shield");
    // A miniboss shows its armour through a display object of its own, so the ordinary armour
    // object is not the one to follow there.
    auto* boss = dynamic_cast<MinibossEnemy*>(enemy);
    armourSource = boss ? boss->armourDisplay : enemy->armourObject;
    shieldSource = enemy->shieldObject;
  }
  void Update() override {
    // A source the enemy does not have counts as hidden, so its overlay parts are switched off.
    const bool armoured = armourSource && armourSource->activeSelf();
    const bool shielded = shieldSource && shieldSource->activeSelf();
    for (GameObject* part : {armour, helmet}) {
      // The figure may lack any of the parts, and SetActive is called just when the state differs,
      // not every frame.
      if (part && part->activeSelf() != armoured) part->SetActive(armoured);
    }
    if (shield && shield->activeSelf() != shielded) shield->SetActive(shielded);
  }
};

}  // namespace

void FightMarks::DressMissMarker(platform::Engine& engine, GameObject& marker) {
  GameObject* object = engine.CreateObject("miss_cross", &marker);
  object->transform().localPosition = {0, 470, 0};
  auto* sprite = object->AddComponent<platform::Sprite>();
  sprite->picture = "sprites/icons/miss_marker";
  sprite->size = {110, 110};
  sprite->order = 60;
}

void FightMarks::DressDisc(platform::Engine& engine, GameObject& disc) {
  // The disc flies at the fighter's chest height; its object stays on the floor line.
  GameObject* visual = engine.CreateObject("disc_visual", &disc);
  visual->transform().localPosition = {0, 170, 0};
  // Without the rig the disc still has its visual object, with no picture built under it.
  if (const auto rig = platform::FigureRig::Load("figures/disc")) rig->Build(engine, *visual, 30);
}

void FightMarks::BuildMinibossPanel(platform::Engine& engine, EnemySpawner& spawner) {
  GameObject* panel = engine.CreateObject("MinibossPanel");
  panel->transform().localPosition = {700, 30, 0};
  PutOnScreen<platform::Image>(engine, "backdrop", panel, {0, 0, 520, 170}, 150)->color = {0.05f, 0.05f, 0.08f, 0.7f};
  auto* caption = PutOnScreen<platform::Label>(engine, "caption", panel, {0, 6, 520, 40}, 152);
  caption->text = "Miniboss: next phases";
  caption->style.fontSize = 28;
  caption->style.hAlign = platform::HAlign::Center;
  caption->style.outlineWidth = 2;
  for (int i = 0; i < MinibossEnemy::kShownSteps; ++i) {
    // The icons are 100 wide and start 122 apart, which leaves a gap of 22: the first is at 30,
    // the second at 152, and the fourth ends at 496 inside the backdrop's 520.
    auto* icon = PutOnScreen<platform::Image>(engine, "step", panel, {30.0f + 122.0f * static_cast<float>(i), 52, 100, 100}, 151);
    // The icons are appended from left to right, so an index into the list is also a place on the
    // panel. A second call for the same spawner would add a second set.
    spawner.stepIcons.push_back(icon);
  }
  spawner.noneStepSprite = "sprites/icons/step_none";
  spawner.jumpStepSprite = "sprites/icons/step_jump";
  spawner.armorStepSprite = "sprites/icons/step_armor";
  spawner.minibossDisplay = panel;
  // Hidden last, once the spawner holds the panel and can show it.
  panel->SetActive(false);
}

void FightMarks::FollowOverlays(Enemy& enemy) {
  enemy.gameObject().AddComponent<OverlayFollower>()->enemy = &enemy;
}

}  // namespace bb
