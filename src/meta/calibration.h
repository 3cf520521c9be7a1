#pragma once
// The timing check ("Calib_125"): the player taps along with a 125 bpm song
// made by the game's synthesiser; the average distance of the taps from the
// nearest beat (a starting 120 ms counts as one tap) is stored as
// "InputDelay" in milliseconds. Then the player moves a flash until it lights
// on the beat; its offset is stored as "VisualOffset" (ms).

#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/single_instance.h"
#include "platform/language_listener.h"

namespace bb {

class CalibrationController : public platform::SingleInstance<CalibrationController>, public platform::LanguageListener {
 public:
  static constexpr const char* kSceneName = "Calib_125";
  static constexpr const char* kSong = "calib_125";

  float bpm = 125;
  int periodMs = 0;
  double elapsed = 0;  // seconds since the song started
  float beatFraction = 0;
  std::vector<double> samples;
  bool finished = false;  // 5 seconds have passed: the average is stored from now on
  double inputDelay = 0;
  bool adjustingPicture = false;  // the second step: the flash
  int visualOffsetMs = 0;

  platform::AudioSource* song = nullptr;
  platform::Image* markers[2] = {};
  float markerRest[2] = {};
  float markerAmplitude[2] = {};
  platform::Image* inputImages[4] = {};  // up, down, left, right
  platform::Image* flash = nullptr;
  platform::Image* progress = nullptr;
  platform::Label* hint = nullptr;
  platform::Label* resultLabel = nullptr;
  platform::Label* pictureLabel = nullptr;
  platform::GameObject* doneButton = nullptr;

  static void Register(platform::Engine& engine);
  // The menu once "InputDelay" is stored; before that, the timing check.
  static void StartCalibrationOrMenu(platform::Engine& engine);

  // A tap `ms` after the start: ignored within the first beat, else its
  // distance from the nearest beat (late positive, early negative) is a sample.
  void RecordTap(double ms);
  // Taps to the flash (or, once there, the flash to the menu).
  void OnDone();
  void OnSkip();
  void ChangedLanguage(const std::string& language) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  platform::Routine FinishAfter(float seconds);
  void ShowTexts();
  double startTime_ = 0;
};

}  // namespace bb
