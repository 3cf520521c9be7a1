/*
 * Builds the play scene in code: it registers a template for each enemy pool and for the thrown
 * disc, then creates the scene's objects, copies the configuration onto them and connects them.
 * The controller, the spawner and the fight reach one another through hooks, small lambdas that
 * look up their target in the shared `parts` when called. Results pass from the controller through
 * RunOutcomeRecorder, which keeps the numbers, to the panel. Register has to run before the scene
 * is loaded by its name.
 */
#include "play/main_action_scene.h"

#include <string_view>

#include "analysis/analysis_events.h"
#include "analysis/song_analyzer.h"
#include "combat/charger_enemy.h"
#include "combat/enemy.h"
#include "combat/fight_links.h"
#include "combat/jumper_enemy.h"
#include "combat/lane_strikes.h"
#include "combat/miniboss_enemy.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "combat/thrown_disc.h"
#include "level/enemy_spawner.h"
#include "level/game_tuning.h"
#include "platform/audio_source.h"
#include "platform/files.h"
#include "platform/json_record.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "play/game_controller.h"
#include "play/results_panel.h"

namespace bb {
namespace {

using platform::Engine;
using platform::GameObject;

// The parts of the scene built last. Every hook reads this one set, so a second Build redirects
// the hooks of an earlier scene too, and only one play scene can be in use at a time. A hook may
// be called only once Build has set the part it uses.
MainActionParts parts;

// Creates an enemy of class T under `parent` and fills what all the kinds share: the pool's
// numbers, the body, the child sprites and the icon paths. What only one kind has is added by
// MakeVariant.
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
  // Each sprite gets a child object of its own, so that it can be placed or hidden without
  // affecting the others.
  auto part = [&](const char* name) { return engine.CreateObject(name, object)->AddComponent<platform::Sprite>(); };
  enemy->healthBar = part("bar");
  enemy->groundMarker = part("ground");
  enemy->kindIcon = part("kind");
  enemy->bonusIcon = part("bonus");
  enemy->shieldObject = engine.CreateObject("shield", object);
  enemy->armourObject = engine.CreateObject("armour", object);
  enemy->normalIconSprite = "sprites/icons/normal";
  enemy->shieldedIconSprite = "sprites/icons/shielded";
  enemy->armoredIconSprite = "sprites/icons/armored";
  enemy->jumperIconSprite = "sprites/icons/jumper";
  enemy->chargerIconSprite = "sprites/icons/charger";
  enemy->bonusSprites = {"sprites/icons/reach", "sprites/icons/health", "sprites/icons/force",
                         "sprites/icons/sword", "sprites/icons/disc",   "sprites/icons/scythe"};
  return *enemy;
}

// Picks the class from the pool's variant word. It is the body of the templates, so it runs once
// for each enemy made from one, not once for each pool.
GameObject* MakeVariant(Engine& engine, const EnemyPoolConfig& pool, GameObject* parent) {
  const std::string_view variant = pool.variant;
  if (variant == "Charger") {
    auto& charger = MakeEnemy<ChargerEnemy>(engine, pool, parent);
    charger.effectObject = engine.CreateObject("dash_effect", &charger.gameObject());
    return &charger.gameObject();
  }
  if (variant == "Jumper") return &MakeEnemy<JumperEnemy>(engine, pool, parent).gameObject();
  if (variant == "Miniboss") {
    auto& boss = MakeEnemy<MinibossEnemy>(engine, pool, parent);
    boss.armourDisplay = engine.CreateObject("armour_display", &boss.gameObject());
    return &boss.gameObject();
  }
  // An unknown word is only logged and still gives a plain Enemy, so a mistyped variant does not
  // leave the pool without objects.
  if (variant != "Enemy") platform::Log::Warning("MainActionScene: unknown enemy variant " + pool.variant);
  return &MakeEnemy<Enemy>(engine, pool, parent).gameObject();
}

// The lambdas capture nothing and read `parts` when called. That is why Build can wire the
// controller before the spawner and the fighter exist; capturing their pointers here would capture
// null.
void WireControllerHooks(ControllerHooks& h) {
  h.setSpawnPaused = [](bool paused, bool onlySpawn) { parts.spawner->SetSpawnPaused(paused, onlySpawn); };
  h.spawnerOnBeat = [] { parts.spawner->OnBeat(); };
  h.nextChunkFromSequence = [] { parts.spawner->NextChunkFromSequence(); };
  h.chooseChunkByMagnitude = [] { parts.spawner->ChooseChunkByMagnitude(); };
  h.clearAll = [] { parts.spawner->ClearAll(); };
  // Hands out the address of the spawner's own list, not a copy, so the caller sees later changes
  // and must not keep it beyond the spawner's life.
  h.intensityLevels = [] { return &parts.spawner->enemySet.intesityLevelList; };
  h.playerScore = [] { return parts.fighter->score; };
  h.damageTaken = [] { return parts.fighter->damageTaken; };
  h.playVictory = [] { parts.fighter->PlayVictory(); };
  h.playIdle = [] { parts.fighter->PlayIdle(); };
  // One call from the controller sets both locks, so up and down are locked and released together.
  h.lockUpDown = [](bool locked) {
    parts.fighter->SetLockUp(locked);
    parts.fighter->SetLockDown(locked);
  };
  h.reportKillStats = [] { parts.fighter->ReportKillStats(); };
  h.setAnimationSpeed = [](float speed) { parts.fighter->SetAnimationSpeed(speed); };
  h.countDownBonus = [] { parts.zone->CountDownBonus(); };
}

// The opposite direction to WireControllerHooks: the spawner reads tempo, song time and pause
// state from the controller and asks it to restart the run. Both sides call each other this way
// without holding pointers.
void WireSpawnerHooks(SpawnerHooks& h) {
  h.bpm = [] { return parts.controller->bpm; };
  h.beatDuration = [] { return parts.controller->beatDuration; };
  h.songTime = [] { return parts.controller->songTime; };
  h.paused = [] { return parts.controller->paused; };
  h.testMode = [] { return parts.controller->testMode; };
  h.doubleTempo = [] { return parts.controller->IsDoubleTempo(); };
  h.setDoubleTempo = [] { parts.controller->SetDoubleTempo(); };
  h.setNormalTempo = [] { parts.controller->SetNormalTempo(); };
  h.currentAverageMagnitude = [] { return parts.controller->CurrentAverageMagnitude(); };
  h.restartRun = [] { parts.controller->RestartRun(); };
  h.playerX = [] { return parts.fighter->x; };
  h.resetPlayerForRun = [] { parts.fighter->ResetForRun(); };
  h.fieldWidth = [] { return parts.zone->fieldWidth; };
  h.resetZone = [] { parts.zone->ResetZone(); };
}

// Wired right after the links object is made, before any of its targets exist, which works because
// each lookup waits for the call. Calls go to the fighter, the controller or the lanes.
void WireFightHooks(FightHooks& h) {
  h.playerX = [] { return parts.fighter->x; };
  h.dashDuration = [] { return parts.fighter->dashDuration; };
  h.playerInvulnerable = [] { return parts.fighter->invulnerable; };
  h.playerWeapon = [] { return parts.fighter->weapon; };
  h.damagePlayer = [](bool isLeft, int damage) { return parts.fighter->TakeDamage(isLeft, damage); };
  h.healPlayer = [](int amount, bool fromAbility) { parts.fighter->Heal(amount, fromAbility); };
  h.addCharge = [](int amount, bool fromAbility) { parts.fighter->AddCharge(amount, fromAbility); };
  h.equipWeapon = [](WeaponType weapon, int uses) { parts.fighter->EquipWeapon(weapon, uses); };
  // Build leaves the fighter's arena unset; it arrives through this hook, so the fighter must
  // exist by then.
  h.arenaCreated = [](ArenaScenery* arena) { parts.fighter->arena = arena; };
  h.bpm = [] { return parts.controller->bpm; };
  h.beatDuration = [] { return parts.controller->beatDuration; };
  h.enemyKilled = [] { parts.controller->EnemyKilled(); };
  h.pushBackLaneHead = [](bool isLeft) { parts.lanes->PushBackLaneHead(isLeft); };
  h.grantForce = [] { parts.lanes->GrantForce(); };
  h.swapLaneHead = [](bool isLeft) { parts.lanes->SwapLaneHead(isLeft); };
}

// Makes a child that starts inactive, for things shown only on some event, such as the missed-beat
// popup that ComboBreak switches on.
GameObject* Hidden(Engine& engine, const char* name, GameObject* parent) {
  GameObject* object = engine.CreateObject(name, parent);
  object->SetActive(false);
  return object;
}

}  // namespace

