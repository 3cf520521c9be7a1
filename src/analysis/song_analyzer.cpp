/*
 * Takes a song from clip to finished analysis and then follows its playback. NewSong starts a
 * routine that waits for the analysis before it, LoadSong resets all state, and either the cache
 * fills the results or AnalysisRoutine runs a worker thread and waits for it. BecomeReady then
 * announces the song, and from there Update tracks the position, analyses further frames ahead of
 * it and sends events. While the worker runs, it fills the bands, the beat tracker and the
 * segmenter; abort_ asks it to stop and workerDone_ hands the results back. Frames have to be
 * analysed in ascending order, because beats and segments build on the frames before.
 */
#include "analysis/song_analyzer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

#include "analysis/analysis_cache.h"
#include "analysis/analysis_events.h"
#include "analysis/signal_math.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace bb::analysis {
namespace {

// The order matters: the constructor picks low, mid, high and all by position.
std::vector<std::unique_ptr<BandAnalysis>> BuiltInBands() {
  std::vector<std::unique_ptr<BandAnalysis>> bands;
  const char* names[] = {"low", "mid", "high", "all"};
  const auto ranges = FrameSpectra::BuiltInBands();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    bands.push_back(std::make_unique<BandAnalysis>(ranges[i].start, ranges[i].end, names[i]));
  }
  return bands;
}

}  // namespace

// The four shortcuts, pipeline_ and the segmenter all point into bands owned by analyses_. Each
// band has its own allocation, so these pointers survive when AddAnalysis makes the vector grow.
SongAnalyzer::SongAnalyzer()
    : analyses_(BuiltInBands()),
      low_(analyses_[0].get()),
      mid_(analyses_[1].get()),
      high_(analyses_[2].get()),
      all_(analyses_[3].get()),
      segmenter_(all_->data()) {
  for (const auto& band : analyses_) pipeline_.push_back(band.get());
}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the program, so it is joined first.
SongAnalyzer::~SongAnalyzer() {
  StopWorker();
  if (current_ == this) current_ = nullptr;
}

void SongAnalyzer::Awake() {
  player_ = gameObject().GetComponent<platform::AudioSource>();
  // A hub that appears after the song became ready has missed BecomeReady's announcement and gets
  // it here. The callback holds `this`, which is why OnDestroy removes it.
  hubListener_ = AnalysisEvents::hubAdded().Add([this](AnalysisEvents* hub) {
    if (songReady_ && isCurrent()) hub->SendNewSong(*this);
  });
}

void SongAnalyzer::OnDisable() {
  // Only this script switched off: its routines go on, and the analysis
  // routine joins the worker when it is done.
  if (analysisRoutine_.IsRunning()) return;
  // Its object switched off (routines ended): nobody would wait for the worker any more.
  StopWorker();
  // A song still being prepared can no longer become ready, so it ends in SongFailed instead of
  // staying pending.
  FailIfRoutinesDied();
}

void SongAnalyzer::OnDestroy() {
  StopWorker();
  AnalysisEvents::hubAdded().Remove(hubListener_);
  hubListener_ = 0;
  if (current_ == this) current_ = nullptr;
}

void SongAnalyzer::StopWorker() {
  if (!worker_.joinable()) return;
  // The frame loops look at abort_ after each frame, so the join waits at least for the frame in
  // hand.
  abort_ = true;
  worker_.join();
  // If a new song is waiting, its request to abort has to stay in force until NewSongRoutine
  // clears it; otherwise the flag goes back to false for the next worker.
  abort_ = newSongRoutine_.IsRunning();
}

platform::AudioSource* SongAnalyzer::musicPlayer() const {
  // Looked up again for as long as none was found, so an audio source added later is still picked
  // up.
  if (!player_) player_ = gameObject().GetComponent<platform::AudioSource>();
  return player_;
}

// ---- switches

void SongAnalyzer::SetAnalyzeWholeSong(bool value) {
  if (SwitchesOpen()) analyzeWholeSong_ = value;
}

void SongAnalyzer::SetTrackBeats(bool value) {
  if (SwitchesOpen()) trackBeats_ = value;
}

