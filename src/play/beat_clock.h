#pragma once
// The beat clock of a run: beats at a fixed period from an origin on the
// song's position as it is heard. Each frame it is given that position (from
// the music player: the sound card's render clock, or the exact frame-time
// position without one) and ticks once for every beat crossed, however long
// the frame. On a sound card the position is smoothed against the frame time,
// and snaps when it is more than a frame off.

namespace bb {

class BeatClock {
 public:
  // Beat 0 at song position `origin` (seconds); nothing ticked yet.
  void Start(double beatDuration, double origin);
  void SetBeatDuration(double beatDuration) { beatDuration_ = beatDuration; }
  // A beat now, at `position` (the custom song's detected beat): the clock's
  // phase moves there and the beat it was in is counted as ticked.
  void Rephase(double position);

  // The frame's heard position and its length; returns the beats crossed
  // (0 while the position stands still or steps back). `smooth` on a sound
  // card; off, the position is taken as it is (headless runs stay exact).
  int Advance(double heardPosition, double frameSeconds, bool smooth);

  bool started() const { return started_; }
  double position() const { return position_; }
  // Song seconds the position moved on the last Advance (never negative).
  double lastStep() const { return lastStep_; }
  double beatDuration() const { return beatDuration_; }
  // Index of the last beat ticked (0 before the first tick).
  long long beat() const { return ticked_; }
  // Seconds since the last ticked beat (negative before beat 0 is heard).
  double sinceBeat() const { return SinceBeatAt(position_); }
  double SinceBeatAt(double position) const;
  // The beat nearest to `position` and the signed offset from it (negative:
  // early), in seconds, within half a beat.
  long long NearestBeat(double position) const;
  double OffsetFromNearestBeat(double position) const;
  // Song position of beat `index`.
  double BeatPosition(long long index) const { return origin_ + static_cast<double>(index) * beatDuration_; }

 private:
  double beatDuration_ = 0;
  double origin_ = 0;
  double position_ = 0;
  double lastStep_ = 0;
  long long ticked_ = 0;
  bool started_ = false;
};

}  // namespace bb
