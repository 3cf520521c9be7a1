// Renders the game's song and sound scripts to 16-bit WAV files, so they can
// be listened to, and prints their levels and the pulse the beat tracker hears.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/synth/audio_measure.h"
#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/sound_script.h"
#include "audio/synth/synth_content.h"
#include "audio/synth/wav_file.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using namespace bb::synth;

// Main turns the command line into one of three jobs: every script of the resources with --all,
// one song, or one sound script that may hold several sounds. Songs and sounds follow the same
// path of load, timed render, WAV write and one printed line through PrintItem, which --all also
// calls for each item it is handed. The jobs share no state beyond their arguments. The exit
// status is 0 on success, 1 when loading or writing fails, and 2 when the command line cannot be
// used.
const char* kUsage =
    "Usage: beatbrawl-render SCRIPT.song [-o OUT.wav]\n"
    "       beatbrawl-render SCRIPT.sound [-o FOLDER]\n"
    "       beatbrawl-render --all FOLDER [--resources DATA]\n"
    "  Renders song and sound scripts to 16-bit stereo WAV files at 44100 Hz and\n"
    "  prints each clip's length, levels and the tempo its onsets pulse at.\n"
    "  --all FOLDER      every script of the resources: FOLDER/songs, FOLDER/sounds\n"
    "  --resources DATA  resources folder (default: the game's, or BEATBRAWL_RESOURCES)\n"
    "  --sections        with a song: print its sections and their beats\n";

// The line is left open after the levels so that a song's tempo figures can join it; the newline
// comes last for both kinds.
void PrintItem(const std::string& name, const PcmBuffer& pcm, double renderSeconds, bool song) {
  const AudioLevels levels = AudioMeasure::Levels(pcm);
  std::printf("%-34s %7.2f s  peak %6.2f dBFS  rms %6.2f  loud %6.2f dBFS  dc %.1e  render %6.1f ms", name.c_str(),
              pcm.Seconds(), levels.peakDb, levels.rmsDb, levels.loudRmsDb, levels.dcOffset, renderSeconds * 1000.0);
  if (song) {
    const PulseEstimate pulse = AudioMeasure::Pulse(pcm);
    const PulseEstimate votes = AudioMeasure::WindowedPulse(pcm);
    std::printf("  pulse %.1f bpm (%.2f), windows %.1f bpm (%.0f%%)", pulse.bpm, pulse.strength, votes.bpm,
                votes.strength * 100.0);
  }
  std::printf("\n");
}

// Each section's beats and seconds, and its loudness once rendered, so the
// rise and fall of a song can be read and matched by the level's chunks.
void PrintSections(const Song& song, const PcmBuffer& pcm) {
  std::printf("%s: %.3f bpm, %d beats, %.2f s\n", song.title.c_str(), song.Bpm(), song.lengthBeats, song.Seconds());
  for (const SongSection& s : song.sections) {
    // The end beat is exclusive: a section starting at beat 16 with 8 bars of 4 beats ends at 48,
    // where the next may start without sharing samples.
    const int end = s.startBeat + s.bars * song.beatsPerBar;
    const auto from = static_cast<std::size_t>(song.SampleAt(s.startBeat, 1));
    const auto to = static_cast<std::size_t>(song.SampleAt(end, 1));
    double sum = 0.0;
    // SampleAt counts frames while the buffer interleaves two channels, so frame 100 is samples
    // 200 and 201. The size check stops a section that runs past the rendered audio.
    for (std::size_t i = 2 * from; i < 2 * to && i < pcm.samples.size(); ++i) sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
    // An empty section gets 0 instead of a division by zero, and is then printed as -200 dBFS
    // because log10(0) has no finite value. An rms of 0.5 prints as -6.0.
    const double rms = to > from ? std::sqrt(sum / static_cast<double>(2 * (to - from))) : 0.0;
    std::printf("  %-10s beats %4d..%4d  (%7.2f s .. %7.2f s)  rms %6.1f dBFS\n", s.name.c_str(), s.startBeat, end,
                static_cast<double>(from) / 44100.0, static_cast<double>(to) / 44100.0,
                rms > 0.0 ? 20.0 * std::log10(rms) : -200.0);
  }
}

double Since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int RenderSong(const fs::path& script, fs::path out, bool sections) {
  const SongParse parse = SongScript::Load(script);
  if (!parse.song) return 1;
  // Only the file name is kept, so songs/a.song is written as a.wav in the current directory, not
  // beside the script.
  if (out.empty()) out = fs::path(script).replace_extension(".wav").filename();
  const auto start = std::chrono::steady_clock::now();
  MasterReport report;
  RenderOptions options;
  // Render fills this through the pointer, so the report must outlive the call; its numbers are
  // printed below.
  options.report = &report;
  const PcmBuffer pcm = SongRenderer::Render(*parse.song, options);
  // Taken before the file is written, so the printed render time leaves out disk work.
  const double seconds = Since(start);
  std::printf("master gain %+.1f dB, limiter reduces by up to %.1f dB, on %.1f%% of the frames\n", report.gainDb,
              report.maxReductionDb, report.limitedShare * 100.0);
  if (sections) PrintSections(*parse.song, pcm);
  std::string error;
  if (!WavFile::Write16(out, pcm, &error)) {
    std::fprintf(stderr, "%s: %s\n", out.string().c_str(), error.c_str());
    return 1;
  }
  PrintItem(out.string(), pcm, seconds, true);
  return 0;
}

// Here the output is a folder, by default the current one. Any parse error stops the job before a
// sound is rendered, while a failed write leaves the earlier files in place.
int RenderSounds(const fs::path& script, fs::path out) {
  const SoundParse parse = SoundScript::Load(script);
  if (!parse.errors.empty()) return 1;
  if (out.empty()) out = ".";
  for (const SoundEffect& sound : parse.sounds) {
    const auto start = std::chrono::steady_clock::now();
    const PcmBuffer pcm = SoundScript::Render(sound);
    const double seconds = Since(start);
    const fs::path target = bb::platform::SafeChildPath(out, sound.name + ".wav");
    std::string error;
    if (!WavFile::Write16(target, pcm, &error)) {
      std::fprintf(stderr, "%s: %s\n", target.string().c_str(), error.c_str());
      return 1;
    }
    PrintItem(target.string(), pcm, seconds, false);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bb::platform::Paths::Init(argv[0]);
  fs::path script, out, all, resources = bb::platform::Paths::ResourcesFolder();
  bool sections = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch and ends in the error below,
    // as does a second script name.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-o" && hasValue) out = argv[++i];
    else if (arg == "--all" && hasValue) all = argv[++i];
    else if (arg == "--resources" && hasValue) resources = argv[++i];
    else if (arg == "--sections") sections = true;
    else if (!arg.empty() && arg[0] != '-' && script.empty()) script = arg;
    else {
      std::fprintf(stderr, "Unknown or incomplete option '%s'.\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  // --all takes precedence: a script, -o or --sections given with it has no effect.
  if (!all.empty()) {
    const bool ok = SynthContent::WriteAll(resources, all, [](const RenderedItem& item) {
      PrintItem(item.name, item.pcm, item.renderSeconds, item.script.extension() == ".song");
    });
    return ok ? 0 : 1;
  }
  if (script.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (script.extension() == ".song") return RenderSong(script, out, sections);
  if (script.extension() == ".sound") return RenderSounds(script, out);
  std::fprintf(stderr, "%s: not a .song or .sound script\n", script.string().c_str());
  return 2;
}