void SongAnalyzer::SetCacheAnalysis(bool value) {
  if (SwitchesOpen()) cacheAnalysis_ = value;
}

void SongAnalyzer::SetLookAheadFrames(int frames) { lookAheadFrames_ = std::max(frames, kMinLookAhead); }

// ---- handing in a song

void SongAnalyzer::NewSong(std::shared_ptr<platform::AudioClip> clip) {
  if (!clip || clip->isDestroyed()) {
    platform::Log::Warning("NewSong: no clip to analyse");
    return;
  }
  // Only the latest song counts: a request still waiting is dropped, and abort_ makes a running
  // worker give up the song before it.
  if (newSongRoutine_.IsRunning()) StopRoutine(newSongRoutine_);
  abort_ = true;
  songFailed_ = false;
  failure_.clear();
  newSongRoutine_ = StartRoutine(NewSongRoutine(std::move(clip)));
  // The routine waits at least once before it loads, so a handle that is neither running nor
  // failed at this point means that it was not started.
  if (!newSongRoutine_.IsRunning() && !newSongRoutine_.Failed()) Fail("the analyser is switched off");
}

platform::Routine SongAnalyzer::NewSongRoutine(std::shared_ptr<platform::AudioClip> clip) {
  // The old analysis joins its worker before it ends, so LoadSong does not reset buffers and bands
  // that the worker still uses.
  if (analysisRoutine_.IsRunning()) {
    co_await platform::WaitFor(analysisRoutine_);
  } else {
    co_await platform::NextFrame();
  }
  // Cleared before loading, since AnalysisRoutine takes a running newSongRoutine_ as a sign that a
  // newer song waits and would discard its own result. abort_ likewise has to be false before the
  // next worker starts.
  newSongRoutine_ = {};
  abort_ = false;
  try {
    LoadSong(clip);
  } catch (const std::bad_alloc&) {
    Fail("not enough memory to analyse it");
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

// The listeners are called last, with the state complete and both handles cleared, so a handler
// can hand in another song without its new routine handle being overwritten here.
void SongAnalyzer::Fail(const std::string& reason, bool log) {
  songReady_ = false;
  songFailed_ = true;
  failure_ = reason;
  analysisRoutine_ = {};
  newSongRoutine_ = {};
  if (log) platform::Log::Error("Cannot analyse " + (clip_ ? clip_->name() : std::string("the song")) + ": " + reason);
  SongFailed.Invoke();
}

void SongAnalyzer::FailIfRoutinesDied() {
  if (songReady_ || songFailed_) return;
  // Exceptions are looked for first, because a routine that threw is not running either and would
  // otherwise be reported as merely stopped, without its message.
  for (const auto* routine : {&newSongRoutine_, &analysisRoutine_}) {
    if (routine->Failed()) {
      Fail("the analysis failed: " + routine->Failure());
      return;
    }
  }
  // A song was handed in, yet neither routine is left to make it ready (its
  // object was switched off or is going): not worth an error in the log.
  const bool handedIn = newSongRoutine_.State() || analysisRoutine_.State();
  if (handedIn && !newSongRoutine_.IsRunning() && !analysisRoutine_.IsRunning()) {
    Fail("the analysis was stopped before the song was ready", false);
  }
}

void SongAnalyzer::LoadSong(const std::shared_ptr<platform::AudioClip>& clip) {
  sampleWindow_ = {};
  monoWindow_ = {};
  spectrumMagnitude_ = {};
  clip_ = clip;
  playing_ = false;
  readFromCache_ = false;
  // The clip may have been destroyed while the routine waited for its turn.
  if (clip->isDestroyed()) {
    Fail("its clip was destroyed before it could be analysed");
    return;
  }
  if (auto* player = musicPlayer()) {
    player->Stop();
    player->SetClip(clip);
  }
  channels_ = clip->channels();
  // The division drops a last, incomplete frame. frameLength_ is the length of one frame in
  // seconds.
  totalFrames_ = clip->samples() / samplesPerFrame;
  frameLength_ = 1.0f / (static_cast<float>(clip->frequency()) / samplesPerFrame);
  for (auto& band : analyses_) band->Init(totalFrames_);
  beatTracker_.Init(frameLength_);
  segmenter_.Init();
  // AnalyzeFrame depends on these sizes: channels_ times the mono length for the samples, and half
  // the mono length for the magnitudes. SignalMath throws on any mismatch.
  sampleWindow_.assign(static_cast<std::size_t>(channels_) * fftWindowSize, 0.0f);
  monoWindow_.assign(fftWindowSize, 0.0f);
  spectrumMagnitude_.assign(fftWindowSize / 2, 0.0f);
  currentFrame_ = 0;
  lastEventFrame_ = 0;
  currentSample_ = 0;
  lastAnalyzedFrame_ = 0;
  interpolation_ = 0;
  analysisComplete_ = false;
  songReady_ = false;

  int frames = 0;
  if (analyzeWholeSong_) {
    lookAheadFrames_ = kMinLookAhead;
    // On a hit ReadCache has already made the song ready, so no analysis routine is started.
    if (cacheAnalysis_ && ReadCache(clip->name())) return;
    frames = totalFrames_;
  } else {
    // A partial analysis is not cached. The switch also stays off for later songs until
    // SetCacheAnalysis turns it on again.
    cacheAnalysis_ = false;
    frames = lookAheadFrames_ + kMinLookAhead;
  }
  analysisRoutine_ = StartRoutine(AnalysisRoutine(frames));
}

bool SongAnalyzer::ReadCache(const std::string& name) {
  // The file is chosen by name and by a digest of the samples, so that two songs sharing a name
  // can be told apart.
  const std::uint64_t content = AnalysisCache::ContentDigest(clip_->Samples());
  if (!AnalysisCache::Exists(name, content)) return false;
  // An unreadable or damaged file counts as missing; it is rewritten after the analysis.
  // Anything but a plain file (a folder, a pipe that would block the read) is not read at all.
  const auto path = AnalysisCache::FilePath(name, content);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    platform::Log::Warning("The analysis cache " + path.string() + " is not a file; the song is analysed afresh");
    return false;
  }
  std::optional<AnalysisCache> cache;
  try {
    cache = AnalysisCache::Load(name, content);
  } catch (const std::exception& e) {
    platform::Log::Warning("The analysis cache " + path.string() + " cannot be read (" + e.what() +
                           "); the song is analysed afresh");
    return false;
  }
  // Checked before any result is touched, so a rejected cache leaves the state as LoadSong
  // prepared it.
  if (!cache || cache->length != totalFrames_) return false;
  lastAnalyzedFrame_ = cache->length;
  // Makes IncrementalAnalysis return at once for a cached song.
  analysisComplete_ = true;
  for (const StoredBand& stored : cache->analyses) {
    const BandAnalysisData data = stored.Data();
    // Stored bands are matched by name, not by position; one without a counterpart here is passed
    // over.
    for (auto& band : analyses_) {
      if (band->name() == stored.name) band->Init(data);
    }
  }
  beatTracker_.Init(cache->beatFrames, cache->beats);
  segmenter_.Init(cache->changeFrames, cache->changes);
  readFromCache_ = true;
  BecomeReady();
  return true;
}

void SongAnalyzer::WriteCache(const std::string& name) const {
  const auto bands = Analyses();
  AnalysisCache cache(bands, name, totalFrames_, beatTracker_, segmenter_);
  // Digested from the same samples as in ReadCache, so that the next load looks for the same
  // content.
  cache.content = AnalysisCache::ContentDigest(clip_->Samples());
  cache.Save();
}

void SongAnalyzer::BecomeReady() {
  // Both are set before anyone is told, so handlers already find this song ready and current. The
  // hubs hear of it before the SongLoaded listeners.
  songReady_ = true;
  current_ = this;
  AnalysisEvents::SendNewSongToAll(*this);
  SongLoaded.Invoke();
}

// ---- analysis

platform::Routine SongAnalyzer::AnalysisRoutine(int frames) {
  // A look-ahead longer than the song is cut to its length.
  frames = std::clamp(frames, 0, totalFrames_);
  // The worker reads the clip's own samples (no copy of a whole song); its
  // reference keeps them alive should the clip be destroyed meanwhile.
  std::shared_ptr<const platform::ClipData> data = clip_->data();
  if (!data) {
    Fail("its clip was destroyed before it could be analysed");
    co_return;
  }
  const std::size_t count =
      std::min(data->samples.size(), static_cast<std::size_t>(channels_) * frames * samplesPerFrame);
  // Reset before the thread starts; done afterwards, it could wipe out the worker's own signal and
  // leave the loop below waiting forever.
  workerDone_ = false;
  workerProgress_ = 0;
  // The worker's own list: an analysis added meanwhile must not change it under the worker.
  workerPipeline_ = pipeline_;
  try {
    auto spectra = SpectraFor(*data);
    if (failWorkerStart) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    // The switch is copied and the sample data is moved into the thread, so the worker does not
    // depend on later changes to either.
    worker_ = std::thread([this, data = std::move(data), count, trackBeats = trackBeats_,
                           spectra = std::move(spectra)]() mutable {
      WorkerAnalysis(std::move(data), count, trackBeats, std::move(spectra));
    });
  } catch (const std::system_error& e) {
    Fail(std::string("the analysis worker cannot start (") + e.what() + ")");
    co_return;
  }
  while (!workerDone_.load(std::memory_order_acquire)) co_await platform::NextFrame();
  // The acquire load in the loop pairs with the worker's release store, so its results are visible
  // from here on. StopWorker may have joined the thread already.
  if (worker_.joinable()) worker_.join();
  // A newer song is waiting, so this result is dropped without an announcement. NewSongRoutine
  // goes on once this routine ends.
  if (newSongRoutine_.IsRunning()) {
    analysisRoutine_ = {};
    co_return;
  }
  if (trackBeats_) beatTracker_.FillStart();
  // True once the last frame is done: with 500 frames, the last index 499 is greater than 498.
  // After a partial run the rest is left to IncrementalAnalysis.
  if (lastAnalyzedFrame_ > totalFrames_ - 2) FinishAnalysis();
  // Cleared before the announcement, so a listener that hands in the next song does not have to
  // wait for this routine.
  analysisRoutine_ = {};
  BecomeReady();
}

std::shared_ptr<FrameSpectra> SongAnalyzer::SpectraFor(const platform::ClipData& clip) const {
  // Below three frames no band is analysed; the reference reads its windows alone.
  if (analyseOneFrameAtATime || totalFrames_ < 3) return nullptr;
  // The order of this list decides which column of the band sums belongs to which band, so it has
  // to follow workerPipeline_.
  std::vector<FrameSpectra::Band> bands;
  for (const auto* band : workerPipeline_) bands.push_back({band->start(), band->end()});
  const std::int64_t sampleFrames = static_cast<std::int64_t>(clip.samples.size()) / channels_;
  // What the decoder worked out while it wrote the samples, when it is for these bands.
  auto derived = std::dynamic_pointer_cast<const FrameSpectra>(clip.derived.load());
  // Bands, channels and length all have to agree, or the sums would be read for the wrong band or
  // the wrong frame.
  if (derived && derived->Complete() && derived->bands() == bands && derived->channels() == channels_ &&
      derived->sampleFrames() == sampleFrames) {
    return std::const_pointer_cast<FrameSpectra>(derived);
  }
  return std::make_shared<FrameSpectra>(channels_, sampleFrames, std::move(bands));
}

void SongAnalyzer::WorkerAnalysis(std::shared_ptr<const platform::ClipData> clip, std::size_t count, bool trackBeats,
                                  std::shared_ptr<FrameSpectra> spectra) {
  const std::span<const float> samples = clip->samples.first(count);
  const std::size_t frameValues = static_cast<std::size_t>(samplesPerFrame) * channels_;
  // Only whole frames are counted, which keeps every `start` in the loop below within the samples.
  const int frames = static_cast<int>(samples.size() / frameValues);
  if (spectra) {
    try {
      spectra->ComputeInParallel(clip->samples, platform::WorkerPool::Shared(), frames);
      WorkerAnalysis(*spectra, frames, trackBeats);
    } catch (...) {
      // Nothing is lost but the work: whatever failed (no memory to spare, say) is
      // left to the frame-by-frame analysis below, from the first frame.
      for (auto* band : workerPipeline_) band->Init(totalFrames_);
      beatTracker_.Init(frameLength_);
      segmenter_.Init();
      workerProgress_ = 0;
      lastAnalyzedFrame_ = 0;
      // Also the sign that the loop over single frames has to run.
      spectra = nullptr;
    }
    if (spectra) {
      // Set after an abort as well, because the waiting routine has no other way to learn that the
      // worker has finished.
      workerDone_.store(true, std::memory_order_release);
      return;
    }
  }
  const std::span<const float> source(samples);
  for (int index = 0; index < frames; ++index) {
    // The 2048 sample frames that end where frame `index` begins.
    const std::size_t start =
        static_cast<std::size_t>(std::max(0, (index * samplesPerFrame - fftWindowSize) * channels_));
    // Near the start the window would begin before the song and is held at 0, so frame 0 sees the
    // first 2048 sample frames. When the samples run out, the rest of the window is silence.
    const std::size_t take = std::min(sampleWindow_.size(), samples.size() - start);
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(start), take, sampleWindow_.begin());
    std::fill(sampleWindow_.begin() + static_cast<std::ptrdiff_t>(take), sampleWindow_.end(), 0.0f);
    AnalyzeFrame(workerPipeline_, index, trackBeats);
    lastAnalyzedFrame_ = index;
    // Relaxed is enough for a progress number; the release store of workerDone_ is what publishes
    // the results.
    workerProgress_.store(index + 1, std::memory_order_relaxed);
    if (abort_.load(std::memory_order_relaxed)) break;
  }
  workerDone_.store(true, std::memory_order_release);
}

