#pragma once
// The beat clock of a run: beats at a fixed period from an origin on the
// song's position as it is heard. Each frame it is given that position (from
// the music player: the sound card's render clock, or the exact frame-time
// position without one) and ticks once for every beat crossed, however long
// the frame. On a sound card the position is smoothed against the frame time,
// and snaps when it is more than a frame off; a beat then ticks on the frame
// nearest to when it is heard (it may come up to half a frame before it),
// since a tick can only come at a frame. Headless, a beat ticks on the first
// frame at or past it.

namespace bb {

class BeatClock {
 public:
  // Beat 0 at song position `origin` (seconds); nothing ticked yet.
  void Start(double beatDuration, double origin);
  void SetBeatDuration(double beatDuration) { beatDuration_ = beatDuration; }
  // A beat now, at `position` (the custom song's detected beat): the clock's
  // phase moves there and the beat it was in is counted as ticked.
  void Rephase(double position);

  // The frame's heard position and the seconds since the last Advance;
  // returns the beats ticked (0 while the position stands still or steps
  // back). `smooth` on a sound card; off, the position is taken as it is and
  // beats tick when reached (headless runs stay exact).
  int Advance(double heardPosition, double frameSeconds, bool smooth);
  // Seconds before a beat at which it ticks (half the usual frame on a sound card, else 0).
  double lead() const { return lead_; }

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
  double frameEstimate_ = 0;  // the usual frame length on a sound card (running mean)
  double lead_ = 0;
  long long ticked_ = 0;
  bool started_ = false;
};

}  // namespace bb
