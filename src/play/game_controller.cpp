#include "play/game_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/run_counts.h"
#include "progress/experience_store.h"
#include "platform/log.h"
#include "platform/monotonic_clock.h"
#include "platform/prefs.h"
#include "platform/screen.h"
#include "platform/xml_record.h"
#include "play/custom_song.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "play/waveform_display.h"

namespace bb {

using platform::Log;
using platform::Prefs;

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

// ---- scene start

void GameController::Start() {
  if (MenuAudio::Instance) MenuAudio::Instance->PauseMusic();
  ReadSettings();
  auto* level = LevelManager::Instance;
  if (!level) {
    Log::Error("GameController: no level manager, nothing to play");
    return;
  }
  if (testMode) {
    level->currentTrack.clip = testClip;
    level->currentTrack.bpm = testBpm;
    level->customMode = false;
    level->enemySet = LevelEnemySet{};
    level->chunkSet = LevelChunkSet{};
    Log::Info("TEST level loading");
  }
  if (!analyzer_ || !musicPlayer_) {
    Log::Error("GameController: the song analyser and its music player belong on the controller's object");
    return;
  }
  musicVolume = musicPlayer_->volume();
  initialising = true;
  if (level->customMode) {
    Log::Info("Custom level loading");
    LoadCustomSong();
  } else {
    Log::Info("Manual level loading");
    bpm = level->currentTrack.bpm;
    beatDuration = 60.0f / bpm;
    if (hooks.setAnimationSpeed) hooks.setAnimationSpeed(bpm / 125.0f);
    LoadSong(level->currentTrack.clip);
  }
  if (level->replayMode) SetActive(replayOverlay, true);
  // The field is the dialog's child below this object, so it goes before the controller does.
  if (nameField) nameField->onEndEdit.Add([this](const std::string&) { OnNameEntered(); }, this);
  misses = 0;
  kills = 0;
  if (Prefs::HasKey("InputDelay")) {
    const float stored = Prefs::GetFloat("InputDelay");
    Log::Info("Input delay value: " + Num(stored));
    inputDelay = stored / 1000.0f;
  }
  if (Prefs::HasKey("VisualOffset")) {
    const float stored = Prefs::GetFloat("VisualOffset");
    Log::Info("Visual offset value: " + Num(stored));
    visualOffset = stored / 1000.0f;
  }
}

void GameController::ReadSettings() {
  if (mixer && Prefs::HasKey("SoundVolume")) mixer->SetFloat("Hit1", SoundVolumeDb(Prefs::GetFloat("SoundVolume")));
  if (mixer && Prefs::HasKey("MusicVolume")) mixer->SetFloat("Music", MusicVolumeDb(Prefs::GetFloat("MusicVolume")));
  if (Prefs::GetString("Gamepad") == "true" && !HasGamepad()) Prefs::SetString("Gamepad", "false");
}

bool GameController::HasGamepad() {
  const auto names = gameObject().engine().input().GetJoystickNames();
  if (names.empty() || names.front().empty()) return false;
  for (const auto& name : names) Log::Info(name);
  SetActive(touchUI, false);
  SetActive(gamepadUI, true);
  platform::Screen::SetCursorVisible(false);
  return true;
}

void GameController::LoadCustomSong() {
  Log::Info("Loading custom music");
  volumeData = LevelManager::Instance->currentTrack.analysis;
  LoadSong(LevelManager::Instance->currentTrack.clip);
}

void GameController::LoadSong(const std::shared_ptr<platform::AudioClip>& clip) {
  if (!clip) {
    Log::Error("GameController: the level has no song");
    return;
  }
  analyzer_->NewSong(clip);
  if (songProgressBar) songProgressBar->fillAmount = 0;
  if (hooks.loadActiveAbilities) hooks.loadActiveAbilities();
  songLength = clip->length();
  Log::Info("Song length: " + Num(songLength) + " seconds");
  analyzer_->SongLoaded.Add([this] { OnSongLoaded(); }, this);
}

void GameController::OnSongLoaded() { StartRoutine(PrepareRun()); }

platform::Routine GameController::PrepareRun() {
  co_await platform::WaitSeconds(0.5f);
  auto* level = LevelManager::Instance;
  if (!level) co_return;
  if (waveformDisplay && level->currentTrack.waveform) {
    waveformDisplay->SetWaveform(level->currentTrack.waveform);
    waveformDisplay->SetFillAmount(0);
  }
  if (level->customMode) {
    bpm = level->currentTrack.bpm;
    beatDuration = 60.0f / bpm;
    if (level->tournamentMode) {
      if (hooks.nextChunkFromSequence) hooks.nextChunkFromSequence();
    } else {
      SetIntensityWindows();
      if (hooks.chooseChunkByMagnitude) hooks.chooseChunkByMagnitude();
    }
  }
  if (tutorial) analyzer_->ignoreEndOfSong = true;
  if (level->customMode) {
    StartCustomRun();
  } else {
    songTime = 0;
    analyzer_->Play();
    StartRoutine(StartPause());
    StartMainTimer();
  }
}

void GameController::SetIntensityWindows() {
  const TrackInfo& track = LevelManager::Instance->currentTrack;
  const float max = track.maxMagnitude;
  const float a = max - 2 * (max - track.avgMagnitude);
  const float b = (max - a) / 5;
  auto* levels = hooks.intensityLevels ? hooks.intensityLevels() : nullptr;
  if (!levels || levels->size() < 5) {
    Log::Error("The enemy set needs five intensity levels for a custom song");
    return;
  }
  for (int i = 0; i < 5; ++i) {
    IntensityLevel& window = (*levels)[static_cast<size_t>(i)];
    window.minMag = i == 0 ? 0.0f : a + b * static_cast<float>(i);
    window.maxMag = a + b * static_cast<float>(i + 1);
    Log::Info("Difficulty \u2116" + std::to_string(i) + " interval: " + Num(window.minMag) + " - " +
              Num(window.maxMag));
  }
}

void GameController::StartCustomRun() {
  songTime = 0;
  ListenForAnalyzerBeats();
  analyzer_->Play();
  StartRoutine(StartPause());
  StartMainTimer();
}

void GameController::ListenForAnalyzerBeats() {
  if (events_) events_->onBeat.AddListener([this](analysis::Beat beat) { OnAnalyzerBeat(beat); }, this);
}

// The run's first beats are its count-in: the fight starts with the beat that
// follows them as heard, on the beat clock, not after as many seconds of game
// time (which a hitch or the sound card's latency would put off the beat).
platform::Routine GameController::StartPause() {
  const long long beats = !tutorial && CustomSong() ? 8 : 4;
  Log::Info("INIT!!! Start pause = " + Num(static_cast<float>(beats) * beatDuration));
  // The clock restarts for the run after this routine has started.
  co_await platform::NextFrame();
  co_await platform::WaitUntil([this, beats] { return clock_.beat() >= beats; });
  initialising = false;
  Log::Info("INITEND!!!");
}

void GameController::StartMainTimer() {
  Log::Info("Starting main timer");
  beatTimer = 0;
  timerRunning = true;
  RestartClock();
  if (!tutorial) StartRoutine(SyncPhaseRoutine());
}

platform::Routine GameController::SyncPhaseRoutine() {
  co_await platform::EndOfFrame();
  syncCount = 0;
  if (syncMeter) syncMeter->fillAmount = 0;
  Log::Info("Enabling player sync");
  SetActive(syncIndicator, true);
  if (hooks.setSpawnPaused) hooks.setSpawnPaused(true, false);
  syncPhase = true;
  if (hooks.lockUpDown) hooks.lockUpDown(true);
}

void GameController::SyncStrike() {
  if (!syncPhase) return;
  ++syncCount;
  if (syncMeter) syncMeter->fillAmount = static_cast<float>(syncCount) / kSyncStrikes;
  if (syncCount > kSyncStrikes - 1) EndSyncPhase();
}

void GameController::EndSyncPhase() {
  syncPhase = false;
  if (hooks.setSpawnPaused) hooks.setSpawnPaused(false, false);
  if (hooks.lockUpDown) hooks.lockUpDown(false);
  SetActive(syncIndicator, false);
}

void GameController::ResetSyncMeter() {
  if (!syncPhase) return;
  syncCount = 0;
  if (syncMeter) syncMeter->fillAmount = 0;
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
  if (hooks.countDownBonus) hooks.countDownBonus();
  if (hooks.tickTimedAbilities) hooks.tickTimedAbilities();
  if (hooks.spawnerOnBeat) hooks.spawnerOnBeat();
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

// ---- song progress and its end

void GameController::UpdateSongProgress() {
  if (runEnded_ || Shown(resultsScreen) || Shown(endBanner) || initialising) return;
  // On the clock's own position while it runs, so a long frame loses no song time.
  const float step = timerRunning ? static_cast<float>(clock_.lastStep()) : platform::Time::deltaTime();
  songTime += step;
  unreportedPlayTime_ += std::max(0.0f, step);
  const float progress = songLength > 0 ? Clamp01(songTime / songLength) : 0;
  if (songProgressBar) songProgressBar->fillAmount = progress;
  if (waveformDisplay) waveformDisplay->SetFillAmount(progress);
  // The last seconds of a song that ends spawn nothing new; a looping song goes on.
  if (!loopSong && songTime >= songLength - 4 && hooks.setSpawnPaused) hooks.setSpawnPaused(true, true);
  if (songTime < songLength) return;
  if (loopSong) {
    songTime = 0;
    PlaySongFromStart();
    return;
  }
  EndOfSong();
}

void GameController::EndOfSong() {
  const bool victory = !syncPhase;
  // A song that ends before the fight began is lost, not won.
  ReportStat(victory ? StatKind::GameWins : StatKind::GameLoss, 1);
  ReportStat(StatKind::ScoreHitted, hooks.playerScore ? hooks.playerScore() : 0);
  if (hooks.reportKillStats) hooks.reportKillStats();
  timerRunning = false;
  if (hooks.clearAll) hooks.clearAll();
  StartRoutine(EndOfRun(victory));
  if (!victory) return;
  auto* level = LevelManager::Instance;
  if (level && !level->nextLevelKey.empty() && !Prefs::HasKey(level->nextLevelKey)) {
    Prefs::SetString(level->nextLevelKey, "true");
  }
}

// ---- pause, restart, slow-down

void GameController::SetPaused(bool pause) {
  if (analyzer_) {
    if (pause) {
      analyzer_->Pause();
    } else {
      analyzer_->UnPause();
    }
  }
  paused = pause;
  SuspendGameTime(pause);
}

// Paused means suspended: the start pause, the lane-speed restore, the
// popups and every other wait on game time stand still until the run resumes.
void GameController::SuspendGameTime(bool suspend) { gameObject().engine().timeScale = suspend ? 0.0f : 1.0f; }

void GameController::OnEscapeKey() {
  const bool menuShown = Shown(pauseMenu);
  SetPaused(!menuShown);
  SetActive(pauseMenu, !menuShown);
}

void GameController::Pause() {
  OnEscapeKey();
  if (hooks.showAdvert) hooks.showAdvert();
}

void GameController::OnReplayPauseButton() {
  SetPaused(!paused);
  if (replayPauseButtonImage) replayPauseButtonImage->picture = paused ? pauseSprite : playSprite;
  if (paused && hooks.playIdle) hooks.playIdle();
}

void GameController::RestartRun() {
  paused = false;
  SuspendGameTime(false);
  SetActive(pauseMenu, false);
  StopAllRoutines();
  slowDown_ = {};
  popup_ = {};
  SetActive(missedBeatPopup, false);
  runEnded_ = false;
  resyncPending = false;
  if (events_) {
    events_->onBeat.RemoveAllListeners();
    if (CustomSong()) ListenForAnalyzerBeats();
  }
  SetActive(resultsScreen, false);
  // The combo starts again, but no "Missed beat!" greets the new run.
  ComboBreak(false);
  initialising = true;
  syncConfidence = 0;
  SetActive(gamepadResultsNavigation, false);
  SetActive(resultsScreen, false);
  SetActive(endBanner, false);
  SetActive(nameDialog, false);
  if (analyzer_) {
    analyzer_->SetPitch(1);
    analyzer_->SetVolume(musicVolume);
  }
  if (slowDownEffect) slowDownEffect->amount = 0;
  misses = 0;
  kills = 0;
  maxCombo = 0;
  ReportRunStats();
  beatsPlayed = 0;
  timing.Clear();
  if (timingMeter) timingMeter->text.clear();
  // The counter shows the new run's count from the start, not the old one's until the first tick.
  if (beatCounterText) beatCounterText->text = "0";
  songTime = 0;
  if (songProgressBar) songProgressBar->fillAmount = 0;
  if (waveformDisplay) waveformDisplay->SetFillAmount(0);
  PlaySongFromStart();
  StartRoutine(StartPause());
  StartMainTimer();
  if (tutorial && analyzer_) analyzer_->ignoreEndOfSong = true;
  if (hooks.setSpawnPaused) hooks.setSpawnPaused(false, false);
  if (hooks.clearRunState) hooks.clearRunState();
  if (hooks.loadActiveAbilities) hooks.loadActiveAbilities();
  if (CustomSong()) {
    StartRoutine(RechooseChunk());
  } else if (hooks.nextChunkFromSequence) {
    hooks.nextChunkFromSequence();
  }
}

// From the song's start: a paused (or ended) player would go on from where it
// stood, and the analyser's events would then catch up on every frame up to
// there at once.
void GameController::PlaySongFromStart() {
  if (!analyzer_) return;
  analyzer_->Stop();
  analyzer_->Play();
  // The beats count from the song's start again (a looping song goes round).
  if (timerRunning) RestartClock();
}

platform::Routine GameController::RechooseChunk() {
  co_await platform::WaitSeconds(1.0f);
  Log::Info("Current frame: " + std::to_string(analyzer_ ? analyzer_->currentFrame() : 0));
  if (hooks.chooseChunkByMagnitude) hooks.chooseChunkByMagnitude();
}

void GameController::SlowDownMusic() {
  if (!analyzer_) return;
  if (slowDown_.IsRunning()) StopRoutine(slowDown_);
  slowDown_ = StartRoutine(SlowDown());
}

platform::Routine GameController::SlowDown() {
  float pitch = 1;
  float volume = musicVolume;
  analyzer_->SetPitch(pitch);
  timerRunning = false;
  if (slowDownEffect) slowDownEffect->amount = 0;
  analyzer_->SetVolume(volume);
  while (pitch > 0) {
    if (pitch < 0.8f && slowDownEffect) slowDownEffect->amount += 0.05f;
    pitch -= 0.02f;
    volume -= 0.01f;
    analyzer_->SetPitch(pitch);
    analyzer_->SetVolume(std::max(volume, 0.0f));
    co_await platform::WaitSeconds(0.04f);
  }
  analyzer_->Stop();
  analyzer_->SetPitch(1);
  if (slowDownEffect) slowDownEffect->amount = 0;
  analyzer_->SetVolume(musicVolume);
}

}  // namespace bb
