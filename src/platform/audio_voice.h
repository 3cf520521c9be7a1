#pragma once
// What a player and whatever plays it (the sound card's mixer thread or the
// headless stepper) share. The player writes commands and parameters, the
// mixer side picks them up at the start of each buffer or frame and reports
// the position it has reached; all through atomics, so the mix never waits for
// the game and the game never waits for the mix.

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio_clip.h"

namespace bb::platform {

struct AudioVoice {
  // ---- written by the player (main thread)
  std::atomic<const ClipData*> clip{nullptr};
  std::atomic<float> gain{1.0f};        // volume x mixer group gain
  std::atomic<float> pitch{1.0f};       // not negative
  std::atomic<float> cutoff{0.0f};      // low-pass cutoff in Hz; 0 = no filter
  std::atomic<float> resonanceQ{0.70710678f};
  std::atomic<bool> loop{false};
  std::atomic<bool> playing{false};
  std::atomic<bool> paused{false};
  std::atomic<std::uint32_t> playGen{0};  // raised by every Play
  std::atomic<double> seekTo{0};
  std::atomic<std::uint32_t> seekGen{0};  // raised by every seek (and Play/Stop)

  // ---- written by the mixer side
  std::atomic<double> position{0};  // sample frames of the clip already consumed
  std::atomic<std::uint32_t> appliedSeekGen{0};
  std::atomic<std::uint32_t> endedGen{0};  // playGen whose clip ran out

  // ---- the render clock, written by the mixer side once per buffer: the
  // clip positions at the start and end of the buffer, the wall time it was
  // rendered at and the output's latency then (the first frame of that buffer
  // is heard at renderedAt + latency). The last kClockHistory buffers are
  // kept, each read as one through its own sequence count (odd while being
  // written), so what a buffer rendered can still be looked up after the main
  // thread missed a few buffers (a long frame, a stall).
  struct RenderClock {
    double start = 0, end = 0, at = -1, latency = 0, step = 0;  // step: clip frames per output second
  };
  static constexpr int kClockHistory = 64;
  void PublishClock(const RenderClock& c);
  // The last buffer's clock (at below 0 while nothing has been rendered).
  RenderClock ReadClock() const;
  // The clock of the latest kept buffer that rendered clip frame `frame`, if any.
  bool FindClock(double frame, RenderClock& found) const;

  // ---- owned by the mixer side only
  struct Mix {
    double position = 0;
    std::uint32_t playGen = 0;
    std::uint32_t seekGen = 0;
    bool ended = false;
    float gain = -1;  // below 0: not yet known, take the target at once
    bool filterOn = false;
    float cutoff = 0;
    float a1 = 1, a2 = 0, a3 = 0;  // low-pass coefficients
    float z[2][2] = {};  // low-pass state per channel
  } mix;

  // Mixer side: takes up new commands and returns the clip to play now, or
  // null when nothing should sound.
  const ClipData* Acquire();
  // Mixer side: the position reached; `ended` when a clip without loop ran out.
  void Finish(double reached, bool ended);

 private:
  struct ClockSlot {
    std::atomic<std::uint32_t> seq{0};
    std::atomic<double> start{0}, end{0}, at{-1}, latency{0}, step{0};
  };
  bool ReadSlot(std::uint64_t index, RenderClock& out) const;
  std::array<ClockSlot, kClockHistory> clocks_{};
  std::atomic<std::uint64_t> clocksWritten_{0};
};

}  // namespace bb::platform