// The frames' band sums worked out already: what depends on the frames before, in order.
void SongAnalyzer::WorkerAnalysis(const FrameSpectra& spectra, int frames, bool trackBeats) {
  if (trackBeats) {
    // The onsets the beat tracker will be fed are known now: its estimations can run ahead.
    const auto all = std::find(workerPipeline_.begin(), workerPipeline_.end(), all_);
    if (all != workerPipeline_.end()) {
      const auto band = static_cast<std::size_t>(all - workerPipeline_.begin());
      // These have to be the values AfterBands feeds in later, in the same order: 0 for frames 0
      // and 1, then the growth of the sum, so frame 5 gives Sums(5) - Sums(4). The first onset
      // belongs to frame 0 and is due at index kBeatSampleDelay.
      const auto flux = [&](int i) { return i >= 2 ? spectra.Sums(i)[band] - spectra.Sums(i - 1)[band] : 0.0f; };
      std::vector<float> onsets;
      onsets.reserve(static_cast<std::size_t>(std::max(frames - kBeatSampleDelay, 0)));
      for (int index = kBeatSampleDelay; index < frames; ++index) onsets.push_back(flux(index - kBeatSampleDelay));
      beatTracker_.KnowSignal(std::move(onsets));
    }
  }
  for (int index = 0; index < frames; ++index) {
    // The bands go first, because AfterBands reads the flux of the "all" band.
    BandAnalysis::AnalyzeSums(workerPipeline_, spectra.Sums(index), index);
    AfterBands(index, trackBeats);
    lastAnalyzedFrame_ = index;
    workerProgress_.store(index + 1, std::memory_order_relaxed);
    if (abort_.load(std::memory_order_relaxed)) break;
  }
}

