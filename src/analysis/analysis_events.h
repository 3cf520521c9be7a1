#pragma once
// A hub that tells the object carrying it, frame by frame, what the music analysis
// found: onsets per band, beats and their quarters, loudness changes, the timing in
// the current beat, frame changes, a new song and its end. A hub may ask for its
// frame events some frames ahead of playback (`offset`). The song analyser fills
// every enabled hub once per frame (DispatchEvents).

#include <string>
#include <vector>

#include "analysis/beat.h"
#include "analysis/onset.h"
#include "platform/event.h"
#include "platform/game_object.h"

namespace bb::analysis {

class SongAnalyzer;

enum class OnsetType { Low = 0, Mid = 1, High = 2, All = 3 };

class BeatEvent : public platform::CountedEvent<Beat> {};
// The beat before, and the quarter of it just reached (0 a new beat, 2 the half, 1 and 3).
class SubBeatEvent : public platform::CountedEvent<Beat, int> {};
class OnsetEvent : public platform::CountedEvent<OnsetType, Onset> {};
// Frame and change value.
class ChangeEvent : public platform::CountedEvent<int, float> {};
// Frame, interpolation, beat length, beat timing.
class TimingUpdateEvent : public platform::CountedEvent<int, float, float, float> {};
// Frame, last analysed frame.
class FrameChangedEvent : public platform::CountedEvent<int, int> {};
// Song name, total frames.
class OnNewSong : public platform::CountedEvent<std::string, int> {};

class AnalysisEvents : public platform::Behaviour {
 public:
  // Frames ahead of playback; the dispatch keeps it within 0 ... lookAheadFrames - 25.
  int offset = 0;
  int currentOffset = 0;
  float lastBeatTiming = 0;
  int currentFrame = 0;
  float interpolation = 0;
  int totalFrames = 0;

  BeatEvent onBeat;
  SubBeatEvent onSubBeat;
  OnsetEvent onOnset;
  ChangeEvent onChange;
  TimingUpdateEvent onTimingUpdate;
  FrameChangedEvent onFrameChanged;
  OnNewSong onNewSong;
  platform::Event<> onSongEnded;

  // The enabled hubs, in the order they were enabled.
  static const std::vector<AnalysisEvents*>& _eventProviders();
  // Raised with a hub when it joins the list.
  static platform::Event<AnalysisEvents*>& hubAdded();

  void SendNewSong(const SongAnalyzer& analyzer);
  void DispatchFrame(const SongAnalyzer& analyzer, int frame);
  void DispatchBeatTiming(const SongAnalyzer& analyzer, float position);
  void SongEnded();

  // The per-frame pass over every hub; `lastEventFrame` is the analyser's.
  static void DispatchEvents(const SongAnalyzer& analyzer, int& lastEventFrame);
  static void SendNewSongToAll(const SongAnalyzer& analyzer);
  static void SongEndedToAll();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CatchUp(const SongAnalyzer& analyzer, int frame, float interpolation, int lookAheadFrames);
};

}  // namespace bb::analysis
