/*
 * Builds the tutorial on top of the play scene and starts it through the level manager. Register
 * stores a builder with the engine. Start loads the song, clears what the last level left in the
 * manager, loads the key bindings and hands over the clip and tempo. When the scene is built, the
 * play scene's parts come first, then a Tutorial is wired to them and given its chunks, panels,
 * death watch and pulse. The panel texts are made once during that build, so the bindings must be
 * loaded before it.
 */
#include "shell/tutorial_scene.h"

#include <utility>

#include "audio/builtin_audio.h"
#include "combat/player_character.h"
#include "level/enemy_spawner.h"
#include "level/level_enemy_set.h"
#include "platform/animator.h"
#include "platform/audio_low_pass_filter.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/json_record.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "play/game_controller.h"
#include "play/key_hint.h"
#include "play/level_manager.h"
#include "shell/main_action_scene.h"
#include "play/play_hud.h"
#include "level/play_text.h"
#include "play/scene_data.h"
#include "level/scene_names.h"
#include "play/tutorial.h"

namespace bb {
namespace {

using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;
using platform::Rect;

// Written only by Build and not cleared when the scene goes away, so read it through
// TutorialScene::Current, which checks it against the live instance.
Tutorial* current = nullptr;

constexpr platform::Color kPanelColour{0.07f, 0.05f, 0.14f, 0.9f};
constexpr platform::Color kFrameColour{0.95f, 0.75f, 0.25f, 1};
constexpr platform::Color kKeysColour{0.95f, 0.8f, 0.35f, 1};
// Panels draw at 150, their edge and texts at 151 and the retry button at 152; the charge pulse at
// 105 stays below them all.
constexpr int kPanelOrder = 150;

// A tutorial text in the player's language; without a language loaded
// (tools, tests that load none) the key itself shows.
std::string Text(const char* key, std::initializer_list<std::string_view> args = {}) {
  return PlayText(key, key, args);
}

struct Keys {
  std::string left, right, up, down, restart;
};

// Without a level manager there are no bindings to read, so the arrow keys and Return are named
// instead.
Keys KeyLabels() {
  const LevelManager* level = LevelManager::Instance;
  if (!level) return {"\u2190", "\u2192", "\u2191", "\u2193", "Return"};
  return {KeyHint::KeyLabel(level->leftKey), KeyHint::KeyLabel(level->rightKey), KeyHint::KeyLabel(level->upKey),
          KeyHint::KeyLabel(level->downKey), KeyHint::KeyLabel(level->restartKey)};
}

Label* PanelText(Engine& engine, const char* name, GameObject* parent, Rect r, const std::string& text, int size,
                 platform::Color colour) {
  Label* label = PutOnScreen<Label>(engine, name, parent, r, kPanelOrder + 1);
  label->text = text;
  label->style.fontSize = size;
  label->style.hAlign = platform::HAlign::Center;
  label->style.vAlign = platform::VAlign::Middle;
  label->style.wrap = true;
  label->style.outlineWidth = 2;
  label->color = colour;
  return label;
}

// An instruction panel: the text, and under it the line that says how to go on.
GameObject* Panel(Engine& engine, GameObject* parent, const char* name, const std::string& text,
                  const std::string& keysLine) {
  // The panel is centred on x 960 (390 + 1140 / 2). The rects of its children count from its own
  // corner: the text starts at 40 and is 1060 wide, which leaves 40 on the right as well.
  Image* back = PutOnScreen<Image>(engine, name, parent, {390, 220, 1140, 380}, kPanelOrder);
  back->color = kPanelColour;
  GameObject* panel = &back->gameObject();
  Image* edge = PutOnScreen<Image>(engine, "edge", panel, {0, 0, 1140, 6}, kPanelOrder + 1);
  edge->color = kFrameColour;
  PanelText(engine, "text", panel, {40, 30, 1060, 240}, text, 42, {1, 1, 1, 1});
  // An empty keysLine makes no second label at all.
  if (!keysLine.empty()) PanelText(engine, "keys", panel, {40, 290, 1060, 70}, keysLine, 34, kKeysColour);
  // Each panel starts hidden and stays so until something activates it, so building them all at
  // once shows none.
  panel->SetActive(false);
  return panel;
}

std::string ContinueLine(const std::string& key, const char* touchButton) {
  // The text gets two arguments, the key's label first and then the translated name of the touch
  // button.
  return Text("tutorial_continue", {key, Text(touchButton)});
}

// Shows the death panel when the fighter goes down (it ignores damage in the
// tutorial, so this is the panel's one way in besides the scene's own wiring).
class DeathWatch : public platform::Behaviour {
 public:
  Tutorial* tutorial = nullptr;
  // The state of the previous frame, which lets Update act on the moment of going down and not on
  // every frame spent down.
  bool wasDead = false;