void RunOutcomeRecorder::ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                                     int maxCombo) {
  // Stored before the panel is asked, so the numbers are kept even without a panel. The values go
  // in by position and six of them are integers: a swapped pair would still compile. Note that
  // isVictory is the fourth parameter but the second value.
  outcome = {true, isVictory, score, kills, misses, beatsPlayed, damage, maxCombo};
  if (panel) panel->ShowResults(score, kills, misses, isVictory, beatsPlayed, damage, maxCombo);
}

// Passed straight to the panel; nothing is recorded, and without a panel the call does nothing.
void RunOutcomeRecorder::AnimateExperience(int startExp, int endExp) {
  if (panel) panel->AnimateExperience(startExp, endExp);
}

void RunOutcomeRecorder::RefreshLocalScores() {
  if (panel) panel->RefreshLocalScores();
}

// Kept apart from Load so that a text can be parsed without a file. It logs nothing itself: the
// reason for a failure goes to `error`.
std::optional<MainActionConfig> MainActionConfig::FromText(const std::string& text, std::string* error) {
  return platform::ReadJson<MainActionConfig>(text, error);
}

std::optional<MainActionConfig> MainActionConfig::Load() {
  const auto path = platform::Paths::ResourcesFolder() / "scenes" / "MainActionScene.json";
  const auto text = platform::Files::ReadText(path);
  // A missing file and a malformed one both end as nullopt for the caller; only the log tells them
  // apart.
  if (!text) {
    platform::Log::Error("Not Load: " + path.string());
    return std::nullopt;
  }
  std::string error;
  auto config = FromText(*text, &error);
  if (!config) platform::Log::Error("MainActionScene.json: " + error);
  return config;
}