// Expects sampleWindow_ to be filled by the caller. The transform works in place, so monoWindow_
// holds the mix first and its spectrum afterwards. It uses the analyser's own fourier_ and
// buffers, since this can run on the worker and SignalMath's shared ones are not made for
// concurrent use.
void SongAnalyzer::AnalyzeFrame(std::span<BandAnalysis* const> bands, int index, bool trackBeats) {
  SignalMath::MonoMix(sampleWindow_, monoWindow_, channels_);
  fourier_.RealFFT(monoWindow_, true);
  SignalMath::Magnitude(monoWindow_, spectrumMagnitude_);
  BandAnalysis::AnalyzeBands(bands, spectrumMagnitude_, index);
  AfterBands(index, trackBeats);
}

// Beats and segments trail the bands by fixed delays. Beat samples start at index kBeatSampleDelay
// with the flux of frame 0; the segmenter needs no such test, as Detect ignores negative frames.
void SongAnalyzer::AfterBands(int index, bool trackBeats) {
  if (trackBeats && index >= kBeatSampleDelay) {
    beatTracker_.AddSample(all_->data().flux()[static_cast<std::size_t>(index - kBeatSampleDelay)]);
  }
  segmenter_.Detect(index - kSegmentDelay);
}

void SongAnalyzer::IncrementalAnalysis() {
  if (analysisComplete_) return;
  if (analyzeWholeSong_) lookAheadFrames_ += kMinLookAhead;
  lookAheadFrames_ = std::max(lookAheadFrames_, kMinLookAhead);
  // Keeps the analysis a fixed distance ahead of playback. If look-ahead and minimum add up to
  // 400, the first run covers frames 0 to 399; at frame 0 nothing is due, and at frame 3 the limit
  // is 403, so frames 400 to 402 follow. After a jump ahead, the frames between are analysed too,
  // not skipped.
  const int limit = currentFrame_ + lookAheadFrames_ + kMinLookAhead;
  int index = lastAnalyzedFrame_ + 1;
  if (index >= limit) return;
  const auto samples = clip_ ? clip_->Samples() : std::span<const float>();
  while (index < totalFrames_) {
    // Stereo: the window ends where the frame begins; mono: it is centred there.
    const int first = std::max(0, index * samplesPerFrame - (channels_ * fftWindowSize) / 2);
    const std::size_t start = static_cast<std::size_t>(first) * channels_;
    // A start beyond the samples, or no clip at all, gives a window of silence; the test also
    // keeps the unsigned subtraction from wrapping.
    const std::size_t take = start < samples.size() ? std::min(sampleWindow_.size(), samples.size() - start) : 0;
    if (take > 0) std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), take, sampleWindow_.begin());
    std::fill(sampleWindow_.begin() + static_cast<std::ptrdiff_t>(take), sampleWindow_.end(), 0.0f);
    AnalyzeFrame(pipeline_, index, trackBeats_);
    lastAnalyzedFrame_ = index;
    ++index;
    // If the limit falls exactly on the end of the song, a later call with a higher limit skips
    // the loop and finishes.
    if (index >= limit) return;
  }
  FinishAnalysis();
}

