/*
 * Builds the opening scene in code and carries the player's pick out of it. The pick, and the
 * problem text with its path, live in file-level variables, so they outlast the scene's objects. A
 * click stores a StartChoice and quits the engine loop shortly after; the caller then reads
 * Choice(). SetProblem has to be called before the next Build, which takes the text and path into
 * its fields.
 */
#include "play/start_screen.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "audio/builtin_audio.h"
#include "meta/builtin_levels.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/routine.h"
#include "platform/ui/input_field.h"
#include "play/menu_audio.h"

namespace bb {
namespace {

using platform::Engine;
using platform::GameObject;
using platform::Rect;

// Written by the click handlers and cleared by the next Build, so it stays readable after the loop
// has ended.
std::optional<StartChoice> choice;
std::string pendingProblem;
std::string pendingPath;

// The menu theme is rendered on a worker so the screen comes up at once; it starts, looping,
// when it is ready.
class MenuMusicLoader : public platform::Behaviour {
 public:
  platform::AudioSource* music = nullptr;
  std::future<std::shared_ptr<platform::AudioClip>> clip;

 protected:
  void Update() override {
    // A zero wait only polls, so the frame never blocks on the rendering. Once get() has taken the
    // clip the future is no longer valid, and later frames return here.
    if (!clip.valid() || clip.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    if (auto ready = clip.get(); ready && music) {
      music->SetClip(std::move(ready));
      music->SetLoop(true);
      music->Play();
    }
  }
};

void AddMenuAudio(Engine& engine) {
  GameObject* object = engine.CreateObject("MenuAudio");
  auto* audio = object->AddComponent<MenuAudio>();
  audio->music = engine.CreateObject("MenuMusic", object)->AddComponent<platform::AudioSource>();
  audio->music->SetVolume(0.6f);
  audio->click = engine.CreateObject("MenuClick", object)->AddComponent<platform::AudioSource>();
  audio->click->SetClip(BuiltinAudio::LoadSoundClip("menu_click"));
  auto* loader = object->AddComponent<MenuMusicLoader>();
  loader->music = audio->music;
  // The loader holds the future of a std::async task, whose destructor waits for the task. The
  // worker therefore can't outlive the loader, but destroying the loader early waits for the
  // rendering to finish.
  loader->clip = std::async(std::launch::async, [] { return BuiltinAudio::LoadSongClip("menu_theme"); });
}

// A pick ends the screen a moment later, so its click is heard.
platform::Routine QuitSoon(Engine& engine) {
  // Counted in real time.
  co_await platform::WaitSecondsRealtime(0.12f);
  engine.Quit();
}

// Places a graphic by its object's position: the rectangle's x and y go to the transform and the
// graphic's own rect starts at 0, 0, so the offset isn't applied twice.
template <class T, class... A>
T* Put(Engine& engine, const std::string& name, Rect r, A&&... args) {
  GameObject* object = engine.CreateObject(name);
  object->transform().localPosition = {r.x, r.y, 0};
  T* graphic = object->AddComponent<T>(std::forward<A>(args)...);
  graphic->rect = {0, 0, r.w, r.h};
  return graphic;
}

void Build(Engine& engine) {
  // Coming back after a run keeps the difficulty picked for it.
  const int lastDifficulty = choice ? static_cast<int>(choice->difficulty) : static_cast<int>(Difficulty::Normal);
  // Cleared after the difficulty has been read from it. If the window is closed without a pick,
  // Choice() then reports nothing instead of the previous run's pick.
  choice.reset();
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.12f, 0.09f, 0.22f, 1};
  AddMenuAudio(engine);
  auto* title = Put<platform::Label>(engine, "title", {0, 80, 1920, 120}, "Beatbrawl", 96);
  title->style.hAlign = platform::HAlign::Center;
  Put<platform::Label>(engine, "difficulty_caption", {660, 250, 300, 60}, "Difficulty", 40);
  auto* difficulty = Put<platform::Dropdown>(engine, "difficulty", {960, 244, 300, 64});
  // The options must stand in the order of the Difficulty values, because the index is cast to and
  // from the enum.
  difficulty->AddOptions({"Relax", "Normal", "Hard", "Terror"});
  difficulty->SetValueSilently(lastDifficulty);
  difficulty->color = {0.25f, 0.3f, 0.45f, 1};
  const auto list = BuiltinLevelList::Load();
  // Without a level list the screen still comes up, with no level buttons but with the song field.
  const int count = list ? static_cast<int>(list->levels.size()) : 0;
  for (int i = 0; i < count; ++i) {
    const std::string text = std::to_string(i + 1) + "  " + list->levels[static_cast<std::size_t>(i)].name;
    // Rows are 84 apart and 68 high, which leaves 16 between buttons. The fifth runs from 686 to
    // 754 and ends before the caption at 790.
    auto* button = Put<platform::Button>(engine, "level" + std::to_string(i + 1), {660, 350 + i * 84.0f, 600, 68}, text);
    button->color = {0.3f, 0.22f, 0.5f, 1};
    button->onClick.Add([&engine, camera, difficulty, i] {
      MenuAudio::Click();
      choice = StartChoice{i + 1, {}, static_cast<Difficulty>(difficulty->value())};
      camera->StartRoutine(QuitSoon(engine));
    });
  }
  Put<platform::Label>(engine, "own_caption", {660, 790, 600, 50}, "Your own song (an MP3 file):", 34);
  auto* path = Put<platform::InputField>(engine, "song_path", {660, 846, 440, 64});
  path->placeholder = "/path/to/song.mp3";
  auto* play = Put<platform::Button>(engine, "play_song", {1110, 846, 150, 64}, "Play");
  play->color = {0.3f, 0.22f, 0.5f, 1};
  auto* problem = Put<platform::Label>(engine, "problem", {660, 920, 600, 50}, "", 30);
  problem->color = {1, 0.5f, 0.45f, 1};
  problem->style.wrap = true;
  // Taking the text with exchange empties the pending value, so a problem shows on one start
  // screen and not on those after it.
  problem->text = std::exchange(pendingProblem, {});
  path->SetText(std::exchange(pendingPath, {}));
  play->onClick.Add([&engine, camera, path, difficulty, problem] {
    MenuAudio::Click();
    std::error_code error;
    // With the error code argument the file test doesn't throw; a path that cannot be examined
    // counts as no file. Whether the file decodes as a song isn't tested here.
    if (path->text().empty() || !std::filesystem::is_regular_file(path->text(), error)) {
      problem->text = "There is no such file";
      return;
    }
    // Level 0 marks the player's own song, so built-in levels are stored from 1.
    choice = StartChoice{0, path->text(), static_cast<Difficulty>(difficulty->value())};
    camera->StartRoutine(QuitSoon(engine));
  });
}

}  // namespace

void StartScreen::Register(Engine& engine) { engine.RegisterScene(kName, Build); }

const std::optional<StartChoice>& StartScreen::Choice() { return choice; }

void StartScreen::SetProblem(std::string text, std::string songPath) {
  pendingProblem = std::move(text);
  pendingPath = std::move(songPath);
}

}  // namespace bb
