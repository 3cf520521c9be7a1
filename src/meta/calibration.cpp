/*
 * Runs a two-step timing check in one scene and stores the result of each step as a setting. Build
 * creates the widgets and hands them to the controller; Start seeds the state and starts a
 * five-second timer; Update then collects taps until OnDone switches it to the flash step. Both
 * steps measure against the same clock, startTime_, folded into beats. adjustingPicture chooses
 * the step and finished opens the way on, so the order is taps, Done, flash, Done.
 */
#include "meta/calibration.h"

#include <cmath>
#include <numeric>

#include "audio/builtin_audio.h"
#include "meta/menu_widgets.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "level/scene_names.h"
#include "meta/front_end.h"
#include "platform/localization.h"
#include "platform/localized_text.h"

namespace bb {
namespace {

using platform::Engine;
using platform::Image;
using platform::Label;
using platform::Prefs;
using menu::Put;

constexpr float kFlashMs = 90;  // how long the flash stays lit after its beat
constexpr int kOffsetStepMs = 5;

std::string Ms(double ms) { return std::to_string(static_cast<long>(std::lround(ms))); }

}  // namespace

void CalibrationController::Awake() { ClaimInstance(); }

void CalibrationController::Start() {
  if (isDuplicate()) return;
  // At 125 bpm this is exactly 480 ms; rounding up keeps a whole number for other tempos, while
  // Update's markers use the unrounded period.
  periodMs = static_cast<int>(std::ceil(60000.0 / bpm));
  if (MenuAudio::Instance) MenuAudio::Instance->PauseMusic();
  if (song) song->Play();
  StartRoutine(FinishAfter(5));
  // Update writes absolute positions, so the resting x has to be read before the first swing.
  for (int i = 0; i < 2; ++i)
    if (markers[i]) markerRest[i] = markers[i]->gameObject().transform().localPosition.x;
  startTime_ = gameObject().engine().unscaledTime;
  // The seed keeps the list from being empty, so the averages have a count to divide by.
  samples = {120};
  // A repeated check continues from the stored offset instead of from 0.
  visualOffsetMs = static_cast<int>(std::lround(Prefs::GetFloat("VisualOffset", 0)));
  ShowTexts();
}

platform::Routine CalibrationController::FinishAfter(float seconds) {
  co_await platform::WaitSecondsRealtime(seconds);
  finished = true;
}

// Folds the tap into one beat, then moves the later half below zero. With periodMs 480, a tap at
// 1000 leaves 40 and is 40 ms late; one at 1400 leaves 440, past half (240), and becomes -40.
void CalibrationController::RecordTap(double ms) {
  if (ms <= periodMs) return;
  const double a = std::fmod(ms, static_cast<double>(periodMs));
  const int half = periodMs / 2;
  samples.push_back(a <= half ? a : a - periodMs);
}

void CalibrationController::Update() {
  Engine& engine = gameObject().engine();
  const platform::Input& input = engine.input();
  elapsed = engine.unscaledTime - startTime_;
  const double period = 60.0 / bpm;
  beatFraction = static_cast<float>(std::fmod(elapsed, period) / period);
  // The markers swing out on the beat and come back before the next.
  const float pulse = beatFraction < 0.25f ? 1 - beatFraction / 0.25f : (beatFraction > 0.85f ? (beatFraction - 0.85f) / 0.15f : 0);
  // pulse is 1 on the beat, falls to 0 by a quarter beat and climbs again from 0.85, so there is
  // no jump at the wrap. sin(1) is about 0.84, so a marker with amplitude 140 peaks about 118 from
  // rest.
  for (int i = 0; i < 2; ++i) {
    if (!markers[i]) continue;
    markers[i]->gameObject().transform().localPosition.x = markerRest[i] + std::sin(pulse) * markerAmplitude[i];
  }
  if (progress) progress->fillAmount = static_cast<float>(std::min(elapsed / 5.0, 1.0));

  const LevelManager* keys = LevelManager::Instance;
  // The order matters: it matches inputImages, and the flash step takes entries 2 and 3 as left
  // and right.
  const std::string tapKeys[4] = {keys ? keys->upKey : "UpArrow", keys ? keys->downKey : "DownArrow",
                                  keys ? keys->leftKey : "LeftArrow", keys ? keys->rightKey : "RightArrow"};
  // Return moves on once the taps have been counted (the Done button's click).
  if (finished && (input.GetKeyDown("Return") || input.GetKeyDown("KeypadEnter") || input.GetGamepadButtonDown("Start"))) {
    OnDone();
    // OnDone may have changed the step or asked for another scene, so this frame's input is not
    // used a second time.
    return;
  }
  if (!adjustingPicture) {
    bool tapped = input.GetKeyDown("Space") || input.GetGamepadButtonDown("A");
    // There is no early exit: each lamp needs its colour every frame, and several keys going down
    // together still make one tap.
    for (int i = 0; i < 4; ++i) {
      const bool down = input.GetKeyDown(tapKeys[i]);
      tapped = tapped || down;
      if (inputImages[i]) {
        inputImages[i]->color = input.GetKey(tapKeys[i]) ? platform::Color{0.95f, 0.75f, 0.25f, 1}
                                                         : platform::Color{1, 1, 1, 1};
      }
    }
    if (tapped) RecordTap(elapsed * 1000.0);
    // From here the average is redone and stored each frame, so taps after the five seconds still
    // count. Samples 120, 40 and -40 give 120 / 3 = 40 ms.
    if (finished) {
      inputDelay = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
      Prefs::SetFloat("InputDelay", static_cast<float>(inputDelay));
      if (resultLabel) {
        resultLabel->gameObject().SetActive(true);
        resultLabel->text = platform::Localization::Get("calib_result") + ": " + Ms(inputDelay) + " " + platform::Localization::Get("calib_ms");
      }
      if (doneButton && !doneButton->activeSelf()) doneButton->SetActive(true);
    }
    return;
  }
  // The flash: lit just after each beat as the picture is shifted by the offset.
  if (input.GetKeyDown(tapKeys[2]) || input.GetGamepadButtonDown("DPadLeft")) visualOffsetMs -= kOffsetStepMs;
  if (input.GetKeyDown(tapKeys[3]) || input.GetGamepadButtonDown("DPadRight")) visualOffsetMs += kOffsetStepMs;
  // fmod keeps the sign of its first operand, so 100 whole periods are added to keep it positive
  // when the offset exceeds the elapsed time. With periodMs 480 and offset 60, 1000 ms gives 460
  // (dim) and 1030 ms gives 10 (lit).
  const double sinceBeat = std::fmod(elapsed * 1000.0 - visualOffsetMs + 100.0 * periodMs, static_cast<double>(periodMs));
  if (flash) flash->color.a = sinceBeat < kFlashMs ? 1.0f : 0.15f;
  if (pictureLabel) {
    pictureLabel->text = platform::Localization::Get("calib_visual_result") + ": " + std::to_string(visualOffsetMs) + " " +
                         platform::Localization::Get("calib_ms");
  }
}

// Serves both the button and Update's keys. The first call after the timer opens the flash step;
// the second stores the offset and leaves. A call before finished only clicks.
void CalibrationController::OnDone() {
  MenuAudio::Click();
  if (!finished) return;
  if (!adjustingPicture) {
    adjustingPicture = true;
    if (flash) flash->gameObject().SetActive(true);
    ShowTexts();
    return;
  }
  Prefs::SetFloat("VisualOffset", static_cast<float>(visualOffsetMs));
  if (song) song->Stop();
  gameObject().engine().LoadScene(scenes::kLevelSelection);
}

// Leaves from either step without storing "VisualOffset", so a moved flash is forgotten.
void CalibrationController::OnSkip() {
  MenuAudio::Click();
  // Whatever was measured (the starting 120 ms at least) is kept, so the check is not asked for again.
  inputDelay = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
  Prefs::SetFloat("InputDelay", static_cast<float>(inputDelay));
  if (song) song->Stop();
  gameObject().engine().LoadScene(scenes::kLevelSelection);
}

// Needed whenever the step or the language changes; the result and offset lines need no such call,
// since Update rebuilds each of them every frame of its step.
void CalibrationController::ShowTexts() {
  if (hint) hint->text = platform::Localization::Get(adjustingPicture ? "calib_visual_hint" : "calib_hint");
  if (pictureLabel) pictureLabel->gameObject().SetActive(adjustingPicture);
}

void CalibrationController::ChangedLanguage(const std::string&) { ShowTexts(); }

void CalibrationController::StartCalibrationOrMenu(Engine& engine) {
  // The key's presence decides, not its value, so a stored 0 counts as calibrated.
  if (Prefs::HasKey("InputDelay")) {
    engine.LoadScene(scenes::kLevelSelection);
    return;
  }
  platform::Log::Info("Firs calibration!");
  engine.LoadScene(kSceneName);
}

// ---- the scene

namespace {

void Build(Engine& engine) {
  FrontEnd::EnsurePersistent(engine);
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.08f, 0.07f, 0.16f, 1};
  platform::GameObject* root = engine.CreateObject("Calibration");
  auto* song = engine.CreateObject("CalibrationSong", root)->AddComponent<platform::AudioSource>();
  song->SetClip(BuiltinAudio::LoadSongClip(CalibrationController::kSong));
  song->SetLoop(true);
  auto* controller = root->AddComponent<CalibrationController>();
  // Start plays song and reads the markers, so these pointers have to be set before it runs.
  controller->song = song;