void SongAnalyzer::FinishAnalysis() {
  // The beats are completed before the cache is written, so that the stored ones are complete too.
  if (trackBeats_) beatTracker_.FillEnd();
  if (analyzeWholeSong_ && cacheAnalysis_ && clip_) WriteCache(clip_->name());
  analysisComplete_ = true;
}

// ---- every frame

void SongAnalyzer::Update() {
  FailIfRoutinesDied();
  auto* player = musicPlayer();
  if (!songReady_ || !player || !player->clip()) return;
  if (player->isPlaying()) {
    const auto position = static_cast<float>(player->timeSamples());
    // The position advances by elapsed time and is held within half a frame of the player's, so it
    // moves evenly even if the player reports its position in steps. At 44100 Hz and pitch 1, 16
    // ms add 705.6 samples.
    currentSample_ += platform::Time::unscaledDeltaTime() * static_cast<float>(player->clip()->frequency()) *
                      player->pitch();
    currentSample_ = std::clamp(currentSample_, position - kHalfFrame, position + kHalfFrame);
  } else if (playing_ && player->timeSamples() == 0) {
    // The player ran out at the end of the clip between two frames, before
    // the smoothed position got there: that is the end of the song too.
    playing_ = false;
    // Puts the position on the last frame, so that the test below reports the end.
    currentSample_ = static_cast<float>(std::max(totalFrames_ - 1, 0)) * samplesPerFrame;
  }
  const float position = currentSample_ / samplesPerFrame;
  // A position of 12.25 gives frame 12 and interpolation 0.25.
  currentFrame_ = static_cast<int>(std::floor(position));
  interpolation_ = position - static_cast<float>(currentFrame_);
  // Reaching the last frame already counts as the end, and no events are dispatched for it.
  if (currentFrame_ >= totalFrames_ - 1) {
    EndOfSong();
    return;
  }
  const Beat beat = GetBeat(currentFrame_);
  bpm_ = beat.bpm;
  beatLength_ = beat.length;
  IncrementalAnalysis();
  // Another analyser's song is the one playing: its events are not ours to send.
  if (isCurrent()) AnalysisEvents::DispatchEvents(*this, lastEventFrame_);
}

