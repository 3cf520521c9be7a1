#pragma once
// A player's own song prepared for a custom run: the song decoded, analysed in
// full with progress reported, and the level manager's current track filled
// from the analysis (the tempo most beats vote for, the loudness figures of
// the full band, the analysis itself). The custom-track screen derives its
// figures with the same two rules.

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "analysis/beat.h"
#include "analysis/read_only_map.h"
#include "platform/audio_clip.h"
#include "platform/engine.h"

namespace bb {

// The tempo most beats carry (exact values); among equal counts the one met
// first in beat order; 0 without beats.
float TempoByVote(const analysis::ReadOnlyMap<int, analysis::Beat>& beats);

// The mean, smallest and largest of a song's smoothed magnitudes (smallest from
// 999999 and largest from -999999 down and up; the mean 0 for no frames).
struct Loudness {
  float avg = 0;
  float min = 999999;
  float max = -999999;
};
Loudness MeasureLoudness(std::span<const float> magnitudeSmooth);

// Frames of loudness a custom run averages when it picks its next chunk.
inline constexpr int kChunkLoudnessFrames = 30;
// The mean of magnitudeSmooth over [from, from + 30), ending before frame
// `totalFrames - 1` and the data's end; NaN when that stretch is empty.
float NextChunkLoudness(std::span<const float> magnitudeSmooth, int from, int totalFrames);

class CustomSong {
 public:
  // Decodes and analyses `path` on an analyser of its own, which survives
  // scene loads so the track's analysis stays valid for the run. `progress`
  // gets 0..1 while the analysis runs. False when the song cannot be read:
  // the reason is logged and, when `why` is given, written there. A song
  // analysed before is read from the analysis cache.
  static bool Prepare(platform::Engine& engine, const std::string& path,
                      const std::function<void(float)>& progress = {}, std::string* why = nullptr);
  // The same for a clip at hand (the built-in default track), named `label` in
  // messages; `path` is recorded as the song's file (empty for none).
  static bool PrepareClip(platform::Engine& engine, std::shared_ptr<platform::AudioClip> clip, const std::string& label,
                          const std::string& path, bool useCache, const std::function<void(float)>& progress = {},
                          std::string* why = nullptr);
};

}  // namespace bb
