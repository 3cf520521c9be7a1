/*
 * Makes a song's clip on a worker that callers poll without blocking, and can drop it again while
 * keeping its length.
 */
#include "meta/playlist_song.h"

#include <chrono>

namespace bb {

bool PlaylistSong::ClipReady() {
  if (clip) return true;
  if (!makeClip || failed_) return false;
  if (!making_.valid()) making_ = std::async(std::launch::async, makeClip);
  if (making_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  // Emptying the future here lets a later call start a new worker after the clip is let go.
  clip = making_.get();
  failed_ = clip == nullptr;
  return clip != nullptr;
}

void PlaylistSong::LetGoOfMadeClip() {
  if (!makeClip || !clip) return;
  seconds = clip->length();
  clip.reset();
}

}  // namespace bb
