/*
 * Turns a MainActionConfig into a playable fight: registration stores templates that make enemies
 * and discs on demand, and Build creates the scene's objects and wires them by plain pointers.
 * Templates have to be registered before the spawner asks for them. Build clears what the last run
 * left, makes the game objects, and ends early when art is off. The controller reports the end of
 * a run to a recorder, which keeps the numbers and forwards them to the results panel. The art
 * switch and the parts list are file-wide, so the latest registration and build decide what they
 * hold.
 */
#include "shell/main_action_scene.h"

#include <algorithm>
#include <string_view>

#include "analysis/analysis_events.h"
#include "analysis/song_analyzer.h"
#include "combat/arena_loader.h"
#include "combat/arena_template.h"
#include "combat/bonus_pickup.h"
#include "combat/charge_only_enemy.h"
#include "combat/charge_proof_enemy.h"
#include "combat/charger_enemy.h"
#include "combat/enemy.h"
#include "combat/fight_particles.h"
#include "combat/health_strip.h"
#include "combat/jumper_enemy.h"
#include "combat/lane_strikes.h"
#include "combat/miniboss_enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "combat/thrown_disc.h"
#include "level/enemy_spawner.h"
#include "level/game_tuning.h"
#include "level/run_counts.h"
#include "platform/audio_source.h"
#include "platform/files.h"
#include "platform/json_record.h"
#include "platform/localization.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/camera.h"
#include "platform/figure_rig.h"
#include "play/fight_marks.h"
#include "play/fight_sounds.h"
#include "play/play_hud.h"
#include "play/play_mixer.h"
#include "play/zone_display.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/key_hint.h"
#include "level/play_text.h"
#include "play/scene_data.h"
#include "meta/replay.h"
#include "meta/results_screen.h"

namespace bb {
namespace {

using platform::Engine;

// The replay being watched, as the spawner and the fighter read it at their start.
const Replay* WatchedReplay() {
  // Null means no replay is being watched: there is no level manager, it is not in replay mode, or
  // it holds no replay. The pointer is borrowed from the manager, so callers use it at once and
  // copy what they need.
  const LevelManager* level = LevelManager::Instance;
  return level && level->replayMode ? level->replay.get() : nullptr;
}
using platform::GameObject;

// Borrowed pointers to the objects of the scene built last. Only Build changes them, so they are
// not reset when that scene is left and must not be followed after its objects are gone.
MainActionParts parts;

// Figures, overlays and markers drawn; headless runs leave them out.
bool withArt = false;

platform::Sprite* Picture(Engine& engine, GameObject* parent, const char* name, const std::string& picture,
                          platform::Vec2 size, platform::Vec2 at, int order) {
  GameObject* object = engine.CreateObject(name, parent);
  object->transform().localPosition = {at.x, at.y, 0};
  auto* sprite = object->AddComponent<platform::Sprite>();
  sprite->picture = picture;
  sprite->size = size;
  sprite->order = order;
  return sprite;
}

// A sprite without a picture draws a plain square; an enemy without a bonus
// clears its bonus icon's picture, so the icon is made transparent then.
class EmptyIconHider : public platform::Behaviour {
 public:
  platform::Sprite* icon = nullptr;

