#include "audio/builtin_audio.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/sound_script.h"
#include "audio/synth/synth_content.h"
#include "platform/files.h"
#include "platform/log.h"

namespace bb {
namespace {

namespace fs = std::filesystem;
using platform::AudioClip;
using platform::Log;

// A song is about 50 MB of samples: beyond the last few asked for, only the
// songs someone still holds stay in memory (the menus' music player moves
// from song to song, and a run plays the very clip the menus played).
constexpr std::size_t kSongsKeptUnheld = 2;

// Kept clips by resources folder and name, so a test that points the
// resources elsewhere never sees clips of another folder.
struct Cache {
  std::mutex mutex;
  std::map<std::pair<fs::path, std::string>, std::weak_ptr<AudioClip>> songs;
  std::deque<std::shared_ptr<AudioClip>> recentSongs;  // the last ones asked for, newest first
  std::map<std::pair<fs::path, std::string>, std::shared_ptr<AudioClip>> sounds;
  std::map<fs::path, std::vector<synth::SoundEffect>> effects;  // parsed sound scripts per folder
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Names come from level lists and scenes: a plain file stem, never a path.
bool PlainName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

std::shared_ptr<AudioClip> Kept(std::map<std::pair<fs::path, std::string>, std::shared_ptr<AudioClip>>& clips,
                                const std::pair<fs::path, std::string>& key) {
  const auto it = clips.find(key);
  // A clip its holder destroyed has no samples left: render it again.
  return it != clips.end() && !it->second->isDestroyed() ? it->second : nullptr;
}

std::shared_ptr<AudioClip> KeptSong(Cache& cache, const std::pair<fs::path, std::string>& key) {
  const auto it = cache.songs.find(key);
  auto clip = it != cache.songs.end() ? it->second.lock() : nullptr;
  if (!clip || clip->isDestroyed()) return nullptr;
  auto& recent = cache.recentSongs;
  recent.erase(std::remove(recent.begin(), recent.end(), clip), recent.end());
  recent.push_front(clip);
  if (recent.size() > kSongsKeptUnheld) recent.pop_back();
  return clip;
}

// Another thread may have rendered the same clip meanwhile; the first one kept wins.
std::shared_ptr<AudioClip> Keep(std::map<std::pair<fs::path, std::string>, std::shared_ptr<AudioClip>>& clips,
                                const std::pair<fs::path, std::string>& key, std::shared_ptr<AudioClip> clip) {
  if (auto existing = Kept(clips, key)) return existing;
  clips[key] = clip;
  return clip;
}

std::vector<synth::SoundEffect> ParseSounds(const fs::path& resources) {
  std::vector<synth::SoundEffect> effects;
  for (const fs::path& script : synth::SynthContent::SoundScripts(resources)) {
    synth::SoundParse parse = synth::SoundScript::Load(script);  // logs its errors
    for (synth::SoundEffect& effect : parse.sounds) effects.push_back(std::move(effect));
  }
  return effects;
}

}  // namespace

std::shared_ptr<AudioClip> BuiltinAudio::ToClip(const synth::PcmBuffer& pcm) {
  auto clip = AudioClip::CreateForOverwrite(pcm.name, static_cast<int>(pcm.FrameCount()), pcm.channels, pcm.rate);
  if (!clip) return nullptr;
  const std::span<float> out = clip->MutableSamples();
  std::copy_n(pcm.samples.begin(), std::min(out.size(), pcm.samples.size()), out.begin());
  return clip;
}

std::shared_ptr<AudioClip> BuiltinAudio::LoadSongClip(const std::string& name) {
  if (!PlainName(name)) {
    Log::Error("Not a song name: " + name);
    return nullptr;
  }
  Cache& cache = TheCache();
  const fs::path resources = platform::Paths::ResourcesFolder();
  const auto key = std::make_pair(resources, name);
  {
    std::lock_guard lock(cache.mutex);
    if (auto clip = KeptSong(cache, key)) return clip;
  }
  const fs::path script = resources / "songs" / (name + ".song");
  if (!platform::Files::Exists(script)) {
    Log::Error("Not Load:songs/" + name);
    return nullptr;
  }
  const synth::SongParse parse = synth::SongScript::Load(script);  // logs its errors
  if (!parse.song) return nullptr;
  const auto start = std::chrono::steady_clock::now();
  synth::PcmBuffer pcm = synth::SongRenderer::Render(*parse.song);
  pcm.name = name;
  auto clip = ToClip(pcm);
  if (!clip) return nullptr;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Log::Info("Rendered song " + name + " (" + std::to_string(pcm.Seconds()) + " s) in " + std::to_string(seconds) +
            " s");
  std::lock_guard lock(cache.mutex);
  if (auto existing = KeptSong(cache, key)) return existing;
  cache.songs[key] = clip;
  return KeptSong(cache, key);
}

std::shared_ptr<AudioClip> BuiltinAudio::LoadSoundClip(const std::string& name) {
  Cache& cache = TheCache();
  const fs::path resources = platform::Paths::ResourcesFolder();
  const auto key = std::make_pair(resources, name);
  std::optional<synth::SoundEffect> effect;
  {
    std::lock_guard lock(cache.mutex);
    if (auto clip = Kept(cache.sounds, key)) return clip;
    auto parsed = cache.effects.find(resources);
    if (parsed == cache.effects.end()) parsed = cache.effects.emplace(resources, ParseSounds(resources)).first;
    for (const synth::SoundEffect& candidate : parsed->second) {
      if (candidate.name == name) effect = candidate;
    }
  }
  if (!effect) {
    Log::Error("Not Load:sounds/" + name);
    return nullptr;
  }
  synth::PcmBuffer pcm = synth::SoundScript::Render(*effect);
  pcm.name = name;
  auto clip = ToClip(pcm);
  if (!clip) return nullptr;
  std::lock_guard lock(cache.mutex);
  return Keep(cache.sounds, key, std::move(clip));
}

void BuiltinAudio::Clear() {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  cache.songs.clear();
  cache.recentSongs.clear();
  cache.sounds.clear();
  cache.effects.clear();
}

}  // namespace bb
