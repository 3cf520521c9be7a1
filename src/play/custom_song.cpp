#include "play/custom_song.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "platform/audio_source.h"
#include "platform/log.h"
#include "play/level_manager.h"

namespace bb {
namespace {

using platform::Log;

// The tempo most beats carry; among equal counts the one met first.
float VotedTempo(const analysis::SongAnalyzer& analyzer) {
  std::map<float, int> counts;
  float winner = 0;
  int best = 0;
  for (const auto& item : analyzer.beats().Items()) {
    const int count = ++counts[item.second.bpm];
    if (count > best) {
      best = count;
      winner = item.second.bpm;
    }
  }
  return winner;
}

}  // namespace

bool CustomSong::Prepare(platform::Engine& engine, const std::string& path,
                         const std::function<void(float)>& progress, std::string* why) {
  LevelManager* level = LevelManager::Instance;
  if (!level) return false;
  std::string error;
  auto clip = DecodeSong(path, &error);
  auto refuse = [&](const std::string& reason, bool unreadable = false) {
    Log::Error(unreadable ? "Cannot read " + path + ": " + reason : reason);
    if (why) *why = reason;
    return false;
  };
  if (!clip) return refuse(error, true);
  platform::GameObject* object = engine.CreateObject("CustomSongAnalysis");
  platform::DontDestroyOnLoad(object);
  object->AddComponent<platform::AudioSource>();
  auto* analyzer = object->AddComponent<analysis::SongAnalyzer>();
  analyzer->SetAnalyzeWholeSong(true);
  analyzer->SetCacheAnalysis(false);
  engine.StepWithDelta(0);
  analyzer->NewSong(clip);
  // The worker analyses in real time; frames of no game time let its routine see it finish.
  while (!analyzer->songReady() && !analyzer->songFailed()) {
    if (progress && analyzer->totalFrames() > 0) {
      progress(static_cast<float>(analyzer->workerProgress()) / static_cast<float>(analyzer->totalFrames()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.StepWithDelta(0);
  }
  if (analyzer->songFailed()) {
    platform::Destroy(object);
    return refuse("Cannot analyse " + path + ": " + analyzer->failure());
  }
  if (progress) progress(1.0f);
  // The run keeps time by the song's beats: without any there is nothing to play to.
  const float tempo = VotedTempo(*analyzer);
  if (!(tempo > 0) || !std::isfinite(tempo)) {
    platform::Destroy(object);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.1f", clip->length());
    return refuse("No beat found in " + path + " (" + seconds +
                  " s long): the fight keeps time by the song's beats; pick a longer song or one with a clearer beat");
  }

  TrackInfo& track = level->currentTrack;
  track.clip = clip;
  track.bpm = tempo;
  Log::Info("Track info: \n Avg BPM: " + std::to_string(track.bpm));
  track.SetLoudness(analyzer->allData().magnitudeSmooth());
  // The analyser lives on its surviving object for the rest of the program.
  track.analysis = std::shared_ptr<const analysis::BandAnalysisData>(&analyzer->allData(), [](auto*) {});
  level->customMode = true;
  level->mp3Path = path;
  level->customTrackName = std::filesystem::path(path).stem().string();
  level->useDefaultTrack = false;
  return true;
}

}  // namespace bb