 protected:
  void Update() override {
    const PlayerCharacter* fighter = PlayerCharacter::Instance;
    // A missing fighter counts as alive, so wasDead falls back to false and the next fighter's
    // death is noticed again.
    const bool dead = fighter && fighter->dead;
    // Opens the panel only on the change from alive to dead. If it were set on every dead frame, a
    // retry that hides the panel would see it reopened while the fighter is still down.
    if (dead && !wasDead && tutorial && tutorial->deathPanel) tutorial->deathPanel->SetActive(true);
    wasDead = dead;
  }
};

void Build(Engine& engine, const MainActionConfig& config, const std::function<void()>& advert) {
  // Cleared first, so that a build which stops early below does not leave the tutorial of an
  // earlier scene behind.
  current = nullptr;
  MainActionScene::Build(engine, config);
  const MainActionParts& parts = MainActionScene::Parts();
  // Everything after this writes through parts.controller, so without a controller no tutorial is
  // made.
  if (!parts.controller) return;
  const auto scene = TutorialSceneConfig::Load();

  GameObject* object = engine.CreateObject("Tutorial");
  auto* tutorial = object->AddComponent<Tutorial>();
  current = tutorial;
  tutorial->controller = parts.controller;
  tutorial->spawner = parts.spawner;
  tutorial->player = parts.fighter;
  tutorial->zone = parts.zone;
  tutorial->showAdvert = advert;
  parts.controller->tutorial = object;
  // The song repeats, so a player who takes long over a step does not run out of music.
  parts.controller->loopSong = true;
  // The filter goes on the controller's own object and starts at the open cutoff; the tutorial
  // keeps the pointer to change it later.
  tutorial->musicFilter = parts.controller->gameObject().AddComponent<platform::AudioLowPassFilter>();
  tutorial->musicFilter->cutoffFrequency = Tutorial::kFilterOpenHz;

  // The four chunks: steps 2, 4, 4-2 and 5, in that order.
  if (scene) {
    if (const auto set = LevelEnemySet::Load(scene->chunkFile)) {
      // The order of these pointers is the order of the chunks in the file, so swapping two
      // entries on either side gives a step the wrong enemies.
      EnemyChunk* chunks[] = {&tutorial->step2Chunk, &tutorial->step4Chunk, &tutorial->step4_2Chunk,
                              &tutorial->step5Chunk};
      const auto& list = set->intesityLevelList;
      // Only the first intensity level is read, and an empty level list counts as no chunks.
      const std::size_t have = list.empty() ? 0 : list.front().enemyChunkList.size();
      if (have < 4) platform::Log::Error("The tutorial's chunk file holds " + std::to_string(have) + " chunks, not 4");
      // Bounded by both counts: a file with 3 chunks logs the error, fills steps 2, 4 and 4-2 and
      // leaves step5Chunk at its default, while a fifth chunk would be ignored.
      for (std::size_t i = 0; i < 4 && i < have; ++i) *chunks[i] = list.front().enemyChunkList[i];
    }
  }

  // The restart key starts the current step again, as the death panel does.
  parts.controller->restartRun.Add([tutorial] { tutorial->OnDeath(); }, tutorial);

  // The labels are read once here. A key rebound after this build keeps its old name on the
  // panels.
  const Keys keys = KeyLabels();
  GameObject* ui = engine.CreateObject("TutorialPanels");
  // The key named in a panel's last line differs by step: right for most, left for the strike zone
  // panel and down for step 3. A change to the input a step waits for needs the matching change
  // here.
  tutorial->introPanel = Panel(engine, ui, "IntroPanel", Text("tutorial_intro"),
                               ContinueLine(keys.right, "tutorial_touch_right"));
  // The combo step's panel stays up while the player practises: it names the key that acts.
  GameObject* combo = engine.CreateObject("ComboPanel", ui);
  PanelText(engine, "text", combo, {400, 110, 1120, 150}, Text("tutorial_combo", {keys.up, Text("tutorial_touch_up")}),
            38, {1, 1, 1, 1});
  combo->SetActive(false);
  tutorial->comboPanel = combo;
  Image* comboBack = PutOnScreen<Image>(engine, "ComboDisplay", ui, {710, 276, 500, 56}, kPanelOrder);
  comboBack->color = kPanelColour;
  // The bar sits 6 inside its 500 by 56 background on every side: 488 is 500 - 12 and 44 is 56 -
  // 12.
  Image* fill = PutOnScreen<Image>(engine, "fill", &comboBack->gameObject(), {6, 6, 488, 44}, kPanelOrder + 1);
  fill->color = {0.3f, 0.85f, 0.45f, 1};
  fill->fillMethod = platform::FillMethod::Horizontal;
  // Starts empty; with a horizontal fill, 0.5 would show half of the width.
  fill->fillAmount = 0;
  PanelText(engine, "caption", &comboBack->gameObject(), {0, 0, 500, 56}, Text("tutorial_combo_caption"), 32,
            {1, 1, 1, 1});
  // The whole display is hidden through its background object, which is the parent of both fill
  // and caption.
  comboBack->gameObject().SetActive(false);
  tutorial->comboDisplay = &comboBack->gameObject();
  tutorial->comboFill = fill;

  tutorial->step2Panel = Panel(engine, ui, "Step2Panel", Text("tutorial_step2"),
                               ContinueLine(keys.right, "tutorial_touch_right"));
  tutorial->reachZonePanel = Panel(engine, ui, "ReachZonePanel", Text("tutorial_reach", {keys.left}),
                                   ContinueLine(keys.left, "tutorial_touch_left"));
  tutorial->step3Panel = Panel(engine, ui, "Step3Panel", Text("tutorial_step3", {keys.down}),
                               ContinueLine(keys.down, "tutorial_touch_down"));
  tutorial->step4Panel = Panel(engine, ui, "Step4Panel", Text("tutorial_step4", {keys.up, keys.left, keys.right}),
                               ContinueLine(keys.right, "tutorial_touch_right"));
  tutorial->step4_2Panel = Panel(engine, ui, "Step4_2Panel", Text("tutorial_step4_2", {keys.up}),
                                 ContinueLine(keys.right, "tutorial_touch_right"));
  tutorial->step5Panel = Panel(engine, ui, "Step5Panel", Text("tutorial_step5"),
                               ContinueLine(keys.right, "tutorial_touch_right"));
  tutorial->completionPanel = Panel(engine, ui, "CompletionPanel", Text("tutorial_complete"),
                                    Text("tutorial_leave", {keys.right, Text("tutorial_touch_right")}));

  // The death panel: its button and Return both start the step again.
  GameObject* death = Panel(engine, ui, "DeathPanel", Text("tutorial_death"), Text("tutorial_retry", {KeyHint::KeyLabel("Return")}));
  // The button begins at y 380, exactly the panel's height, so it hangs just below the panel, and
  // 420 + 300 / 2 = 570 centres it on the 1140 width.
  auto* retry = PutOnScreen<platform::Button>(engine, "RetryButton", death, {420, 380, 300, 80}, kPanelOrder + 2);
  retry->text = Text("tutorial_retry_button");
  retry->onClick.Add([tutorial] { tutorial->OnDeath(); });
  tutorial->deathPanel = death;
  // The watcher sits on the Tutorial object and not on the death panel, because that panel is
  // inactive until the watcher shows it.
  object->AddComponent<DeathWatch>()->tutorial = tutorial;

  // The pulse over the charge gauge in step 4: gather force on the beat.
  GameObject* pulse = engine.CreateObject("ChargePulse", ui);
  Image* frame = PutOnScreen<Image>(engine, "frame", pulse, {1490, 74, 410, 44}, 105);
  // Alpha 0 keeps the frame invisible at first; the animator on its parent is there to drive the
  // pulse.
  frame->color = {kFrameColour.r, kFrameColour.g, kFrameColour.b, 0};
  tutorial->pulseAnimator = pulse->AddComponent<platform::Animator>("animations/tutorial/graph");
}

}  // namespace

std::optional<TutorialSceneConfig> TutorialSceneConfig::Load() {
  return LoadSceneData<TutorialSceneConfig>("TutorialSceneNew.json");
}

void TutorialScene::Register(Engine& engine, const MainActionConfig& config, bool art, std::function<void()> advert) {
  // The play scene's templates are registered before the scene itself, since Build relies on
  // MainActionScene for its parts.
  MainActionScene::RegisterParts(engine, config, art);
  engine.RegisterScene(scenes::kTutorialSceneNew,
                       [config, advert = std::move(advert)](Engine& e) { Build(e, config, advert); });
}

std::optional<TutorialScene::Song> TutorialScene::LoadSong() {
  const auto scene = TutorialSceneConfig::Load();
  // Missing scene data and a missing clip both end in nullopt, so a returned Song has a usable
  // clip.
  if (!scene) return std::nullopt;
  auto clip = BuiltinAudio::LoadSongClip(scene->song);
  if (!clip) return std::nullopt;
  return Song{std::move(clip), scene->bpm, scene->arena};
}

bool TutorialScene::Start() {
  LevelManager* level = LevelManager::Instance;
  if (!level) {
    platform::Log::Error("LevelManager not found!");
    return false;
  }
  // Loaded before any field of the level manager is written, so a failed start leaves the last
  // pick untouched.
  const auto song = LoadSong();
  if (!song) return false;
  // The tutorial is no level of the lists: nothing of the last pick reaches into it.
  level->customMode = level->tournamentMode = level->replayMode = false;
  // Both sets are dropped so that enemies chosen for an earlier level are not carried into the
  // tutorial, which brings its own chunks.
  level->enemySet.reset();
  level->chunkSet.reset();
  level->levelName = "tutorial";
  level->leaderboardName.clear();
  // With no next level key and no leaderboard name, the tutorial keeps no link to the list the
  // player last came from.
  level->nextLevelKey.clear();
  level->arenaName = song->arena;
  // The player's own keys, for the fighter and for what the panels name.
  level->LoadBindings();
  // Comes last: the modes, names, arena and bindings set above have to be in place when the
  // tutorial starts.
  level->StartTutorial(song->clip, song->bpm);
  return true;
}

// The two pointers are compared and current is not dereferenced, so a leftover pointer from a
// scene that has gone gives null.
Tutorial* TutorialScene::Current() { return Tutorial::Instance == current ? current : nullptr; }

}  // namespace bb
