#pragma once
// Owns the song: puts the clip into the music player on the same object, cuts it into
// frames of 1470 samples, runs the band analyses, the beat tracker and the segment
// detector over them (the whole song on a worker thread, or a look-ahead ahead of
// playback), follows the player's position frame by frame, fills the event hubs and
// answers the game's questions about beats, onsets and loudness changes.
//
// Queries are valid only while songReady(): before that, and while the worker runs,
// the results belong to the worker. A song that cannot be analysed (its worker
// cannot start, its clip is gone, its routine fails) never becomes ready: it
// raises SongFailed with the reason instead, so nobody waits for it.
//
// Of several ready analysers (a player's song is analysed once on a surviving
// object, then again by the play scene), only the current one feeds the event
// hubs: the last to become ready or to start playing.

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "analysis/band_analysis.h"
#include "analysis/beat_tracker.h"
#include "analysis/fast_fourier.h"
#include "analysis/frame_spectra.h"
#include "analysis/segment_detector.h"
#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace bb::analysis {

class SongAnalyzer : public platform::Behaviour {
 public:
  static constexpr int fftWindowSize = 2048;
  static constexpr int samplesPerFrame = 1470;
  static constexpr int kHalfFrame = 735;
  static constexpr int kMinLookAhead = 300;
  static constexpr int kHubMargin = 25;
  static constexpr int kBeatSampleDelay = 10;
  static constexpr int kSegmentDelay = 350;

  SongAnalyzer();
  ~SongAnalyzer() override;

  // Reaching the end of the song does nothing while set.
  bool ignoreEndOfSong = false;

  // The switches take a new value only while songReady() equals analysisComplete().
  bool analyzeWholeSong() const { return analyzeWholeSong_; }
  void SetAnalyzeWholeSong(bool value);
  bool trackBeats() const { return trackBeats_; }
  void SetTrackBeats(bool value);
  bool cacheAnalysis() const { return cacheAnalysis_; }
  void SetCacheAnalysis(bool value);
  int lookAheadFrames() const { return lookAheadFrames_; }
  // Stores at least 300.
  void SetLookAheadFrames(int frames);

  platform::Event<> SongLoaded;
  platform::Event<> SongEnded;
  // The song handed in cannot be analysed; failure() says why.
  platform::Event<> SongFailed;

  // Hands in a song; readiness is reported later with SongLoaded. A load still waiting
  // is cancelled and a running whole-song analysis stopped.
  void NewSong(std::shared_ptr<platform::AudioClip> clip);
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void ClearClip();
  float volume() const;
  void SetVolume(float volume);
  float pitch() const;
  void SetPitch(float pitch);
  bool isPlaying() const;

  int currentFrame() const { return currentFrame_; }
  float interpolation() const { return interpolation_; }
  int totalFrames() const { return totalFrames_; }
  int lastAnalyzedFrame() const { return lastAnalyzedFrame_; }
  float bpm() const { return bpm_; }
  float beatLength() const { return beatLength_; }
  float frameLength() const { return frameLength_; }
  bool songReady() const { return songReady_; }
  bool songFailed() const { return songFailed_; }
  const std::string& failure() const { return failure_; }
  bool analysisComplete() const { return analysisComplete_; }
  // The last song handed in was read from the analysis cache, not analysed.
  bool readFromCache() const { return readFromCache_; }
  float currentSample() const { return currentSample_; }
  void SetCurrentSample(float sample) { currentSample_ = sample; }
  int lastEventFrame() const { return lastEventFrame_; }
  int channels() const { return channels_; }
  // Frames the worker has analysed so far; safe to read from any thread (for progress).
  int workerProgress() const { return workerProgress_.load(std::memory_order_relaxed); }

  float TimeOfFrame(int index) const { return frameLength_ * static_cast<float>(index); }
  float CurrentTime() const { return frameLength_ * static_cast<float>(currentFrame_); }
  void GetSpectrum(std::span<float> samples, int channel, platform::FFTWindow window);

  const BandAnalysisData& lowData() const { return low_->data(); }
  const BandAnalysisData& midData() const { return mid_->data(); }
  const BandAnalysisData& highData() const { return high_->data(); }
  const BandAnalysisData& allData() const { return all_->data(); }
  // Null (and a warning) when the name is taken.
  const BandAnalysisData* AddAnalysis(int start, int end, const std::string& name);
  // Null (and a warning) when there is none of that name.
  const BandAnalysisData* GetAnalysis(const std::string& name) const;
  // Every analysis: "low", "mid", "high", "all", then the added ones.
  std::vector<const BandAnalysisData*> Analyses() const;