// Returns a reference to the shared set, so its contents change with the next Build. Pointers read
// from it should not be kept across a reload of the scene.
const MainActionParts& MainActionScene::Parts() { return parts; }

void MainActionScene::Register(Engine& engine, const MainActionConfig& config) {
  RegisterTemplates(engine, config);
  // The configuration is copied into the lambda because the scene may be built long after the
  // caller's object is gone, and each reload builds from the same numbers.
  engine.RegisterScene(kName, [config](Engine& e) { Build(e, config); });
}

void MainActionScene::RegisterTemplates(Engine& engine, const MainActionConfig& config) {
  for (const EnemyPoolConfig& pool : config.pools) {
    // The pool is captured by value for the same reason: a reference into the caller's
    // configuration could dangle when the template is used. The pool's key becomes the template's
    // name.
    engine.RegisterTemplate(pool.key, [pool](Engine& e, GameObject* parent) { return MakeVariant(e, pool, parent); });
  }
  engine.RegisterTemplate("ThrownDisc", [](Engine& e, GameObject* parent) {
    GameObject* object = e.CreateObject("ThrownDisc", parent);
    // The audio source goes on first, so it is already on the object when ThrownDisc is added.
    object->AddComponent<platform::AudioSource>();
    object->AddComponent<ThrownDisc>();
    return object;
  });
}

