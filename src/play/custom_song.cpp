/*
 * Turns a song file or a ready clip into the level manager's current track. The clip is analysed
 * on a worker while the calling thread steps the engine and waits. A tempo is then voted from the
 * beats found, and loudness figures are taken from the smoothed magnitudes. The level manager is
 * changed only once analysis and tempo have both succeeded, so a refused song leaves the previous
 * track in place.
 */
#include "play/custom_song.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <limits>
#include <map>
#include <thread>

#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "platform/audio_source.h"
#include "platform/log.h"
#include "play/level_manager.h"

namespace bb {
using platform::Log;

// Counts the beats for each exact bpm value and keeps the leader as it goes. Only a strictly
// higher count takes over, so in a tie the tempo that got there first wins: 120, 128, 128, 120
// gives 128. Without beats the result is 0, which PrepareClip refuses.
float TempoByVote(const analysis::ReadOnlyMap<int, analysis::Beat>& beats) {
  std::map<float, int> counts;
  float winner = 0;
  int best = 0;
  for (const auto& item : beats.Items()) {
    const int count = ++counts[item.second.bpm];
    if (count > best) {
      best = count;
      winner = item.second.bpm;
    }
  }
  return winner;
}

// Averages the frames from `from` up to but not including `last`, which stops short of the song's
// final frame and of the data's end. With from 10 and 15 frames in all, a window reaching past the
// end covers frames 10 to 13 and divides by 4. An empty window or a negative start gives NaN,
// which callers must test for with isnan, since it compares equal to nothing.
float NextChunkLoudness(std::span<const float> magnitudeSmooth, int from, int totalFrames) {
  const int last = std::min({from + kChunkLoudnessFrames, totalFrames - 1, static_cast<int>(magnitudeSmooth.size())});
  if (from < 0 || from >= last) return std::numeric_limits<float>::quiet_NaN();
  float sum = 0;
  for (int i = from; i < last; ++i) sum += magnitudeSmooth[static_cast<std::size_t>(i)];
  return sum / static_cast<float>(last - from);
}

Loudness MeasureLoudness(std::span<const float> magnitudeSmooth) {
  Loudness figures;
  float sum = 0;
  for (const float v : magnitudeSmooth) {
    sum += v;
    figures.min = std::min(figures.min, v);
    figures.max = std::max(figures.max, v);
  }
  // Empty data would divide by zero, so its average is 0; min and max then keep their starting
  // values.
  figures.avg = magnitudeSmooth.empty() ? 0 : sum / static_cast<float>(magnitudeSmooth.size());
  return figures;
}


bool CustomSong::Prepare(platform::Engine& engine, const std::string& path,
                         const std::function<void(float)>& progress, std::string* why) {
  // This return leaves `why` untouched, as do the null checks in PrepareClip; a caller can't count
  // on a reason for every failure.
  if (!LevelManager::Instance) return false;
  std::string error;
  auto clip = DecodeSong(path, &error);
  if (!clip) {
    Log::Error("Cannot read " + path + ": " + error);
    if (why) *why = error;
    return false;
  }
  return PrepareClip(engine, clip, path, path, true, progress, why);
}

// Blocks until the analysis finishes or fails. `label` serves only the messages, while `path` is
// stored with the level and may be empty for a clip that has no file.
bool CustomSong::PrepareClip(platform::Engine& engine, std::shared_ptr<platform::AudioClip> clip,
                             const std::string& label, const std::string& path, bool useCache,
                             const std::function<void(float)>& progress, std::string* why) {
  LevelManager* level = LevelManager::Instance;
  if (!level || !clip) return false;
  auto refuse = [&](const std::string& reason) {
    Log::Error(reason);
    if (why) *why = reason;
    return false;
  };
  platform::GameObject* object = engine.CreateObject("CustomSongAnalysis");
  // The track ends up pointing at data inside this object's analyser without owning it, so the
  // object must outlast scene loads.
  platform::DontDestroyOnLoad(object);
  object->AddComponent<platform::AudioSource>();
  auto* analyzer = object->AddComponent<analysis::SongAnalyzer>();
  analyzer->SetAnalyzeWholeSong(true);
  analyzer->SetCacheAnalysis(useCache);
  engine.StepWithDelta(0);
  analyzer->NewSong(clip);
  // The worker analyses in real time; frames of no game time let its routine see it finish.
  while (!analyzer->songReady() && !analyzer->songFailed()) {
    // The total may still be 0 early on, and dividing by it would give no usable share.
    if (progress && analyzer->totalFrames() > 0) {
      progress(static_cast<float>(analyzer->workerProgress()) / static_cast<float>(analyzer->totalFrames()));
    }
    // Yields the processor between polls instead of spinning while the worker runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.StepWithDelta(0);
  }
  if (analyzer->songFailed()) {
    platform::Destroy(object);
    return refuse("Cannot analyse " + label + ": " + analyzer->failure());
  }
  if (progress) progress(1.0f);
  // The run keeps time by the song's beats: without any there is nothing to play to.
  const float tempo = TempoByVote(analyzer->beats());
  // Written as a negated comparison so that NaN is refused along with 0 and negative tempos; the
  // second test catches infinity.
  if (!(tempo > 0) || !std::isfinite(tempo)) {
    platform::Destroy(object);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.1f", clip->length());
    return refuse("No beat found in " + label + " (" + seconds +
                  " s long): the fight keeps time by the song's beats; pick a longer song or one with a clearer beat");
  }

  TrackInfo& track = level->currentTrack;
  track.clip = clip;
  track.bpm = tempo;
  Log::Info("Track info: \n Avg BPM: " + std::to_string(track.bpm));
  const Loudness loudness = MeasureLoudness(analyzer->allData().magnitudeSmooth());
  track.avgMagnitude = loudness.avg;
  track.minMagnitude = loudness.min;
  track.maxMagnitude = loudness.max;
  Log::Info("-----Avg magnitude: " + std::to_string(track.avgMagnitude) + " -----");
  // The analyser lives on its surviving object for the rest of the program.
  track.analysis = std::shared_ptr<const analysis::BandAnalysisData>(&analyzer->allData(), [](auto*) {});
  level->customMode = true;
  level->mp3Path = path;
  // The name shown is the file name without folder or extension: "songs/My Tune.mp3" gives "My
  // Tune". With an empty path the earlier name stays.
  if (!path.empty()) level->customTrackName = std::filesystem::path(path).stem().string();
  level->useDefaultTrack = false;
  return true;
}

}  // namespace bb