  auto* title = Put<Label>(engine, "title", root, {0, 60, 1920, 100}, "", 72);
  title->style.hAlign = platform::HAlign::Center;
  platform::LocalizedText::Bind(title->gameObject(), "calib_title");
  controller->hint = Put<Label>(engine, "hint", root, {360, 180, 1200, 120}, "", 36);
  controller->hint->style.hAlign = platform::HAlign::Center;
  controller->hint->style.wrap = true;

  // Two markers swing apart on every beat, either side of the centre.
  for (int i = 0; i < 2; ++i) {
    auto* marker = Put<Image>(engine, i == 0 ? "marker_left" : "marker_right", root,
                              {i == 0 ? 840.0f : 1040.0f, 380, 40, 200});
    marker->color = {0.55f, 0.45f, 0.95f, 1};
    controller->markers[i] = marker;
    // Opposite signs turn the one shared sine into a movement apart.
    controller->markerAmplitude[i] = i == 0 ? -140.0f : 140.0f;
  }
  controller->flash = Put<Image>(engine, "flash", root, {900, 400, 120, 120});
  controller->flash->color = {1, 0.85f, 0.35f, 0.15f};
  // OnDone turns it on for the second step.
  controller->flash->gameObject().SetActive(false);
  // The four strike inputs light while held.
  const char* names[4] = {"input_up", "input_down", "input_left", "input_right"};
  const platform::Rect places[4] = {{925, 640, 70, 50}, {925, 760, 70, 50}, {840, 700, 70, 50}, {1010, 700, 70, 50}};
  for (int i = 0; i < 4; ++i) controller->inputImages[i] = Put<Image>(engine, names[i], root, places[i]);