 protected:
  // Checked again on each update because the picture can change during the enemy's life. Only the
  // alpha is written, so the icon's tint is kept.
  void Update() override {
    if (icon) icon->color.a = icon->picture.empty() ? 0.0f : 1.0f;
  }
};

// Needs the body, bar, icons and ground marker that MakeEnemy creates, so it can run only after
// they are all assigned. If the figure's rig does not load, the enemy keeps an empty body but
// still gets its bar and icons.
void DressEnemy(Engine& engine, Enemy& enemy, const std::string& figure) {
  enemy.gameObject().AddComponent<EmptyIconHider>()->icon = enemy.bonusIcon;
  if (const auto rig = platform::FigureRig::Load("figures/" + figure)) rig->Build(engine, *enemy.body, 10);
  // The height of the figure's head, from which the bar and icons are placed. A pickup has 200, so
  // its bar sits at 220 and its icons at 280; a miniboss has 430, which gives 450 and 510.
  const float top = figure == "miniboss" ? 430 : figure == "pickup" ? 200 : 330;
  enemy.healthBar->picture = "";
  enemy.healthBar->color = {1, 1, 1, 1};
  enemy.healthBar->pivot = {0.5f, 0};
  // The bar's height is the template's long axis; squeezed here to a strip above the head.
  enemy.healthBar->gameObject().transform().localPosition = {0, top + 20, 0};
  enemy.healthBar->gameObject().transform().localScale = {1, 0.05f, 1};
  enemy.healthBar->order = 40;
  enemy.kindIcon->size = {56, 56};
  enemy.kindIcon->gameObject().transform().localPosition = {-50, top + 80, 0};
  enemy.kindIcon->order = 41;
  enemy.bonusIcon->size = {56, 56};
  enemy.bonusIcon->gameObject().transform().localPosition = {50, top + 80, 0};
  enemy.bonusIcon->order = 41;
  enemy.groundMarker->picture = "sprites/overlays/ground_marker";
  enemy.groundMarker->size = {160, 40};
  enemy.groundMarker->order = 5;
  FightMarks::FollowOverlays(enemy);
}

// Keeps the fighter in the middle of the view as the dashes move it along the field.
class CameraFollow : public platform::Behaviour {
 protected:
  void Update() override {
    const PlayerCharacter* fighter = PlayerCharacter::Instance;
    if (!fighter) return;
    auto& position = gameObject().transform().localPosition;
    // Closes a share of the remaining gap each frame, so the view eases in. At 30 frames a second
    // the share is 6/30 = 0.2: a gap of 100 shrinks by 20, then by 16. The cap of 1 keeps a frame
    // longer than a sixth of a second from carrying the camera past the fighter.
    position.x += (fighter->x - position.x) * std::min(1.0f, 6.0f * platform::Time::deltaTime());
  }
};

// Builds what the enemy kinds have in common: the numbers from the pool's config and the child
// objects the enemy points to. MakeVariant picks T and then sets the fields that only that kind
// has.
template <class T>
T& MakeEnemy(Engine& engine, const EnemyPoolConfig& pool, GameObject* parent) {
  GameObject* object = engine.CreateObject(pool.key, parent);
  auto* enemy = object->AddComponent<T>();
  enemy->startHealth = pool.startHealth;
  enemy->speed = pool.speed;
  enemy->scoreValue = pool.scoreValue;
  enemy->attackDistance = pool.attackDistance;
  enemy->body = engine.CreateObject("body", object);
  enemy->leftBodyOffset = -12;
  enemy->rightBodyOffset = 12;
  auto part = [&](const char* name) { return engine.CreateObject(name, object)->AddComponent<platform::Sprite>(); };
  auto* strip = engine.CreateObject("bar", object)->AddComponent<HealthStrip>();
  strip->unit = enemy->healthBarUnit;
  enemy->healthBar = strip;
  enemy->groundMarker = part("ground");
  enemy->kindIcon = part("kind");
  enemy->bonusIcon = part("bonus");
  enemy->shieldObject = engine.CreateObject("shield", object);
  enemy->armourObject = engine.CreateObject("armour", object);
  enemy->normalIconSprite = "sprites/icons/kind_normal";
  enemy->shieldedIconSprite = "sprites/icons/kind_shielded";
  enemy->armoredIconSprite = "sprites/icons/kind_armored";
  enemy->jumperIconSprite = "sprites/icons/kind_jumper";
  enemy->chargerIconSprite = "sprites/icons/kind_charger";
  enemy->bonusSprites = {"sprites/icons/bonus_reach_zone", "sprites/icons/bonus_health",
                         "sprites/icons/bonus_force",      "sprites/icons/bonus_sword",
                         "sprites/icons/bonus_disc",       "sprites/icons/bonus_scythe"};
  // Comes last because dressing works on the parts assigned above. A headless enemy has the same
  // parts, only without their pictures and layout, so code that uses them finds them in both
  // modes.
  if (withArt) DressEnemy(engine, *enemy, pool.figure);
  return *enemy;
}

// Matches the config's variant text to an enemy class. The comparison is exact, so "charger" in
// lower case would not match "Charger"; a text that matches nothing is logged and gives a plain
// Enemy, so the template still yields an object.
GameObject* MakeVariant(Engine& engine, const EnemyPoolConfig& pool, GameObject* parent) {
  const std::string_view variant = pool.variant;
  if (variant == "Charger") {
    auto& charger = MakeEnemy<ChargerEnemy>(engine, pool, parent);
    charger.effectObject = engine.CreateObject("dash_effect", &charger.gameObject());
    return &charger.gameObject();
  }
  if (variant == "Jumper") {
    auto& jumper = MakeEnemy<JumperEnemy>(engine, pool, parent);
    jumper.jumpPattern = pool.jumpPattern;
    return &jumper.gameObject();
  }
  if (variant == "Miniboss") {
    auto& boss = MakeEnemy<MinibossEnemy>(engine, pool, parent);
    // Its walk is its phases' pace: the pool's speed, also after a jump.
    boss.phaseSpeed = boss.speedAfterJump = pool.speed;
    boss.armourDisplay = engine.CreateObject("armour_display", &boss.gameObject());
    return &boss.gameObject();
  }
  if (variant == "ChargeOnly" || variant == "ChargeProof") {
    const bool only = variant == "ChargeOnly";
    // The two branches make different classes, and a conditional expression needs one common type.
    // Casting the first to the shared base lets both bind to a ChargeRuleEnemy reference without
    // copying the enemy.
    ChargeRuleEnemy& enemy = only ? static_cast<ChargeRuleEnemy&>(MakeEnemy<ChargeOnlyEnemy>(engine, pool, parent))
                                  : MakeEnemy<ChargeProofEnemy>(engine, pool, parent);
    enemy.displayObject = engine.CreateObject("charge_rule", &enemy.gameObject());
    // Over its head: the charge bolt it wants, or the bolt struck through that passes it by.
    if (withArt) {
      Picture(engine, enemy.displayObject, "charge_badge",
              only ? "sprites/icons/kind_charge_only" : "sprites/icons/kind_charge_proof", {84, 84}, {0, 480}, 42);
    }
    return &enemy.gameObject();
  }
  if (variant == "BonusPickup") return &MakeEnemy<BonusPickup>(engine, pool, parent).gameObject();
  if (variant != "Enemy") platform::Log::Warning("MainActionScene: unknown enemy variant " + pool.variant);
  return &MakeEnemy<Enemy>(engine, pool, parent).gameObject();
}

// For objects that belong to the scene from the start but are shown later: they exist and can be
// filled and pointed to while inactive.
GameObject* Hidden(Engine& engine, const char* name, GameObject* parent) {
  GameObject* object = engine.CreateObject(name, parent);
  object->SetActive(false);
  return object;
}

// The name asked for a built-in level's local score table, above the results.
void BuildNameDialog(Engine& engine, GameController& controller, GameObject* parent) {
  // The dialog is built hidden and handed to the controller through the two pointers set at the
  // end. The backing has order 190 and its contents 191, so the texts and the field lie over it.
  // Its 800 units start at 560, which centres it on a width of 1920.
  GameObject* dialog = Hidden(engine, "NameDialog", parent);
  auto* back = dialog->AddComponent<platform::Image>();
  back->rect = {560, 380, 800, 300};
  back->color = {0.1f, 0.08f, 0.18f, 0.97f};
  back->order = 190;
  auto* caption = engine.CreateObject("NameCaption", dialog)->AddComponent<platform::Label>();
  caption->rect = {600, 400, 720, 110};
  caption->style.fontSize = 40;
  caption->style.hAlign = platform::HAlign::Center;
  caption->style.wrap = true;
  caption->text = PlayText("play_name_caption", "Your name for the score table");
  caption->order = 191;
  auto* field = engine.CreateObject("NameField", dialog)->AddComponent<platform::InputField>();
  field->rect = {640, 520, 640, 70};
  field->placeholder = PlayText("play_name_placeholder", "your name");
  field->characterLimit = 16;
  field->order = 191;
  auto* keys = engine.CreateObject("NameKeys", dialog)->AddComponent<platform::Label>();
  keys->rect = {600, 610, 720, 50};
  keys->style.fontSize = 30;
  keys->style.hAlign = platform::HAlign::Center;
  keys->text = PlayText("play_name_keys", "Enter: save    Esc: skip");
  keys->order = 191;
  controller.nameDialog = dialog;
  controller.nameField = field;
}

}  // namespace

void RunOutcomeRecorder::ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                                     int maxCombo) {
  // Replaces the whole record, with an empty notice at the end, so a notice survives only if
  // ShowNotice is called after this. The numbers are kept even when there is no panel to show
  // them.
  outcome = {true, isVictory, score, kills, misses, beatsPlayed, damage, maxCombo, {}};
  if (panel) panel->ShowResults(score, kills, misses, isVictory, beatsPlayed, damage, maxCombo);
}

