/*
 * Runs the loading steps common to song loaders, leaving the decoding to two virtual methods,
 * LoadClip and StreamClip. LoadNow calls LoadClip directly, while LoadFromFileUrl does so a frame
 * later from a routine. LoadStreamed replaces the current clip and starts StreamClip.
 */
#include "audio/song_loader.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "platform/log.h"

namespace bb {

using platform::AudioClip;
using platform::Log;

namespace {

// The clip is taken by value so the routine shares ownership of it through the wait.
platform::Routine DestroyLater(std::shared_ptr<AudioClip> clip, float seconds) {
  co_await platform::WaitSecondsRealtime(seconds);
  clip->Destroy();
}

// Only plain files on this machine: no addresses of any scheme, no folders,
// devices or pipes.
bool IsLocalFile(const std::string& path) {
  if (path.empty() || path.find("://") != std::string::npos) return false;
  std::error_code ec;
  // The error code overload makes a failed lookup count as false instead of throwing.
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

std::string SongLoader::ClipName(const std::string& path) {
  // Drops only the last extension: "a.b.mp3" gives "a.b".
  return std::filesystem::path(path).stem().string();
}

std::shared_ptr<AudioClip> SongLoader::LoadNow(const std::string& path, std::string* error) {
  std::string why;
  auto loaded = LoadClip(path, &why);
  if (!loaded) Log::Error(why);
  if (error) *error = why;
  return loaded;
}

void SongLoader::LoadStreamed(const std::string& path, int length) {
  initialLength = std::max(1, length);
  // A length of 3 gives 30 blocks and 0 gives 1. The cap of 1 << 20 keeps the product within an
  // int.
  firstPartBlocks_ = std::max(1, std::min(length, 1 << 20) * 10);
  // Stopped before the clip is retired, so the old stream no longer fills it.
  StopAllRoutines();
  if (clip) RetireClip(std::move(clip));
  clip = nullptr;
  StartRoutine(StreamClip(path));
}

void SongLoader::RetireClip(std::shared_ptr<AudioClip> old) {
  // Owned by the engine, not by this loader, so a later load cannot cancel it.
  if (old) gameObject().engine().routines().Start(nullptr, DestroyLater(std::move(old), kRetireSeconds));
}

void SongLoader::LoadFromFileUrl(const std::string& songPath) { StartRoutine(FromFileUrl(songPath)); }

// Takes the path by value because the routine outlives the caller's string.
platform::Routine SongLoader::FromFileUrl(std::string songPath) {
  if (!IsLocalFile(songPath)) {
    Log::Warning("Unable to locate song.");
    co_return;
  }
  co_await platform::NextFrame();
  std::string error;
  auto loaded = LoadClip(songPath, &error);
  if (!loaded) {
    Log::Error(error);
    co_return;
  }
  // Set before the event, so listeners already find the new clip here.
  clip = loaded;
  FileClipLoaded.Invoke(loaded);
}

std::shared_ptr<AudioClip> SongLoader::LoadClip(const std::string& path, std::string* error) {
  *error = "No loader reads " + path;
  return nullptr;
}

platform::Routine SongLoader::StreamClip(std::string path) {
  (void)path;
  co_await platform::NextFrame();
}

}  // namespace bb
