#pragma once
// The per-frame driver of a run: prepares it from the level manager's song,
// runs the beat clock and judges every action against it.
// One per play scene, reachable as Instance; it is the scene's RunClock,
// whose facts it writes and whose news it acts on. It lives on the object that
// carries the song analyser, its event hub and the music player. It reaches
// the spawner, the fighter, the strike zone and the ability manager through
// their Instance, doing nothing (or answering 0) when one is not in the scene.
// What it keeps of its other concerns is in its bases, each with its steps in
// one file: ControllerScoring (controller_scoring.h; combo and multiplier,
// popup, kills: game_controller_score.cpp), ControllerRunFlow
// (controller_run_flow.h; start pause, sync phase, progress, pause, restart:
// game_controller_run.cpp) and ControllerResults (controller_results.h; end
// banner, reward, leaderboard, name dialog: game_controller_results.cpp).
// game_controller.cpp holds the beat and the judge, game_controller_fight.cpp
// what it hears from the fight.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "analysis/analysis_events.h"
#include "analysis/band_analysis_data.h"
#include "analysis/beat.h"
#include "analysis/song_analyzer.h"
#include "platform/audio_clip.h"
#include "platform/audio_mixer.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/label.h"
#include "level/run_clock.h"
#include "progress/stat_kind.h"
#include "play/beat_clock.h"
#include "play/controller_results.h"
#include "play/controller_run_flow.h"
#include "play/controller_scoring.h"
#include "level/difficulty.h"
#include "play/timing_stats.h"

namespace bb {

class GameController : public RunClock,
                       public ControllerScoring,
                       public ControllerRunFlow,
                       public ControllerResults {
 public:
  static inline GameController* Instance = nullptr;
  static constexpr int kSyncStrikes = 6;
  ~GameController() override;

  // ---- configured by the scene (all optional)
  platform::AudioSource* metronome = nullptr;
  platform::Label* beatCounterText = nullptr;
  platform::AudioMixer* mixer = nullptr;
  // Early / late / on beat of the last judged press, in ms, near the beat ring.
  platform::Label* timingMeter = nullptr;
  // The tutorial controller's object; empty outside the tutorial scene.
  platform::GameObject* tutorial = nullptr;
  // (testMode of RunClock: a test beat instead of the level's song)
  std::shared_ptr<platform::AudioClip> testClip;
  float testBpm = 120;

  // ---- run state (and bpm, beatDuration, songTime, visualOffset, paused,
  // doubleTempo, initialising and syncPhase of RunClock)
  float inputDelay = 0;  // seconds; presses arrive this much after the player meant them
  float beatTimer = 0;
  float sinceAction = 0;
  int actionsThisBeat = 0;  // actions judged for the beat whose period is open
  float musicVolume = 1;
  bool resyncPending = false;
  int resyncCooldown = 0;
  bool justResynced = false;
  float beatPulse = 0;
  std::shared_ptr<const analysis::BandAnalysisData> volumeData;

  // The judged presses of the run against the heard beat.
  TimingStats timing;
  double lastPressOffset = 0;  // seconds from its nearest beat; negative: early
  // Raised on every beat tick with the beat's number (also during the start pause).
  platform::Event<long long> beatTicked;

  // ---- the beat clock and the judge
  const BeatClock& beatClock() const { return clock_; }
  // The song position heard now (seconds), as the clock is fed it this frame.
  double HeardSongPosition(bool* onSoundCard = nullptr) const;
  bool CheckActionOnBeat();
  void SyncStrike();
  void ResetSyncMeter();
  void SetDoubleTempo();
  // Once a double-tempo level was picked the run stays in double tempo.
  void SetNormalTempo() {}
  float CurrentAverageMagnitude();
  void SlowDownMusic();
  void RestartRun();
  void SetPaused(bool pause);
  void OnEscapeKey();
  void Pause();
  void OnReplayPauseButton();
  void ExitGame() {}
  bool IsDoubleTempo() const { return doubleTempo; }
  bool IsInitialising() const { return initialising; }
  float GetBeatDuration() const { return beatDuration; }
  bool HasGamepad();

  // ---- score and end of run
  void ComboHit();
  void ComboBreak(bool showPopup);
  // The combo as a replay recorded it (the multiplier follows).
  void SetCombo(int value);
  void EnemyKilled();
  void LoseRun();
  void OnSubmitLocalScoreClick();
  // The name dialog is up, or was closed on this frame (its Return must not
  // also restart the run).
  bool NamingScore() const;
  void SubmitCustomScore();
  bool SaveLocalScore(int score, const std::string& name);
  void RewardExperience(bool isVictory);

  // Mixer levels of the stored volumes (values above 1 count as 1; 0 and
  // below mute).
  static float SoundVolumeDb(float volume);
  static float MusicVolumeDb(float volume);

  analysis::SongAnalyzer* analyzer() const { return analyzer_; }
  analysis::AnalysisEvents* events() const { return events_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Listens to what the fight below announces on the RunClock.
  void ListenToTheFight();
  void ReadSettings();
  void SuspendGameTime(bool suspend);
  void LoadCustomSong();
  void LoadSong(const std::shared_ptr<platform::AudioClip>& clip);
  void OnSongLoaded();
  platform::Routine PrepareRun();
  void SetIntensityWindows();
  void StartCustomRun();
  platform::Routine StartPause();
  void StartMainTimer();
  platform::Routine SyncPhaseRoutine();
  void EndSyncPhase();
  void UpdateBeatPulse();
  int AdvanceClock();
  void RestartClock();
  void CloseBeatPeriods();
  void ShowPressTiming(double offset);
  void BeatTick();
  void OnAnalyzerBeat(const analysis::Beat& beat);
  void ResyncToBeat(const analysis::Beat& beat);
  void ListenForAnalyzerBeats();
  void UpdateSongProgress();
  void EndOfSong();
  void PlaySongFromStart();
  platform::Routine EndOfRun(bool isVictory);
  platform::Routine SlowDown();
  platform::Routine RechooseChunk();
  platform::Routine HidePopup();
  platform::Routine FocusInputField();
  void ShowNameDialog();
  void OnNameEntered();
  void UpdateMultiplier();
  void ShowMultiplier();
  void PlayClick();
  void ReportStat(StatKind kind, int count);
  void ReportRunStats();
  void SetActive(platform::GameObject* object, bool active);
  bool CustomSong() const;
  bool Shown(const platform::GameObject* object) const;
  // The fighter's score (0 without a fighter in the scene).
  int PlayerScore() const;
  // Up and down locked together: only left and right strikes while locked.
  void LockUpDown(bool locked);

  analysis::SongAnalyzer* analyzer_ = nullptr;
  analysis::AnalysisEvents* events_ = nullptr;
  platform::AudioSource* musicPlayer_ = nullptr;
  BeatClock clock_;
  std::int64_t timedFrame_ = -1;  // frame of the last press counted in `timing`
  double clockWall_ = -1;  // wall time the clock was read at this frame; below 0 off a sound card
  long long actionBeat_ = std::numeric_limits<long long>::min();  // beat the last actions were judged for
  long long closedBeat_ = -1;  // last beat whose judging period has closed
};

}  // namespace bb