  auto* back = Put<Image>(engine, "progress_back", root, {660, 850, 600, 16});
  back->color = {0.22f, 0.2f, 0.3f, 1};
  controller->progress = Put<Image>(engine, "progress", root, {660, 850, 600, 16});
  controller->progress->color = {0.95f, 0.75f, 0.25f, 1};
  controller->progress->fillMethod = platform::FillMethod::Horizontal;
  controller->progress->fillAmount = 0;
  controller->resultLabel = Put<Label>(engine, "result", root, {460, 880, 1000, 60}, "", 38);
  controller->resultLabel->style.hAlign = platform::HAlign::Center;
  controller->resultLabel->gameObject().SetActive(false);
  controller->pictureLabel = Put<Label>(engine, "picture_offset", root, {460, 570, 1000, 60}, "", 34);
  controller->pictureLabel->style.hAlign = platform::HAlign::Center;

  auto* done = Put<platform::Button>(engine, "done", root, {1000, 960, 320, 84});
  menu::MenuColors(*done);
  platform::LocalizedText::Bind(done->gameObject(), "calib_done");
  done->onClick.Add([controller] { controller->OnDone(); });
  // Hidden until Update sees finished.
  done->gameObject().SetActive(false);
  controller->doneButton = &done->gameObject();
  auto* skip = Put<platform::Button>(engine, "skip", root, {600, 960, 320, 84});
  menu::MenuColors(*skip);
  platform::LocalizedText::Bind(skip->gameObject(), "calib_skip");
  skip->onClick.Add([controller] { controller->OnSkip(); });
  // No widget has the focus while tapping: Space and the strike keys are taps, not clicks.
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(nullptr);
}

}  // namespace

void CalibrationController::Register(Engine& engine) { engine.RegisterScene(kSceneName, Build); }

}  // namespace bb
