/*
 * Keeps a list of the enabled hubs and passes the analyser's results to their listeners. In
 * DispatchEvents, CatchUp first brings each hub's beat timing and look-ahead up to date; then the
 * frames since the last pass are sent, shifted by the hub's offset. currentOffset records how far
 * ahead a hub has been served, and lastEventFrame, held by the caller, records which playback
 * frames are done.
 */
#include "analysis/analysis_events.h"

#include <algorithm>
#include <cmath>

#include "analysis/song_analyzer.h"

namespace bb::analysis {
namespace {

std::vector<AnalysisEvents*>& Hubs() {
  static std::vector<AnalysisEvents*> hubs;
  return hubs;
}

}  // namespace

const std::vector<AnalysisEvents*>& AnalysisEvents::_eventProviders() { return Hubs(); }

platform::Event<AnalysisEvents*>& AnalysisEvents::hubAdded() {
  static platform::Event<AnalysisEvents*> event;
  return event;
}

void AnalysisEvents::OnEnable() {
  auto& hubs = Hubs();
  // Enabling twice must not list a hub twice, or its listeners would get their frame events
  // double.
  if (std::find(hubs.begin(), hubs.end(), this) != hubs.end()) return;
  hubs.push_back(this);
  // Raised after the hub is in the list, so a listener that looks there finds it.
  hubAdded().Invoke(this);
}

void AnalysisEvents::OnDisable() { std::erase(Hubs(), this); }

// Erasing a hub that OnDisable has already removed does nothing, so either order of the two calls
// works.
void AnalysisEvents::OnDestroy() { std::erase(Hubs(), this); }

void AnalysisEvents::SendNewSong(const SongAnalyzer& analyzer) {
  currentOffset = 0;
  // Without a player no event is raised, but the frame count is still taken over. A player without
  // a clip reports an empty name.
  if (const auto* player = analyzer.musicPlayer()) {
    const auto clip = player->clip();
    onNewSong.Invoke(clip ? clip->name() : std::string(), analyzer.totalFrames());
  }
  totalFrames = analyzer.totalFrames();
}

void AnalysisEvents::DispatchFrame(const SongAnalyzer& analyzer, int frame) {
  onFrameChanged.Invoke(frame, analyzer.lastAnalyzedFrame());
  if (onOnset.HasListeners()) {
    // The order must follow OnsetType, because the index is cast to it below.
    const BandAnalysisData* bands[] = {&analyzer.lowData(), &analyzer.midData(), &analyzer.highData(),
                                       &analyzer.allData()};
    for (int type = 0; type < 4; ++type) {
      const auto onset = bands[type]->GetOnset(frame);
      if (onset && onset->strength > 0) onOnset.Invoke(static_cast<OnsetType>(type), *onset);
    }
  }
  if (onBeat.HasListeners() && analyzer.IsBeat(frame, 0) == 1) onBeat.Invoke(analyzer.GetBeat(frame));
  if (onChange.HasListeners() && analyzer.IsChange(frame)) onChange.Invoke(frame, analyzer.ChangeValue(frame));
}

void AnalysisEvents::DispatchBeatTiming(const SongAnalyzer& analyzer, float position) {
  const float t = analyzer.BeatTiming(position);
  const Beat beat = analyzer.GetPreviousBeat(static_cast<int>(std::ceil(position)));
  // Timing that falls means a new beat has begun. Going from 0.9 to 0.1 raises quarter 0 only, as
  // 0.9 is already past the three thresholds tested below.
  if (t < lastBeatTiming) onSubBeat.Invoke(beat, 0);
  // Tested in this order, so a jump over several quarters raises 2, 1, 3.
  if (lastBeatTiming < 0.5f && t >= 0.5f) onSubBeat.Invoke(beat, 2);
  if (lastBeatTiming < 0.25f && t >= 0.25f) onSubBeat.Invoke(beat, 1);
  if (lastBeatTiming < 0.75f && t >= 0.75f) onSubBeat.Invoke(beat, 3);
  lastBeatTiming = t;
}

void AnalysisEvents::SongEnded() { onSongEnded.Invoke(); }

void AnalysisEvents::CatchUp(const SongAnalyzer& analyzer, int frame, float x, int lookAheadFrames) {
  const int a = currentOffset;
  // The inner max keeps the upper bound from dropping below 0, for which std::clamp is undefined.
  // The clamped value is written back to the public field.
  offset = std::clamp(offset, 0, std::max(0, lookAheadFrames - SongAnalyzer::kHubMargin));
  currentFrame = frame;
  interpolation = x;
  if (a == offset) {
    DispatchBeatTiming(analyzer, x + static_cast<float>(offset + frame));
  } else if (a < offset) {
    // Sends the frames that a grown offset would otherwise skip. If playback has just moved from
    // 99 to 100 and the offset grew from 0 to 3, this sends 100, 101 and 102, and DispatchEvents
    // goes on with 103.
    for (int k = a; k < offset; ++k) {
      DispatchBeatTiming(analyzer, x + static_cast<float>(k + frame));
      DispatchFrame(analyzer, frame + k);
      currentOffset = k + 1;
    }
    currentOffset = offset;
  } else {
    // The look-ahead shrank: the frames in between get no events.
    currentOffset = offset;
  }
  if (onTimingUpdate.HasListeners()) {
    const int at = frame + currentOffset;
    onTimingUpdate.Invoke(at, x, analyzer.GetBeat(at).length,
                          analyzer.BeatTiming(x + static_cast<float>(currentOffset + frame)));
  }
}

void AnalysisEvents::DispatchEvents(const SongAnalyzer& analyzer, int& lastEventFrame) {
  const int frame = analyzer.currentFrame();
  const float x = analyzer.interpolation();
  const int lookAhead = analyzer.lookAheadFrames();
  // By index: a listener may enable or disable hubs while it runs.
  const auto& hubs = Hubs();
  for (std::size_t i = 0; i < hubs.size(); ++i) hubs[i]->CatchUp(analyzer, frame, x, lookAhead);
  // Playback may advance several frames between passes: with 10 done and 13 current, 11, 12 and 13
  // are sent in turn. Nothing is sent while the current frame is not past lastEventFrame.
  for (int j = lastEventFrame + 1; j <= frame; ++j) {
    for (std::size_t i = 0; i < hubs.size(); ++i) {
      // Held in a local because a listener may change the list during the dispatch, after which
      // hubs[i] could be another hub.
      AnalysisEvents* hub = hubs[i];
      hub->DispatchFrame(analyzer, j + hub->currentOffset);
      hub->currentOffset = hub->offset;
    }
    lastEventFrame = j;
  }
}

void AnalysisEvents::SendNewSongToAll(const SongAnalyzer& analyzer) {
  const auto& hubs = Hubs();
  for (std::size_t i = 0; i < hubs.size(); ++i) hubs[i]->SendNewSong(analyzer);
}

void AnalysisEvents::SongEndedToAll() {
  const auto& hubs = Hubs();
  for (std::size_t i = 0; i < hubs.size(); ++i) hubs[i]->SongEnded();
}

}  // namespace bb::analysis