void MainActionScene::Build(Engine& engine, const MainActionConfig& config) {
  // Drops the pointers of the previous scene, so that a part not yet rebuilt reads as null and not
  // as an old object.
  parts = {};
  // The tuning and the zone come first: the fighter and the spawner read them at their start.
  GameObject* tuningObject = engine.CreateObject("GameTuning");
  // Kept both in `parts` and in a local, which is handed to the spawner and the fighter further
  // down.
  auto* tuning = parts.tuning = tuningObject->AddComponent<GameTuning>();
  tuning->speedFactor = config.speedFactor;
  tuning->slowTimeBeats = config.slowTimeBeats;
  tuning->fastTimeBeats = config.fastTimeBeats;
  tuning->invulnerableBeats = config.invulnerableBeats;

  parts.links = engine.CreateObject("FightLinks")->AddComponent<FightLinks>();
  WireFightHooks(parts.links->hooks);

  auto* zone = parts.zone = engine.CreateObject("StrikeZone")->AddComponent<StrikeZone>();
  zone->fieldWidth = config.fieldWidth;
  zone->zoneMaxWidth = config.zoneMaxWidth;
  zone->baseReachLeft = config.baseReachLeft;
  zone->baseReachRight = config.baseReachRight;
  zone->reachStep = config.reachStep;

  GameObject* game = engine.CreateObject("GameController");
  game->AddComponent<platform::AudioSource>();
  // The audio source, the analyzer and its events share the controller's object and are added
  // before it, so they are in place when the controller joins them.
  game->AddComponent<analysis::SongAnalyzer>();
  game->AddComponent<analysis::AnalysisEvents>();
  auto* controller = parts.controller = game->AddComponent<GameController>();
  controller->metronome = engine.CreateObject("Metronome", game)->AddComponent<platform::AudioSource>();
  controller->pauseMenu = Hidden(engine, "PauseMenu", game);
  controller->syncIndicator = Hidden(engine, "SyncIndicator", game);
  controller->endBanner = Hidden(engine, "EndBanner", game);
  controller->missedBeatPopup = Hidden(engine, "MissedBeat", game);
  controller->doubleTempoIndicator = Hidden(engine, "DoubleTempo", game);
  controller->nameDialog = Hidden(engine, "NameDialog", game);
  // The input field sits on the dialog's own object, so it is shown and hidden with the dialog.
  controller->nameField = controller->nameDialog->AddComponent<platform::InputField>();
  controller->resultsScreen = Hidden(engine, "Results", game);
  auto* panel = controller->resultsScreen->AddComponent<ResultsPanel>();
  panel->label = controller->resultsScreen->AddComponent<platform::Label>();
  parts.outcome = game->AddComponent<RunOutcomeRecorder>();
  parts.outcome->panel = panel;
  // The controller gets the recorder as its results target, not the panel. Given the panel
  // directly it would still show the results, but parts.outcome would never receive them.
  controller->results = parts.outcome;
  WireControllerHooks(controller->hooks);

  // Has to exist before the spawner, which takes it as its root, and before the fighter, which is
  // created as its child.
  parts.field = engine.CreateObject("Field");
  GameObject* spawnerObject = engine.CreateObject("EnemySpawner");
  auto* spawner = parts.spawner = spawnerObject->AddComponent<EnemySpawner>();
  spawner->fieldRoot = parts.field;
  spawner->maxEnemies = config.maxEnemies;
  spawner->slowLaneSpeed = config.slowLaneSpeed;
  spawner->fastLaneSpeed = config.fastLaneSpeed;
  spawner->knockbackBeats = config.knockbackBeats;
  spawner->tuning = tuning;
  // The key is given twice and equals the name used in RegisterTemplates, so both must work from
  // the same configuration. A pool "Kappa" with a count of 8 becomes {"Kappa", "Kappa", 8}.
  for (const EnemyPoolConfig& pool : config.pools) spawner->poolSpecs.push_back({pool.key, pool.key, pool.count});
  WireSpawnerHooks(spawner->hooks);
  // The strikes sit on the spawner's object and hold a direct pointer to it, where the other links
  // to the spawner go through hooks.
  parts.lanes = spawnerObject->AddComponent<LaneStrikes>();
  parts.lanes->spawner = spawner;

  GameObject* fighterObject = engine.CreateObject("Fighter", parts.field);
  // Made last, when the tuning, zone, controller and spawner are all in place. From here on every
  // part the hooks name is set.
  auto* fighter = parts.fighter = fighterObject->AddComponent<PlayerCharacter>();
  fighter->maxHealth = config.maxHealth;
  fighter->dashDuration = config.dashDuration;
  fighter->lungeOffset = config.lungeOffset;
  fighter->guardDuration = config.guardDuration;
  fighter->tuning = tuning;
  // A child of the fighter, so that it moves along with it.
  fighter->missMarker = Hidden(engine, "MissMarker", fighterObject);
}

}  // namespace bb
