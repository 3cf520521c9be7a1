/*
 * Holds what outlives a single visit to the menus: the pick, the pending problem line and the
 * remembered level manager state, kept in static variables. EnsurePersistent puts the remembered
 * state into a newly made level manager. Choose saves it again, stores the pick and starts the
 * delayed stop of the engine. The pick then stays set until ForgetPick clears it.
 */
#include "meta/front_end.h"

#include <memory>
#include <utility>

#include "audio/builtin_audio.h"
#include "progress/experience_store.h"
#include "meta/menu_music.h"
#include "meta/settings_screen.h"
#include "platform/audio_source.h"
#include "platform/routine.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"

namespace bb {
namespace {

using platform::Engine;
using platform::GameObject;

std::optional<FrontEndPick> pick;
std::string pendingProblem, pendingPath;

void AddMenuAudio(Engine& engine) {
  GameObject* object = engine.CreateObject("MenuAudio");
  auto* audio = object->AddComponent<MenuAudio>();
  audio->music = engine.CreateObject("MenuMusic", object)->AddComponent<platform::AudioSource>();
  audio->music->SetVolume(0.6f);
  audio->click = engine.CreateObject("MenuClick", object)->AddComponent<platform::AudioSource>();
  audio->click->SetClip(BuiltinAudio::LoadSoundClip("menu_click"));
  audio->music->outputAudioMixerGroup = SettingsScreen::Mixer().FindGroup("Music");
  audio->click->outputAudioMixerGroup = SettingsScreen::Mixer().FindGroup("Effects");
  SettingsScreen::ApplyStoredVolumes();
  MenuMusic::AddMainPlayer(engine, *object, *audio->music);
}

// Waits in real time, so a slowed or paused game clock does not hold up the end of the loop.
class QuitSoon : public platform::Behaviour {
 protected:
  void Start() override { StartRoutine(Run(gameObject().engine())); }

 private:
  static platform::Routine Run(Engine& engine) {
    co_await platform::WaitSecondsRealtime(0.12f);
    engine.Quit();
  }
};

}  // namespace

void FrontEnd::EnsurePersistent(Engine& engine) {
  if (!LevelManager::Instance) {
    auto* level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    const Memory& m = memory();
    level->difficulty = m.difficulty;
    level->leaderboardName = m.leaderboardName;
    level->fromLevelList = m.fromLevelList;
    level->levelListScroll = m.levelListScroll;
    // Assigns only the KeptAcrossRuns part. The four fields above belong to Memory itself, so a
    // field added there needs its own line here.
    static_cast<KeptAcrossRuns&>(*level) = m;
  }
  if (!ExperienceStore::Instance) engine.CreateObject("ExperienceStore")->AddComponent<ExperienceStore>();
  if (!MenuAudio::Instance) AddMenuAudio(engine);
}

const std::optional<FrontEndPick>& FrontEnd::Pick() { return pick; }

void FrontEnd::Choose(Engine& engine, FrontEndPick chosen) {
  if (const LevelManager* level = LevelManager::Instance) {
    Memory& m = memory();
    // Memory's own fields, such as the difficulty and the leaderboard name, are not touched by
    // this copy; a screen that changes them writes them to memory() itself.
    static_cast<KeptAcrossRuns&>(m) = *level;
    // A run decodes and analyses its song itself: the menus keep no second copy of it meanwhile.
    m.currentTrack.analysis.reset();
    m.currentTrack.clip.reset();
  }
  pick = std::move(chosen);
  engine.CreateObject("QuitSoon")->AddComponent<QuitSoon>();
}

void FrontEnd::ForgetPick() { pick.reset(); }

FrontEnd::Memory& FrontEnd::memory() {
  static Memory m;
  return m;
}

void FrontEnd::SetProblem(std::string text, std::string songPath) {
  pendingProblem = std::move(text);
  pendingPath = std::move(songPath);
}

// Both strings are left empty, so a second call without a new SetProblem gives an empty pair.
std::pair<std::string, std::string> FrontEnd::TakeProblem() {
  return {std::exchange(pendingProblem, {}), std::exchange(pendingPath, {})};
}

}  // namespace bb
