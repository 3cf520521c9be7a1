#include "play/beat_clock.h"

#include <algorithm>
#include <cmath>

namespace bb {
namespace {

// How much of the gap between the carried-forward and the heard position one
// frame closes: enough to follow a device that runs fast or slow, little
// enough that the jitter of the sound card's buffers does not show.
constexpr double kFollow = 0.15;
// A frame at 60 fps: further off than this the clock snaps.
constexpr double kSnapSeconds = 1.0 / 60.0;
// The usual frame is a running mean over about this many frames; a hitch
// counts for no more than kLongestFrame in it.
constexpr double kFrameMean = 0.1;
constexpr double kLongestFrame = 0.05;

}  // namespace

void BeatClock::Start(double beatDuration, double origin) {
  beatDuration_ = beatDuration;
  origin_ = origin;
  position_ = origin;
  lastStep_ = 0;
  frameEstimate_ = 0;
  lead_ = 0;
  ticked_ = 0;
  started_ = true;
}

void BeatClock::Rephase(double position) {
  origin_ = position;
  ticked_ = 0;
  position_ = std::max(position_, position);
}

int BeatClock::Advance(double heardPosition, double frameSeconds, bool smooth) {
  const double before = position_;
  if (!smooth || !started_) {
    position_ = heardPosition;
  } else {
    const double carried = position_ + std::max(0.0, frameSeconds);
    const double gap = heardPosition - carried;
    const double snap = std::max(kSnapSeconds, std::max(0.0, frameSeconds));
    position_ = std::abs(gap) > snap ? heardPosition : carried + kFollow * gap;
  }
  lastStep_ = std::max(0.0, position_ - before);
  if (smooth && frameSeconds > 0) {
    const double frame = std::min(frameSeconds, kLongestFrame);
    frameEstimate_ = frameEstimate_ <= 0 ? frame : frameEstimate_ + kFrameMean * (frame - frameEstimate_);
  }
  // The next frame comes about a frame from now: a beat heard before half of
  // that is nearer to this frame than to the next, and ticks now.
  lead_ = smooth ? 0.5 * frameEstimate_ : 0.0;
  if (beatDuration_ <= 0) return 0;
  const auto reached = static_cast<long long>(std::floor((position_ + lead_ - origin_) / beatDuration_ + 1e-9));
  if (reached <= ticked_) return 0;
  const long long crossed = reached - ticked_;
  ticked_ = reached;
  return static_cast<int>(std::min<long long>(crossed, 1 << 20));
}

double BeatClock::SinceBeatAt(double position) const { return position - BeatPosition(ticked_); }

long long BeatClock::NearestBeat(double position) const {
  if (beatDuration_ <= 0) return 0;
  return static_cast<long long>(std::floor((position - origin_) / beatDuration_ + 0.5));
}

double BeatClock::OffsetFromNearestBeat(double position) const {
  return position - BeatPosition(NearestBeat(position));
}

}  // namespace bb