void RunOutcomeRecorder::AnimateExperience(int startExp, int endExp) {
  if (panel) panel->AnimateExperience(startExp, endExp);
}

void RunOutcomeRecorder::ShowNotice(const std::string& notice) {
  outcome.notice = notice;
  if (panel) panel->ShowNotice(notice);
}

void RunOutcomeRecorder::RefreshLocalScores() {
  if (panel) panel->RefreshLocalScores();
}

// Without a panel there is nothing to type into, so the answer is false.
bool RunOutcomeRecorder::Typing() const { return panel && panel->Typing(); }

std::optional<MainActionConfig> MainActionConfig::FromText(const std::string& text, std::string* error) {
  return platform::ReadJson<MainActionConfig>(text, error);
}

std::optional<MainActionConfig> MainActionConfig::Load() { return LoadSceneData<MainActionConfig>("MainActionScene.json"); }

const MainActionParts& MainActionScene::Parts() { return parts; }

void MainActionScene::Register(Engine& engine, const MainActionConfig& config, bool art) {
  RegisterParts(engine, config, art);
  // The scene's builder keeps its own copy of the config, so changes the caller makes afterwards
  // do not reach later builds.
  engine.RegisterScene(kName, [config](Engine& e) { Build(e, config); });
}

void MainActionScene::RegisterParts(Engine& engine, const MainActionConfig& config, bool art) {
  // The templates and Build read this flag when they run, not when they are registered. A second
  // registration with another value therefore changes what earlier registered templates make as
  // well.
  withArt = art;
  RegisterTemplates(engine, config);
  if (art) ArenaTemplate::RegisterAll(engine);
}