void SongAnalyzer::EndOfSong() {
  if (ignoreEndOfSong) return;
  // Stop sets the position back to 0, so with two frames or more the next Update does not report
  // the end again.
  Stop();
  SongEnded.Invoke();
  if (isCurrent()) AnalysisEvents::SongEndedToAll();
}

// ---- playback

void SongAnalyzer::Play() {
  auto* player = musicPlayer();
  if (!songReady_ || !player) return;
  currentFrame_ = 0;
  lastEventFrame_ = 0;
  // Playback starts wherever the player stands, while the event position begins at 0 again.
  currentSample_ = static_cast<float>(player->timeSamples());
  current_ = this;
  playing_ = true;
  player->Play();
}

void SongAnalyzer::Stop() {
  auto* player = musicPlayer();
  if (!songReady_ || !player) return;
  currentSample_ = 0;
  // Cleared so that Update does not take a stopped player at sample 0 for a song that ran out.
  // Pause clears it for the same reason.
  playing_ = false;
  player->Stop();
}

void SongAnalyzer::Pause() {
  playing_ = false;
  if (auto* player = musicPlayer()) player->Pause();
}

void SongAnalyzer::UnPause() {
  auto* player = musicPlayer();
  if (!player) return;
  player->UnPause();
  // Asked of the player, since there may have been nothing to resume.
  playing_ = player->isPlaying();
}

