// The game controller's beat: its lifetime on the scene, the beat clock it
// runs on the heard song every frame, the beat tick and what it drives below
// (the strike zone's bonus, the timed abilities, the spawner), the judging of
// every action against the beat, and a custom song's resync on detected beats.
// The run's course is in game_controller_run.cpp, the score in
// game_controller_score.cpp and the end of a run in game_controller_results.cpp.

#include "play/game_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/ability_manager.h"
#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/run_counts.h"
#include "progress/experience_store.h"
#include "platform/log.h"
#include "platform/monotonic_clock.h"
#include "platform/xml_record.h"
#include "play/custom_song.h"
#include "play/level_manager.h"

namespace bb {

using platform::Log;

namespace {

std::string Num(float value) { return platform::FormatXmlFloat(value); }

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float VolumeDb(float volume, float scale, float offset) {
  if (volume <= 0) return platform::AudioMixer::kSilentDb;
  return scale * std::min(volume, 1.0f) + offset;
}

}  // namespace

GameController::~GameController() {
  if (Instance == this) Instance = nullptr;
}

float GameController::SoundVolumeDb(float volume) { return VolumeDb(volume, 22.0f, -17.0f); }
float GameController::MusicVolumeDb(float volume) { return VolumeDb(volume, 20.0f, -20.0f); }

void GameController::Awake() {
  Instance = this;
  ListenToTheFight();
  analyzer_ = gameObject().GetComponent<analysis::SongAnalyzer>();
  events_ = gameObject().GetComponent<analysis::AnalysisEvents>();
  musicPlayer_ = gameObject().GetComponent<platform::AudioSource>();
}

void GameController::OnDestroy() {
  ReportRunStats();
  // A run left while paused does not leave the next scene without game time.
  if (paused) gameObject().engine().timeScale = 1;
  if (events_) events_->onBeat.RemoveOwner(this);
  if (analyzer_) analyzer_->SongLoaded.RemoveOwner(this);
}

bool GameController::CustomSong() const { return LevelManager::Instance && LevelManager::Instance->customMode; }

bool GameController::Shown(const platform::GameObject* object) const { return object && object->activeSelf(); }

void GameController::SetActive(platform::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

int GameController::PlayerScore() const { return PlayerCharacter::Instance ? PlayerCharacter::Instance->score : 0; }

void GameController::LockUpDown(bool locked) {
  auto* fighter = PlayerCharacter::Instance;
  if (!fighter) return;
  fighter->SetLockUp(locked);
  fighter->SetLockDown(locked);
}

void GameController::PlayClick() {
  if (!metronome) return;
  metronome->Play();
  if (metronome->clip()) RunCounts::Sound("metronome");
}

void GameController::ReportStat(StatKind kind, int count) {
  if (ExperienceStore::Instance) ExperienceStore::Instance->ReportStat(kind, count);
}

// The beats struck and the time played since the last report, each counted once
// however the run goes on (ended, restarted, left).
void GameController::ReportRunStats() {
  ReportStat(StatKind::BeatComboGlobal, comboHits);
  comboHits = 0;
  if (ExperienceStore::Instance) ExperienceStore::Instance->ReportPlayTime(unreportedPlayTime_);
  unreportedPlayTime_ = 0;
}

void GameController::ListenForAnalyzerBeats() {
  if (events_) events_->onBeat.AddListener([this](analysis::Beat beat) { OnAnalyzerBeat(beat); }, this);
}

void GameController::SetDoubleTempo() {
  doubleTempo = true;
  SetActive(doubleTempoIndicator, true);
}

// ---- every frame

void GameController::Update() {
  // The pause panel offers the metronome's key, so it acts while paused too.
  if (metronome && !CustomSong() && !NamingScore() && gameObject().engine().input().GetKeyDown("M")) {
    metronome->SetVolume(metronome->volume() == 0 ? 0.8f : 0.0f);
  }
  if (paused) return;
  ShowMultiplier();
  const int ticks = timerRunning ? AdvanceClock() : 0;
  UpdateSongProgress();
  if (!timerRunning) return;
  sinceAction += platform::Time::deltaTime();
  beatTimer = static_cast<float>(clock_.sinceBeat());
  UpdateBeatPulse();
  CloseBeatPeriods();
  // Every beat crossed ticks, also several in one long frame.
  const long long first = clock_.beat() - ticks + 1;
  for (int i = 0; i < ticks && timerRunning; ++i) {
    beatTicked.Invoke(first + i);
    BeatTick();
  }
}

// The beat clock runs on the song as it is heard: the sound card's render
// clock when there is one, the music player's frame-time position when not
// (headless runs stay exact). Once the song has stopped (its end, a run that
// goes on past it) the clock carries on with frame time.
double GameController::HeardSongPosition(bool* onSoundCard) const {
  if (onSoundCard) *onSoundCard = false;
  if (!musicPlayer_ || !musicPlayer_->isPlaying()) return clock_.position() + platform::Time::unscaledDeltaTime();
  return musicPlayer_->HeardTime(platform::MonotonicSeconds(), onSoundCard);
}

int GameController::AdvanceClock() {
  if (!clock_.started()) RestartClock();
  clock_.SetBeatDuration(beatDuration);
  bool onSoundCard = false;
  const double heard = HeardSongPosition(&onSoundCard);
  const double wall = onSoundCard ? platform::MonotonicSeconds() : -1;
  // On a sound card the clock is carried by the wall time between two reads of
  // the heard position, not by the frame's length: the two differ by however
  // late this script ran in its frame.
  double frame = platform::Time::unscaledDeltaTime();
  if (onSoundCard && clockWall_ >= 0) frame = wall - clockWall_;
  clockWall_ = wall;
  return clock_.Advance(heard, frame, onSoundCard);
}

void GameController::RestartClock() {
  clock_.Start(beatDuration, 0.0);
  actionBeat_ = std::numeric_limits<long long>::min();
  closedBeat_ = -1;
  actionsThisBeat = 0;
}

// A beat's judging period runs from half a beat before it to half a beat
// after; when it closes without an action and a whole beat went by since the
// last one, the player let the beat pass.
void GameController::CloseBeatPeriods() {
  const long long open = clock_.NearestBeat(clock_.position() - inputDelay);
  if (open - 1 <= closedBeat_) return;
  closedBeat_ = open - 1;
  if (actionBeat_ < open) actionsThisBeat = 0;  // the actions of the beat now open
  if (justResynced) {
    justResynced = false;
    return;
  }
  if (actionBeat_ < closedBeat_ && sinceAction > beatDuration) ComboBreak(true);
}

void GameController::UpdateBeatPulse() {
  const float d = beatDuration;
  if (d <= 0) return;
  float pulse = 0;
  if (doubleTempo) {
    const float shown = beatTimer + visualOffset - d * std::floor((beatTimer + visualOffset) / d);
    const float h = shown >= 0.5f * d ? shown - 0.5f * d : shown;
    pulse = h < 0.35f * d ? 1 - Clamp01(h / (0.35f * d)) : Clamp01((h - 0.35f * d) / (0.15f * d));
  } else {
    // The picture runs ahead of the sound by the visual offset.
    const float x = beatTimer + visualOffset + d;
    const float p = std::clamp(x - d * std::floor(x / d), 0.0f, d);
    pulse = p < 0.85f * d ? 1 - Clamp01(p / (0.85f * d)) : Clamp01((p - 0.85f * d) / (0.15f * d));
  }
  beatPulse = pulse;
}

void GameController::BeatTick() {
  PlayClick();
  resyncCooldown = std::max(0, resyncCooldown - 1);
  if (initialising) return;
  if (CustomSong() && syncConfidence <= 7 && !resyncPending && resyncCooldown == 0 && events_) {
    resyncPending = true;
    events_->onBeat.AddListener([this](analysis::Beat beat) { ResyncToBeat(beat); }, this);
  }
  ++beatsPlayed;
  if (beatCounterText) beatCounterText->text = std::to_string(beatsPlayed);
  if (auto* zone = StrikeZone::Instance) zone->CountDownBonus();
  if (auto* abilities = AbilityManager::Instance) abilities->TickTimedAbilities();
  if (auto* spawner = EnemySpawner::Instance) spawner->OnBeat();
}

// A press belongs to the beat nearest to when the player meant it (the heard
// position less the input delay): presses just before and just after the same
// beat are that beat's actions, and the beat allows one (two in double tempo or
// on a custom song the clock is unsure of).
bool GameController::CheckActionOnBeat() {
  // On a sound card the press is placed where its event was stamped, not at the frame that read it.
  double late = 0;
  const double pressed = gameObject().engine().input().pressTime();
  if (clockWall_ >= 0 && pressed >= 0) late = std::clamp(clockWall_ - pressed, 0.0, 0.25);
  const double meant = clock_.position() - late - inputDelay;
  const long long beat = clock_.NearestBeat(meant);
  if (beat != actionBeat_) {
    actionBeat_ = beat;
    actionsThisBeat = 0;
  }
  const int n = actionsThisBeat;
  const float s = sinceAction;
  const float d = beatDuration;
  sinceAction = 0;
  actionsThisBeat = n + 1;
  double offset = clock_.OffsetFromNearestBeat(meant);
  if (doubleTempo && d > 0) offset = std::remainder(offset, 0.5 * d);
  ShowPressTiming(offset);
  // A later action of the same beat passes only when a beat (less the input delay) went by since the last.
  const bool loose = n == 0 || s >= d - inputDelay;
  const bool strict = n == 0 && s > 0.8f * d;
  if (doubleTempo) return n + 1 < 3;
  const Difficulty difficulty = LevelManager::Instance ? LevelManager::Instance->difficulty : Difficulty::Normal;
  const bool hard = difficulty == Difficulty::Hard || difficulty == Difficulty::Terror;
  if (!CustomSong()) return hard ? strict : loose;
  if (syncConfidence <= 4) return n + 1 < 3;
  return hard ? loose && s > 0.7f * d : loose;
}

void GameController::ShowPressTiming(double offset) {
  lastPressOffset = offset;
  // One action may ask twice (the guard does): its press counts once.
  const std::int64_t frame = platform::Time::frameCount();
  if (frame != timedFrame_) timing.Add(offset);
  timedFrame_ = frame;
  if (timingMeter) timingMeter->text = TimingStats::Describe(offset);
}

// ---- the clock on a custom song's detected beats

void GameController::OnAnalyzerBeat(const analysis::Beat& beat) {
  (void)beat;
  if (beatTimer < 0.2f * beatDuration || beatTimer > 0.8f * beatDuration) {
    ++syncConfidence;
  } else {
    syncConfidence = std::max(0, syncConfidence - 3);
  }
}

void GameController::ResyncToBeat(const analysis::Beat& beat) {
  Log::Info("====Beat Sync Moment: " + Num(beatTimer) + " (beatDur: " + Num(beatDuration * 1000) +
            ") BPM: " + Num(beat.bpm));
  beatTimer = 0;
  clock_.Rephase(clock_.position());
  actionBeat_ = std::numeric_limits<long long>::min();
  closedBeat_ = -1;
  justResynced = true;
  PlayClick();
  actionsThisBeat = 0;
  if (events_) {
    events_->onBeat.RemoveAllListeners();
    ListenForAnalyzerBeats();
  }
  resyncPending = false;
  resyncCooldown = 10;
}

float GameController::CurrentAverageMagnitude() {
  const int f = analyzer_ ? analyzer_->currentFrame() : 0;
  const int n = analyzer_ ? analyzer_->totalFrames() : 0;
  const int e = std::min(f + kChunkLoudnessFrames, n - 1);
  Log::Info("Analyzing volume data from " + std::to_string(f) + " to " + std::to_string(e) + " frame... (total " +
            std::to_string(n) + ")");
  if (!volumeData) return std::numeric_limits<float>::quiet_NaN();
  return NextChunkLoudness(volumeData->magnitudeSmooth(), f, n);
}

}  // namespace bb
