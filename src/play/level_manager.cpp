/*
 * Holds the level chosen in the menus, checks its documents and loads the play scene in the
 * background. The LoadLevel overloads all end in StartLoading, which refuses a level that would
 * spawn nothing and otherwise keeps the running load in loading_, where isLoadingLevel looks. The
 * song is set before LoadLevel, because SetMp3Path and SetSong switch customMode, and that decides
 * whether a chunk set is read and required.
 */
#include "play/level_manager.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "level/scene_names.h"

namespace bb {

using platform::Log;

LevelManager::~LevelManager() {
  // Only the object Instance points to may clear it; a duplicate being destroyed must not take the
  // pointer away from the one in use.
  if (Instance == this) Instance = nullptr;
}

void LevelManager::Awake() {
  if (!ClaimInstance()) return;
  Instance = this;
  platform::DontDestroyOnLoad(&gameObject());
}

void LevelManager::LoadBindings() {
  struct Binding {
    const char* key;
    std::string* value;
    bool button;
  };
  // Each row ties a stored key to the field it overwrites; the flag chooses whether the value is
  // checked against gamepad button names or key names.
  const Binding bindings[] = {
      {"leftKey", &leftKey, false},          {"rightKey", &rightKey, false},
      {"upKey", &upKey, false},              {"downKey", &downKey, false},
      {"pauseKey", &pauseKey, false},        {"restartKey", &restartKey, false},
      {"leftButton", &leftButton, true},     {"rightButton", &rightButton, true},
      {"upButton", &upButton, true},         {"downButton", &downButton, true},
      {"pauseButton", &pauseButton, true},   {"restartButton", &restartButton, true}};
  const auto& buttons = platform::Input::GamepadButtonNames();
  for (const Binding& b : bindings) {
    if (!platform::Prefs::HasKey(b.key)) continue;
    const std::string stored = platform::Prefs::GetString(b.key);
    // "None" is a key name: an action the player left without a key.
    const bool known = b.button ? stored == "None" || std::find(buttons.begin(), buttons.end(), stored) != buttons.end()
                                : platform::Input::IsKeyName(stored);
    if (!known) {
      Log::Warning(std::string("Stored binding ") + b.key + " = \"" + stored + "\" names no " +
                   (b.button ? "gamepad button" : "key") + "; keeping " + *b.value);
      continue;
    }
    *b.value = stored;
  }
}

void LevelManager::SetMp3Path(const std::string& path) {
  mp3Path = path;
  customMode = true;
  Log::Info("Setting path: " + path);
}

void LevelManager::SetSong(std::shared_ptr<platform::AudioClip> clip, float bpm) {
  customMode = false;
  currentTrack.clip = std::move(clip);
  currentTrack.bpm = bpm;
}

namespace {

// Why a run of these documents would spawn no enemy at all, if it would.
std::optional<std::string> UnplayableLevel(const LevelEnemySet& enemies, const LevelChunkSet* chunks) {
  // One beat with one enemy is enough; chunks without beats and beats without enemies do not
  // count.
  const auto playable = [&](const IntensityLevel& level) {
    for (const EnemyChunk& chunk : level.enemyChunkList)
      for (const BeatSpawnInfo& beat : chunk.spawnList)
        if (!beat.enemies.empty()) return true;
    return false;
  };
  // std::none_of is also true for an empty list, so a set without any intensity level is refused
  // here too.
  if (std::none_of(enemies.intesityLevelList.begin(), enemies.intesityLevelList.end(), playable))
    return "its enemy set holds no enemy";
  if (!chunks) return std::nullopt;
  // An entry without chunks replays the chunk before it; one entry at least must have some.
  const bool any = std::any_of(chunks->difficultySequence.begin(), chunks->difficultySequence.end(), [&](int wanted) {
    // One match is enough: a sequence of 3 and 5 passes when only difficulty 3 has enemies, and
    // fails when only difficulty 2 has them.
    return std::any_of(enemies.intesityLevelList.begin(), enemies.intesityLevelList.end(),
                       [&](const IntensityLevel& l) { return l.difficulty == wanted && playable(l); });
  });
  if (!any) return "no difficulty its chunk set asks for has enemies in its enemy set";
  return std::nullopt;
}

}  // namespace

bool LevelManager::LoadLevel(const std::string& enemySetFile, const std::string& chunkSetFile,
                             platform::Image* progressBar) {
  // Tested before any field is written, so that a call during a load leaves the documents of the
  // level being loaded alone.
  if (isLoadingLevel()) return false;
  enemySetPath = enemySetFile;
  chunkSetPath = chunkSetFile;
  enemySet = LevelEnemySet::Load(enemySetPath);
  // In customMode the chunk set is emptied without reading a file, which also drops the one left
  // by an earlier level.
  chunkSet = customMode ? std::nullopt : LevelChunkSet::Load(chunkSetPath);
  return StartLoading(progressBar);
}

bool LevelManager::LoadLevel(const std::string& leaderboard, const std::string& levelDescription,
                             const std::string& enemySetFile, const std::string& chunkSetFile,
                             platform::Image* progressBar) {
  // The overload called below tests this again, but by then the description and leaderboard name
  // would already be overwritten.
  if (isLoadingLevel()) return false;
  fromLevelList = true;
  description = levelDescription;
  leaderboardName = leaderboard;
  return LoadLevel(enemySetFile, chunkSetFile, progressBar);
}

bool LevelManager::LoadLevel(std::optional<LevelEnemySet> enemies, std::optional<LevelChunkSet> chunks,
                             platform::Image* progressBar) {
  // Only the documents are replaced here; enemySetPath and chunkSetPath keep the values of an
  // earlier call.
  if (isLoadingLevel()) return false;
  enemySet = std::move(enemies);
  chunkSet = std::move(chunks);
  return StartLoading(progressBar);
}

bool LevelManager::StartLoading(platform::Image* progressBar) {
  // Without its documents the run would have nothing to spawn.
  if (!enemySet) {
    Log::Error("Level not started: it has no enemy set");
    return false;
  }
  if (!chunkSet && !customMode) {
    Log::Error("Level not started: it has no chunk set");
    return false;
  }
  // Outside customMode the check above has made sure chunkSet holds a value, so it can be
  // dereferenced. In customMode a null pointer is passed, and the enemy set alone decides even if
  // a chunk set was given.
  if (const auto fault = UnplayableLevel(*enemySet, customMode ? nullptr : &*chunkSet)) {
    Log::Error("Level not started: " + *fault);
    return false;
  }
  loading_ = gameObject().engine().LoadSceneAsync(scenes::kMainActionScene);
  if (progressBar) progressBar->StartRoutine(ShowProgress(loading_, progressBar));
  return true;
}

// The load is taken by value so that the routine holds its own share of it across frames; a
// reference could dangle after the first wait.
platform::Routine LevelManager::ShowProgress(std::shared_ptr<platform::AsyncOperation> load, platform::Image* bar) {
  while (!load->isDone && load->progress < 1.0f) {
    bar->fillAmount = std::clamp(load->progress, 0.0f, 1.0f);
    co_await platform::NextFrame();
  }
}

void LevelManager::StartTutorial(std::shared_ptr<platform::AudioClip> clip, float bpm) {
  // Unlike SetSong this leaves customMode as it is, and the scene is loaded without the document
  // checks of StartLoading.
  currentTrack.clip = std::move(clip);
  currentTrack.bpm = bpm;
  LoadScene(scenes::kTutorialSceneNew);
}

void LevelManager::LoadScene(const std::string& sceneName) {
  gameObject().engine().LoadScene(sceneName);
}

bool LevelManager::SerializationTest(std::string* error) {
  // Gives each failing step one expression to return, and allows `error` to be null.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  platform::XmlError readError;
  const auto set = LevelEnemySet::Load("default_enemy_set.xml", &readError);
  if (!set) return fail("cannot read default_enemy_set.xml: " + readError.Message());
  if (!LevelEnemySet::Save(*set, "default_enemy_set_new.xml"))
    return fail("cannot write default_enemy_set_new.xml in " + platform::Paths::DataFolder().string());
  return true;
}

}  // namespace bb