void MainActionScene::RegisterTemplates(Engine& engine, const MainActionConfig& config) {
  for (const EnemyPoolConfig& pool : config.pools) {
    // Each template is stored under its pool's key and carries a copy of that pool's config, since
    // it is called long after this loop has ended. Build gives the spawner the same keys, so the
    // two have to stay in step.
    engine.RegisterTemplate(pool.key, [pool](Engine& e, GameObject* parent) { return MakeVariant(e, pool, parent); });
  }
  engine.RegisterTemplate("ThrownDisc", [](Engine& e, GameObject* parent) {
    GameObject* object = e.CreateObject("ThrownDisc", parent);
    object->AddComponent<platform::AudioSource>()->outputAudioMixerGroup = PlayMixer::Effects();
    object->AddComponent<ThrownDisc>()->impactClip = FightSounds::DiscImpact();
    if (withArt) FightMarks::DressDisc(e, *object);
    return object;
  });
}

void MainActionScene::Build(Engine& engine, const MainActionConfig& config) {
  // Starts from empty pointers and cleared counts, so nothing from an earlier build or run shows
  // up in this one.
  parts = {};
  RunCounts::Clear();
  // The tuning and the zone come first: the fighter and the spawner read them at their start.
  GameObject* tuningObject = engine.CreateObject("GameTuning");
  auto* tuning = parts.tuning = tuningObject->AddComponent<GameTuning>();
  tuning->speedFactor = config.speedFactor;
  tuning->slowTimeBeats = config.slowTimeBeats;
  tuning->fastTimeBeats = config.fastTimeBeats;
  tuning->invulnerableBeats = config.invulnerableBeats;

  auto* zone = parts.zone = engine.CreateObject("StrikeZone")->AddComponent<StrikeZone>();
  zone->fieldWidth = config.fieldWidth;
  zone->zoneMaxWidth = config.zoneMaxWidth;
  zone->baseReachLeft = config.baseReachLeft;
  zone->baseReachRight = config.baseReachRight;
  zone->reachStep = config.reachStep;

  GameObject* game = engine.CreateObject("GameController");
  game->AddComponent<platform::AudioSource>()->outputAudioMixerGroup = PlayMixer::Music();
  game->AddComponent<analysis::SongAnalyzer>();
  game->AddComponent<analysis::AnalysisEvents>();
  auto* controller = parts.controller = game->AddComponent<GameController>();
  // The metronome has an audio source of its own on a child object, because the one on the game
  // object feeds the music group while the clicks belong to the effects group.
  controller->metronome = engine.CreateObject("Metronome", game)->AddComponent<platform::AudioSource>();
  controller->metronome->outputAudioMixerGroup = PlayMixer::Effects();
  controller->mixer = &PlayMixer::Shared();
  controller->metronome->SetClip(FightSounds::Metronome());
  controller->metronome->SetVolume(0.8f);
  controller->endBanner = Hidden(engine, "EndBanner", game);
  controller->doubleTempoIndicator = Hidden(engine, "DoubleTempo", game);
  BuildNameDialog(engine, *controller, game);
  controller->resultsScreen = Hidden(engine, "Results", game);
  const LevelManager* bindings = LevelManager::Instance;
  const bool replay = bindings && bindings->replayMode;
  // Names the restart key the player has bound, or "Return" when there is no level manager, and
  // words the action to suit a replay or a normal run. The text is put together once, so a binding
  // changed later shows only after the next build.
  const std::string footer = KeyHint::KeyLabel(bindings ? bindings->restartKey : "Return") +
                             ": " + (replay ? PlayText("play_watch_again", "watch again") : PlayText("play_play_again", "play again")) + "    " +
                             KeyHint::KeyLabel(PlayKeys::kMenuKey) + ": " + PlayKeys::MenuKeyMeaning();
  auto* panel = ResultsScreen::Build(engine, controller->resultsScreen, footer);
  // While a replay is watched the screen says so, under the run's title.
  controller->replayOverlay = Hidden(engine, "ReplayCaption", game);
  auto* caption = controller->replayOverlay->AddComponent<platform::Label>(
      platform::Localization::Get("replay_caption"), 34);
  caption->rect = {760, 74, 400, 48};
  caption->style.hAlign = platform::HAlign::Center;
  caption->color = {0.95f, 0.75f, 0.25f, 1};
  caption->order = 100;
  parts.outcome = game->AddComponent<RunOutcomeRecorder>();
  parts.outcome->panel = panel;
  // The controller talks to the recorder, not to the panel. The recorder stores the outcome for
  // Parts and passes each call on, so the panel has to be set on it as well.
  controller->results = parts.outcome;

  parts.field = engine.CreateObject("Field");
  GameObject* spawnerObject = engine.CreateObject("EnemySpawner");
  auto* spawner = parts.spawner = spawnerObject->AddComponent<EnemySpawner>();
  spawner->fieldRoot = parts.field;
  spawner->maxEnemies = config.maxEnemies;
  spawner->slowLaneSpeed = config.slowLaneSpeed;
  spawner->fastLaneSpeed = config.fastLaneSpeed;
  spawner->knockbackBeats = config.knockbackBeats;
  spawner->tuning = tuning;
  // The key fills the first two fields, so the spawner uses the very text under which
  // RegisterTemplates stored the template.
  for (const EnemyPoolConfig& pool : config.pools) spawner->poolSpecs.push_back({pool.key, pool.key, pool.count});
  // The replay is looked up when the spawner calls this, not while the scene is built. No replay,
  // or one without recorded spawns, gives an empty list; the miniboss steps and the fighter's
  // actions below work the same way.
  spawner->replayBeatSpawns = [] {
    const Replay* watched = WatchedReplay();
    return watched ? watched->beatSpawns.value_or(std::vector<RecordedBeatSpawn>{}) : std::vector<RecordedBeatSpawn>{};
  };
  spawner->replayMinibossSteps = [] {
    const Replay* watched = WatchedReplay();
    return watched ? watched->minibossSteps.value_or(std::vector<MinibossSteps>{}) : std::vector<MinibossSteps>{};
  };
  parts.lanes = spawnerObject->AddComponent<LaneStrikes>();
  parts.lanes->spawner = spawner;

  GameObject* fighterObject = engine.CreateObject("Fighter", parts.field);
  auto* fighter = parts.fighter = fighterObject->AddComponent<PlayerCharacter>();
  fighter->maxHealth = config.maxHealth;
  fighter->dashDuration = config.dashDuration;
  fighter->lungeOffset = config.lungeOffset;
  fighter->guardDuration = config.guardDuration;
  fighter->tuning = tuning;
  fighter->replayActions = [] {
    const Replay* watched = WatchedReplay();
    return watched ? watched->actions.value_or(std::vector<RecordedAction>{}) : std::vector<RecordedAction>{};
  };
  // Unlike the lists above, this stays optional: a replay that recorded no hits list gives
  // nullopt, which the fighter can tell apart from a recorded list that is empty.
  fighter->replayHits = [] {
    const Replay* watched = WatchedReplay();
    return watched ? watched->hits : std::nullopt;
  };
  fighter->missMarker = Hidden(engine, "MissMarker", fighterObject);
  FightMarks::DressMissMarker(engine, *fighter->missMarker);
  FightMarks::BuildMinibossPanel(engine, *spawner);
  FightSounds::Dress(engine, *fighter);
  ZoneDisplay::Build(engine, parts.field, *zone, *fighter);
  // The HUD takes the controller, fighter and zone by reference, so it is built only once all
  // three exist.
  PlayHud::Build(engine, *parts.controller, *parts.fighter, *parts.zone);
  // A headless scene is complete here: what follows is the camera, particles, figure and arena.
  // Anything the fight's rules need must be created above this line.
  if (!withArt) return;

  GameObject* cameraObject = engine.CreateObject("Main Camera");
  cameraObject->transform().localPosition = {0, 200, 0};
  auto* camera = cameraObject->AddComponent<platform::Camera>();
  camera->zoom = kCameraZoom;
  camera->backgroundColor = {0.23f, 0.16f, 0.42f, 1};
  cameraObject->AddComponent<CameraFollow>();
  fighter->cameraShake = camera;
  FightParticles::Build(engine);
  auto* body = engine.CreateObject("body", fighterObject);
  // If the rig does not load, the animator keeps its initial value and the fight goes on without
  // the figure.
  if (const auto rig = platform::FigureRig::Load("figures/fighter")) fighter->animator = rig->Build(engine, *body, 20);
  // The idle pose follows the weapon held: the graph's "idle" state takes the weapon's clip.
  fighter->idleStateName = "idle";
  fighter->idleClips = {"animations/fighter/idle", "animations/fighter/idle_sword", "animations/fighter/idle_scythe",
                        "animations/fighter/idle_disc"};
  const std::string arenaName = LevelManager::Instance ? LevelManager::Instance->arenaName : std::string();
  // Arena templates are registered only with art, and only a registered name gets a loader. The
  // arena's background replaces the camera colour set above when its art data loads; otherwise
  // that colour stays.
  if (engine.HasTemplate(arenaName)) {
    if (const auto arenaArt = ArenaArt::Load(arenaName)) camera->backgroundColor = arenaArt->background;
    engine.CreateObject("ArenaLoader")->AddComponent<ArenaLoader>();
  } else {
    // No arena art for this level: a plain floor keeps the fighters on the ground.
    auto* floor = Picture(engine, parts.field, "floor", "", {6000, 400}, {0, -200}, -50);
    floor->color = {0.16f, 0.12f, 0.22f, 1};
  }
}

}  // namespace bb