  const ReadOnlyMap<int, Beat>& beats() const { return beatTracker_.beats(); }
  const ReadOnlyMap<int, float>& changes() const { return segmenter_.changes(); }
  const BeatTracker& beatTracker() const { return beatTracker_; }
  const SegmentDetector& segmenter() const { return segmenter_; }
  Beat GetBeat(int index) const { return beatTracker_.GetBeat(index); }
  Beat GetPreviousBeat(int index) const { return beatTracker_.GetPreviousBeat(index); }
  int NextBeatIndex(int index) const { return beatTracker_.NextBeatIndex(index); }
  int NextBeatIndex() const { return NextBeatIndex(currentFrame_); }
  int PrevBeatIndex(int index) const { return beatTracker_.PrevBeatIndex(index); }
  int PrevBeatIndex() const { return PrevBeatIndex(currentFrame_); }
  float BeatTiming(float position) const { return beatTracker_.BeatTiming(position); }
  float BeatTiming() const { return BeatTiming(static_cast<float>(currentFrame_) + interpolation_); }
  int IsBeat(int index, int min = 0) const { return beatTracker_.IsBeat(index, min); }
  bool IsChange(int index) const { return segmenter_.IsChange(index); }
  int NextChangeIndex(int index) const { return segmenter_.NextChangeIndex(index); }
  int PrevChangeIndex(int index) const { return segmenter_.PrevChangeIndex(index); }
  float ChangeValue(int index) const { return segmenter_.ChangeValue(index); }
  float PrevChangeValue(int index) const { return segmenter_.PrevChangeValue(index); }

  // Tests only: the next analysis worker fails to start, as it does when the
  // system has no thread left to give.
  static inline bool failWorkerStart = false;
  // Tests and benches only: the worker works every frame out on its own, one
  // after another, spectrum included (the reference the parallel analysis must
  // equal, in results and memory).
  static inline bool analyseOneFrameAtATime = false;

  // The music player on the same object (null when there is none).
  platform::AudioSource* musicPlayer() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool readFromCache_ = false;
  bool SwitchesOpen() const { return songReady_ == analysisComplete_; }
  platform::Routine NewSongRoutine(std::shared_ptr<platform::AudioClip> clip);
  void LoadSong(const std::shared_ptr<platform::AudioClip>& clip);
  bool ReadCache(const std::string& name);
  void WriteCache(const std::string& name) const;
  platform::Routine AnalysisRoutine(int frames);
  std::shared_ptr<FrameSpectra> SpectraFor(const platform::ClipData& clip) const;
  void WorkerAnalysis(std::shared_ptr<const platform::ClipData> clip, std::size_t count, bool trackBeats,
                      std::shared_ptr<FrameSpectra> spectra);
  void WorkerAnalysis(const FrameSpectra& spectra, int frames, bool trackBeats);
  void AnalyzeFrame(std::span<BandAnalysis* const> bands, int index, bool trackBeats);
  void AfterBands(int index, bool trackBeats);
  void IncrementalAnalysis();
  void FinishAnalysis();
  void EndOfSong();
  void BecomeReady();
  void Fail(const std::string& reason, bool log = true);
  void FailIfRoutinesDied();
  void StopWorker();
  bool isCurrent() const { return current_ == this; }

  std::vector<std::unique_ptr<BandAnalysis>> analyses_;
  // The analyses as the frame pipeline takes them.
  std::vector<BandAnalysis*> pipeline_;
  std::vector<BandAnalysis*> workerPipeline_;
  BandAnalysis* low_ = nullptr;
  BandAnalysis* mid_ = nullptr;
  BandAnalysis* high_ = nullptr;
  BandAnalysis* all_ = nullptr;
  BeatTracker beatTracker_;
  SegmentDetector segmenter_;
  FastFourier fourier_;

  bool analyzeWholeSong_ = false;
  bool trackBeats_ = true;
  bool cacheAnalysis_ = false;
  int lookAheadFrames_ = kMinLookAhead;

  platform::RoutineHandle analysisRoutine_;
  platform::RoutineHandle newSongRoutine_;
  std::thread worker_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> workerDone_{false};
  std::atomic<int> workerProgress_{0};

  std::vector<float> sampleWindow_;
  std::vector<float> monoWindow_;
  std::vector<float> spectrumMagnitude_;
  std::shared_ptr<platform::AudioClip> clip_;
  mutable platform::AudioSource* player_ = nullptr;
  platform::ListenerId hubListener_ = 0;

  int channels_ = 0;
  int lastEventFrame_ = 0;
  float currentSample_ = 0;
  int lastAnalyzedFrame_ = 0;
  int totalFrames_ = 0;
  int currentFrame_ = 0;
  float interpolation_ = 0;
  bool analysisComplete_ = false;
  float bpm_ = 0;
  float beatLength_ = 0;
  float frameLength_ = 0;
  bool songReady_ = false;
  bool songFailed_ = false;
  std::string failure_;
  // The player was started through Play or UnPause and has not been paused or stopped since.
  bool playing_ = false;
  static inline const SongAnalyzer* current_ = nullptr;
};

}  // namespace bb::analysis
