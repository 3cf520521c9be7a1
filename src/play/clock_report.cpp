#include "play/clock_report.h"

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/monotonic_clock.h"
#include "play/game_controller.h"

namespace bb {
namespace {

// Beats looked for ahead of the tick: the card renders a buffer or two ahead,
// and the music player keeps the clocks of its last buffers.
constexpr long long kAhead = 2;

platform::AudioSource* Music(const GameController& controller) {
  return controller.gameObject().GetComponent<platform::AudioSource>();
}

}  // namespace

ClockReport::~ClockReport() {
  if (file_) std::fclose(file_);
}

// The report outlives the play scene's reloads (a restart keeps writing).
void ClockReport::Awake() { platform::DontDestroyOnLoad(&gameObject()); }

void ClockReport::OnDestroy() {
  if (GameController::Instance && subscribed_) GameController::Instance->beatTicked.RemoveOwner(this);
}

bool ClockReport::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) platform::Log::Error("Cannot write the clock report " + path);
  return file_ != nullptr;
}

// Notes when each coming beat's first frame is heard, by the buffer that rendered it.
void ClockReport::Watch() {
  const GameController* controller = GameController::Instance;
  platform::AudioSource* music = controller ? Music(*controller) : nullptr;
  if (!music || !music->clip()) return;
  const BeatClock& clock = controller->beatClock();
  // A restart counts the beats from the song's start again.
  if (clock.beat() < lastBeat_) heard_.clear();
  lastBeat_ = clock.beat();
  for (long long beat = clock.beat(); beat <= clock.beat() + kAhead; ++beat) Look(*controller, *music, beat);
}

void ClockReport::Look(const GameController& controller, const platform::AudioSource& music, long long beat) {
  if (heard_.count(beat) || !music.clip()) return;
  const double rate = music.clip()->frequency();
  if (auto at = music.HeardAt(controller.beatClock().BeatPosition(beat) * rate)) heard_[beat] = *at;
}

void ClockReport::Note(long long beat) {
  if (!file_) return;
  const double tick = platform::MonotonicSeconds();
  Watch();
  // Several beats may tick in one long frame: each is looked up.
  if (const GameController* controller = GameController::Instance) {
    if (platform::AudioSource* music = Music(*controller)) Look(*controller, *music, beat);
  }
  auto it = heard_.find(beat);
  if (it == heard_.end()) {
    std::fprintf(file_, "{\"beat\": %lld, \"tick\": %.6f, \"heard\": null}\n", beat, tick);
  } else {
    std::fprintf(file_, "{\"beat\": %lld, \"tick\": %.6f, \"heard\": %.6f}\n", beat, tick, it->second);
  }
  std::fflush(file_);
  heard_.erase(heard_.begin(), heard_.upper_bound(beat));
}

void ClockReport::Update() {
  GameController* controller = GameController::Instance;
  if (!controller) return;
  if (!subscribed_) {
    controller->beatTicked.Add([this](long long beat) { Note(beat); }, this);
    subscribed_ = true;
  }
  Watch();
}

}  // namespace bb
