// The run's course on the game controller: the scene's start and the song's
// loading, the preparation and the start pause, the sync phase, the song's
// progress to its end, pause, restart and the slow-down after a defeat.

#include <algorithm>

#include "combat/ability_manager.h"
#include "combat/player_character.h"
#include "level/enemy_spawner.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screen.h"
#include "platform/xml_record.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/waveform_display.h"
#include "audio/menu_audio.h"

namespace bb {

using platform::Log;
using platform::Prefs;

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
    if (auto* fighter = PlayerCharacter::Instance) fighter->SetAnimationSpeed(bpm / 125.0f);
    LoadSong(level->currentTrack.clip);
  }
  if (level->replayMode) SetActive(replayOverlay, true);
  // The field is the dialog's child below this object, so it goes before the controller does.
  if (nameField) nameField->onEndEdit.Add([this](const std::string&) { OnNameEntered(); }, this);
  misses = 0;
  kills = 0;
  if (Prefs::HasKey("InputDelay")) {
    const float stored = Prefs::GetFloat("InputDelay");
    Log::Info("Input delay value: " + platform::FormatXmlFloat(stored));
    inputDelay = stored / 1000.0f;
  }
  if (Prefs::HasKey("VisualOffset")) {
    const float stored = Prefs::GetFloat("VisualOffset");
    Log::Info("Visual offset value: " + platform::FormatXmlFloat(stored));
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
  if (auto* abilities = AbilityManager::Instance) abilities->RequestLoadActiveAbilities();
  songLength = clip->length();
  Log::Info("Song length: " + platform::FormatXmlFloat(songLength) + " seconds");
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
      if (auto* spawner = EnemySpawner::Instance) spawner->NextChunkFromSequence();
    } else {
      SetIntensityWindows();
      if (auto* spawner = EnemySpawner::Instance) spawner->ChooseChunkByMagnitude();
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
  auto* levels = EnemySpawner::Instance ? &EnemySpawner::Instance->enemySet.intesityLevelList : nullptr;
  if (!levels || levels->size() < 5) {
    Log::Error("The enemy set needs five intensity levels for a custom song");
    return;
  }
  for (int i = 0; i < 5; ++i) {
    IntensityLevel& window = (*levels)[static_cast<size_t>(i)];
    window.minMag = i == 0 ? 0.0f : a + b * static_cast<float>(i);
    window.maxMag = a + b * static_cast<float>(i + 1);
    Log::Info("Difficulty \u2116" + std::to_string(i) + " interval: " + platform::FormatXmlFloat(window.minMag) + " - " +
              platform::FormatXmlFloat(window.maxMag));
  }
}

void GameController::StartCustomRun() {
  songTime = 0;
  ListenForAnalyzerBeats();
  analyzer_->Play();
  StartRoutine(StartPause());
  StartMainTimer();
}

// The run's first beats are its count-in: the fight starts with the beat that
// follows them as heard, on the beat clock, not after as many seconds of game
// time (which a hitch or the sound card's latency would put off the beat).
platform::Routine GameController::StartPause() {
  const long long beats = !tutorial && CustomSong() ? 8 : 4;
  Log::Info("INIT!!! Start pause = " + platform::FormatXmlFloat(static_cast<float>(beats) * beatDuration));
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
  if (auto* spawner = EnemySpawner::Instance) spawner->SetSpawnPaused(true, false);
  syncPhase = true;
  LockUpDown(true);
}

void GameController::SyncStrike() {
  if (!syncPhase) return;
  ++syncCount;
  if (syncMeter) syncMeter->fillAmount = static_cast<float>(syncCount) / kSyncStrikes;
  if (syncCount > kSyncStrikes - 1) EndSyncPhase();
}

void GameController::EndSyncPhase() {
  syncPhase = false;
  if (auto* spawner = EnemySpawner::Instance) spawner->SetSpawnPaused(false, false);
  LockUpDown(false);
  SetActive(syncIndicator, false);
}

void GameController::ResetSyncMeter() {
  if (!syncPhase) return;
  syncCount = 0;
  if (syncMeter) syncMeter->fillAmount = 0;
}

// ---- song progress and its end

void GameController::UpdateSongProgress() {
  if (runEnded_ || Shown(resultsScreen) || Shown(endBanner) || initialising) return;
  // On the clock's own position while it runs, so a long frame loses no song time.
  const float step = timerRunning ? static_cast<float>(clock_.lastStep()) : platform::Time::deltaTime();
  songTime += step;
  unreportedPlayTime_ += std::max(0.0f, step);
  const float progress = songLength > 0 ? std::clamp(songTime / songLength, 0.0f, 1.0f) : 0;
  if (songProgressBar) songProgressBar->fillAmount = progress;
  if (waveformDisplay) waveformDisplay->SetFillAmount(progress);
  // The last seconds of a song that ends spawn nothing new; a looping song goes on.
  if (!loopSong && songTime >= songLength - 4 && EnemySpawner::Instance) EnemySpawner::Instance->SetSpawnPaused(true, true);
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
  ReportStat(StatKind::ScoreHitted, PlayerScore());
  if (auto* fighter = PlayerCharacter::Instance) fighter->ReportKillStats();
  timerRunning = false;
  if (auto* spawner = EnemySpawner::Instance) spawner->ClearAll();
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
}

void GameController::OnReplayPauseButton() {
  SetPaused(!paused);
  if (replayPauseButtonImage) replayPauseButtonImage->picture = paused ? pauseSprite : playSprite;
  if (paused && PlayerCharacter::Instance) PlayerCharacter::Instance->PlayIdle();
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
  if (auto* spawner = EnemySpawner::Instance) spawner->SetSpawnPaused(false, false);
  if (auto* abilities = AbilityManager::Instance) {
    abilities->ClearRunState();
    abilities->RequestLoadActiveAbilities();
  }
  if (CustomSong()) {
    StartRoutine(RechooseChunk());
  } else if (auto* spawner = EnemySpawner::Instance) {
    spawner->NextChunkFromSequence();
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
  if (auto* spawner = EnemySpawner::Instance) spawner->ChooseChunkByMagnitude();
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