void SongAnalyzer::ClearClip() {
  auto* player = musicPlayer();
  // Only the player lets go of the clip; the analysis and clip_ stay, and Update does nothing
  // until the player has a clip again.
  if (player && player->clip()) player->SetClip(nullptr);
}

float SongAnalyzer::volume() const {
  const auto* player = musicPlayer();
  return player ? player->volume() : 0.0f;
}

void SongAnalyzer::SetVolume(float volume) {
  if (auto* player = musicPlayer()) player->SetVolume(volume);
}

float SongAnalyzer::pitch() const {
  const auto* player = musicPlayer();
  return player ? player->pitch() : 1.0f;
}

void SongAnalyzer::SetPitch(float pitch) {
  if (auto* player = musicPlayer()) player->SetPitch(pitch);
}

bool SongAnalyzer::isPlaying() const {
  const auto* player = musicPlayer();
  return player && player->isPlaying();
}

void SongAnalyzer::GetSpectrum(std::span<float> samples, int channel, platform::FFTWindow window) {
  // Without a player the buffer is left as it was.
  if (auto* player = musicPlayer()) player->GetSpectrumData(samples, channel, window);
}

// ---- analyses

const BandAnalysisData* SongAnalyzer::AddAnalysis(int start, int end, const std::string& name) {
  // Names have to be unique, because GetAnalysis and ReadCache find bands by name.
  for (const auto& band : analyses_) {
    if (band->name() == name) {
      platform::Log::Warning("Analysis with name " + name + " already exists");
      return nullptr;
    }
  }
  auto band = std::make_unique<BandAnalysis>(start, end, name);
  // Sized for the current song, but frames already analysed are not gone over again for it. A
  // running worker keeps to its own list, so the band joins with the next frames analysed through
  // pipeline_.
  band->Init(totalFrames_);
  pipeline_.push_back(band.get());
  analyses_.push_back(std::move(band));
  return &analyses_.back()->data();
}

const BandAnalysisData* SongAnalyzer::GetAnalysis(const std::string& name) const {
  for (const auto& band : analyses_) {
    if (band->name() == name) return &band->data();
  }
  platform::Log::Warning("Analysis with name " + name + " was not found");
  return nullptr;
}

// The pointers refer to the live bands, not to copies, with the four built-in ones first and added
// ones after them in order.
std::vector<const BandAnalysisData*> SongAnalyzer::Analyses() const {
  std::vector<const BandAnalysisData*> out;
  for (const auto& band : analyses_) out.push_back(&band->data());
  return out;
}

}  // namespace bb::analysis
