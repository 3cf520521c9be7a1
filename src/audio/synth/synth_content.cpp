/*
 * Finds the song and sound scripts of a resources folder, renders them one after another and
 * passes each clip to a callback. WriteAll is built on RenderAll and supplies a callback that
 * saves the clip as a WAV file before reporting it. A failure lowers the final result but does not
 * stop the remaining work.
 */
#include "audio/synth/synth_content.h"

#include <chrono>

#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/sound_script.h"
#include "audio/synth/wav_file.h"
#include "platform/files.h"
#include "platform/log.h"

namespace bb::synth {
namespace {

// The steady clock does not jump when the system time is adjusted, so the difference cannot turn
// negative.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::vector<std::filesystem::path> SynthContent::SongScripts(const std::filesystem::path& resources) {
  return platform::Files::ListFiles(resources / "songs", ".song");
}

std::vector<std::filesystem::path> SynthContent::SoundScripts(const std::filesystem::path& resources) {
  return platform::Files::ListFiles(resources / "sounds", ".sound");
}

bool SynthContent::RenderAll(const std::filesystem::path& resources,
                             const std::function<void(const RenderedItem&)>& sink) {
  bool ok = true;
  for (const auto& path : SongScripts(resources)) {
    const SongParse parse = SongScript::Load(path);
    // Load has already logged the reasons, so the failure is only remembered here.
    if (!parse.song) {
      ok = false;
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    // Rendering happens inside this initialiser, so the time can only be filled in afterwards. It
    // covers neither parsing nor the sink.
    RenderedItem item{path, path.stem().string(), SongRenderer::Render(*parse.song), 0.0};
    item.renderSeconds = SecondsSince(start);
    // The item is destroyed after this call, so a sink that wants to keep the samples must copy
    // them.
    sink(item);
  }
  for (const auto& path : SoundScripts(resources)) {
    const SoundParse parse = SoundScript::Load(path);
    if (!parse.errors.empty()) {
      ok = false;
      continue;
    }
    for (const SoundEffect& sound : parse.sounds) {
      const auto start = std::chrono::steady_clock::now();
      RenderedItem item{path, sound.name, SoundScript::Render(sound), 0.0};
      item.renderSeconds = SecondsSince(start);
      sink(item);
    }
  }
  return ok;
}

// Returns false if a script failed to parse or a file could not be written. The report callback is
// optional and also receives items whose write failed.
bool SynthContent::WriteAll(const std::filesystem::path& resources, const std::filesystem::path& outFolder,
                            const std::function<void(const RenderedItem&)>& report) {
  bool ok = true;
  const bool parsed = RenderAll(resources, [&](const RenderedItem& item) {
    // The extension tells the two kinds apart, so it must match the one SongScripts searches for.
    const bool song = item.script.extension() == ".song";
    const auto target = platform::SafeChildPath(outFolder / (song ? "songs" : "sounds"), item.name + ".wav");
    std::string error;
    if (!WavFile::Write16(target, item.pcm, &error)) {
      platform::Log::Error(target.string() + ": " + error);
      ok = false;
    }
    if (report) report(item);
  });
  return ok && parsed;
}

}  // namespace bb::synth
