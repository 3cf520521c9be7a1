#pragma once
// The tutorial scene "TutorialSceneNew": the play scene (controller, spawner,
// fighter, strike zone and HUD) with the Tutorial on top: its instruction
// panels in the player's language naming the player's own keys and the touch
// buttons, the combo display, the charge gauge's pulse, the death panel and
// the four step chunks, and the low-pass filter on the music. Its song and
// tempo, and the file of its chunks, are the scene's data
// (data/scenes/TutorialSceneNew.json).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_clip.h"
#include "platform/engine.h"
#include "platform/record.h"
#include "play/main_action_config.h"

namespace bb {

class Tutorial;

struct TutorialSceneConfig {
  std::string song;        // a built-in song script under songs/
  float bpm = 120;
  std::string chunkFile;   // an enemy set under Rating/ whose first intensity level holds the four chunks
  std::string arena;       // the arena drawn behind the fight
  BB_RECORD(TutorialSceneConfig, song, bpm, chunkFile, arena)
  BB_RANGES({.name = "bpm", .min = 30, .max = 300})

  static std::optional<TutorialSceneConfig> Load();
};

class TutorialScene {
 public:
  // Registers the scene (and the play scene's templates) under `config`; with
  // `art` the figures, the camera and the field's pictures are made too.
  // `advert` is the advertisement hook the tutorial runs when it starts.
  static void Register(platform::Engine& engine, const MainActionConfig& config, bool art,
                       std::function<void()> advert = {});
  // The tutorial's song with its tempo, as the tutorial button hands it over;
  // nothing (and the reason logged) when the scene's data or the song is missing.
  struct Song {
    std::shared_ptr<platform::AudioClip> clip;
    float bpm = 0;
    std::string arena;
  };
  static std::optional<Song> LoadSong();
  // Starts the tutorial through the level manager with its own song, as a
  // level of no mode (not custom, tournament or replay); false when it cannot.
  static bool Start();
  // The tutorial of the scene built last; null outside it.
  static Tutorial* Current();
};

}  // namespace bb
