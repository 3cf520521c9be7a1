// Decodes and analyses a song the way the game does and prints what it will use.

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/stored_text.h"
#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "audio/song_loader.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "play/custom_song.h"

namespace {

using bb::analysis::BandAnalysisData;
using bb::analysis::SongAnalyzer;
using Clock = std::chrono::steady_clock;

// Goes to stdout with status 0 when help is asked for, and to stderr with status 2 when the
// arguments do not parse.
const char* kUsage =
    "Usage: beatbrawl-analyze FILE [--json] [--cache]\n"
    "  Decodes and analyses FILE (.mp3, .flac, .ogg, .oga, .opus or .wav) the way\n"
    "  the game does and prints the tempo,\n"
    "  beats, onsets per band, loudness changes and magnitudes.\n"
    "  --json    print one JSON object\n"
    "  --cache   use and write the game's analysis cache\n";

// Filled by ParseArguments. An empty path means no file has been given yet, which is how both a
// missing and a second file are noticed.
struct Options {
  std::string path;
  bool json = false;
  bool cache = false;
};

// Shortest text that reads back as the same float.
std::string Number(float value) {
  // JSON has no way to write NaN or infinity, and to_chars would spell them out as words, so such
  // values are printed as zero.
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  // to_chars writes no terminating zero, so the end pointer alone gives the length of the text.
  return std::string(buffer, end);
}

// Fixed notation with three decimals, so 1.23456 becomes 1.235. The seconds in the report are
// doubles and therefore pick this overload, while float values get the shortest form above.
std::string Number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
  return std::string(buffer, end);
}

// A file name may be any bytes: what is not UTF-8 becomes U+FFFD, so the output stays JSON.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    // A length of 0 marks a byte that starts no valid sequence. The loop then moves on by a single
    // byte, so each such byte yields its own replacement character.
    const std::size_t length = bb::platform::Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
    } else if (length > 1) {
      out.append(text, i, length);
      // The loop's own increment steps over the last byte: a sequence of 3 bytes at index 5 sets i
      // to 7, and the next round starts at 8.
      i += length - 1;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The tempo and the loudness figures the custom-track screen shows.
float TempoVote(const SongAnalyzer& analyzer) { return bb::TempoByVote(analyzer.beats()); }

using Magnitudes = bb::Loudness;
Magnitudes Loudness(const BandAnalysisData& all) { return bb::MeasureLoudness(all.magnitudeSmooth()); }

// main fills this by position, so the order of the fields matters. The analyzer is only borrowed:
// it belongs to an object of the engine in main, which has to outlive the report.
struct Report {
  std::string name;
  int sampleRate = 0;
  int channels = 0;
  const SongAnalyzer* analyzer = nullptr;
  double decodeSeconds = 0;
  double analysisSeconds = 0;
};

// The position in this array is the index that Band() takes, so the two must keep the same order
// or onsets are printed under the wrong name.
const char* kBands[] = {"low", "mid", "high", "all"};

const BandAnalysisData& Band(const SongAnalyzer& a, int i) {
  switch (i) {
    case 0: return a.lowData();
    case 1: return a.midData();
    case 2: return a.highData();
    default: return a.allData();
  }
}

// One line whatever the name holds: control characters are written as escapes.
std::string OneLine(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters below. As unsigned values they are copied unchanged, which keeps UTF-8 names
    // readable.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      // Doubling the backslash keeps a name that really contains a backslash and an n apart from
      // one with an escaped line break.
      out += "\\\\";
    } else if (u < 0x20 || u == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

void PrintText(const Report& r) {
  const SongAnalyzer& a = *r.analyzer;
  std::string out;
  out += "name: " + OneLine(r.name) + "\n";
  out += "sampleRate: " + std::to_string(r.sampleRate) + "\n";
  out += "channels: " + std::to_string(r.channels) + "\n";
  out += "totalFrames: " + std::to_string(a.totalFrames()) + "\n";
  out += "frameLength: " + Number(a.frameLength()) + "\n";
  // The tempo is voted from the listed beats and is not the analyzer's own bpm() value. PrintJson
  // uses the same vote, so both formats agree.
  out += "bpm: " + Number(TempoVote(a)) + "\n";
  out += "beats: " + std::to_string(a.beats().Count()) + " (index length bpm)\n";
  for (const auto& [frame, beat] : a.beats()) {
    out += "  " + std::to_string(beat.index) + " " + Number(beat.length) + " " + Number(beat.bpm) + "\n";
  }
  for (int b = 0; b < 4; ++b) {
    const auto& onsets = Band(a, b).onsets();
    out += std::string("onsets ") + kBands[b] + ": " + std::to_string(onsets.Count()) + " (index strength rank)\n";
    for (const auto& [frame, onset] : onsets) {
      out += "  " + std::to_string(onset.index) + " " + Number(onset.strength) + " " + std::to_string(onset.rank) +
             "\n";
    }
  }
  out += "changes: " + std::to_string(a.changes().Count()) + " (index value)\n";
  for (const auto& [frame, value] : a.changes()) out += "  " + std::to_string(frame) + " " + Number(value) + "\n";
  const Magnitudes m = Loudness(a.allData());
  out += "magnitude: avg " + Number(m.avg) + " min " + Number(m.min) + " max " + Number(m.max) + "\n";
  out += "seconds: decode " + Number(r.decodeSeconds) + " analysis " + Number(r.analysisSeconds) + "\n";
  std::fputs(out.c_str(), stdout);
}

// Builds the whole object in one string and writes it once, with the same figures as PrintText.
// Text from outside passes through JsonString and non-finite floats through Number, which keeps
// the output parseable.
void PrintJson(const Report& r) {
  const SongAnalyzer& a = *r.analyzer;
  std::string out = "{";
  out += "\"name\":" + JsonString(r.name);
  out += ",\"sampleRate\":" + std::to_string(r.sampleRate);
  out += ",\"channels\":" + std::to_string(r.channels);
  out += ",\"totalFrames\":" + std::to_string(a.totalFrames());
  out += ",\"frameLength\":" + Number(a.frameLength());
  out += ",\"bpm\":" + Number(TempoVote(a));
  out += ",\"beats\":[";
  bool first = true;
  for (const auto& [frame, beat] : a.beats()) {
    out += first ? "" : ",";
    first = false;
    out += "{\"index\":" + std::to_string(beat.index) + ",\"length\":" + Number(beat.length) +
           ",\"bpm\":" + Number(beat.bpm) + "}";
  }
  out += "],\"onsets\":{";
  for (int b = 0; b < 4; ++b) {
    out += std::string(b ? "," : "") + "\"" + kBands[b] + "\":[";
    // The flag is shared by all the arrays, so it has to be set again before each one; otherwise
    // the array would open with a comma.
    first = true;
    for (const auto& [frame, onset] : Band(a, b).onsets()) {
      out += first ? "" : ",";
      first = false;
      out += "{\"index\":" + std::to_string(onset.index) + ",\"strength\":" + Number(onset.strength) +
             ",\"rank\":" + std::to_string(onset.rank) + "}";
    }
    out += "]";
  }
  out += "},\"changes\":[";
  first = true;
  for (const auto& [frame, value] : a.changes()) {
    out += first ? "" : ",";
    first = false;
    out += "{\"index\":" + std::to_string(frame) + ",\"value\":" + Number(value) + "}";
  }
  const Magnitudes m = Loudness(a.allData());
  out += "],\"magnitude\":{\"avg\":" + Number(m.avg) + ",\"min\":" + Number(m.min) + ",\"max\":" + Number(m.max) +
         "}";
  out += ",\"seconds\":{\"decode\":" + Number(r.decodeSeconds) + ",\"analysis\":" + Number(r.analysisSeconds) +
         "}}\n";
  std::fputs(out.c_str(), stdout);
}

// Accepts switches and the file in any order. It returns false for an unknown argument starting
// with two dashes, for a second file and for no file at all. A single dash does not mark a switch,
// so -x is taken as a file name.
bool ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--cache") {
      options.cache = true;
    } else if (arg.starts_with("--") || !options.path.empty()) {
      return false;
    } else {
      options.path = arg;
    }
  }
  return !options.path.empty();
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before parsing, because ParseArguments would reject --help and take -h for a file. Only
  // the first argument is looked at.
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  bb::platform::Paths::Init(argv[0]);
  bb::platform::Files::RemoveStaleTemporaries(bb::platform::Paths::DataFolder());
  // Failures are reported here, once, on one line.
  bb::platform::Log::SetStderr(false);
  // Progress lines rely on carriage returns and an erase sequence, so they are written only when
  // stderr is a terminal and stay out of redirected output.
  const bool progress = ::isatty(STDERR_FILENO) == 1;

  // Warnings (a file cut short, a damaged stretch) are passed on after the report.
  bb::platform::LogCapture log;
  // Reads the captured lines when called, not here, so warnings logged during decoding and
  // analysis are both included.
  auto warnings = [&log] {
    for (const auto& line : log.Lines())
      if (line.level == bb::platform::LogLevel::Warning)
        std::fprintf(stderr, "beatbrawl-analyze: warning: %s\n", line.text.c_str());
  };
  if (progress) std::fprintf(stderr, "decoding %s ...", options.path.c_str());
  const auto decodeStart = Clock::now();
  std::string error;
  // As the game hears it: brought to 44.1 kHz, named after the file.
  auto clip = bb::DecodeSong(options.path, &error);
  const double decodeSeconds = SecondsSince(decodeStart);
  if (progress) std::fputs("\r\033[K", stderr);
  if (!clip) {
    std::fprintf(stderr, "beatbrawl-analyze: %s\n", error.empty() ? ("Cannot read " + options.path).c_str() : error.c_str());
    return 2;
  }

  bb::platform::Engine engine(std::make_unique<bb::platform::HeadlessBackend>());
  auto* object = engine.CreateObject("Song");
  object->AddComponent<bb::platform::AudioSource>();
  auto* analyzer = object->AddComponent<SongAnalyzer>();
  // Whole-song mode runs on a worker and needs no playback; look-ahead mode would follow a player
  // that is never started here. Both switches are set before NewSong because they take a new value
  // only while songReady() equals analysisComplete().
  analyzer->SetAnalyzeWholeSong(true);
  analyzer->SetCacheAnalysis(options.cache);

  const auto analysisStart = Clock::now();
  analyzer->NewSong(clip);
  // Used only for the percentage. A clip of 7,938,000 samples gives 5400 frames; a remainder
  // shorter than a frame is dropped.
  const int totalFrames = clip->samples() / SongAnalyzer::samplesPerFrame;
  int shown = -1;
  // Both outcomes must end the loop, since a song that fails never becomes ready. NewSong only
  // hands the clip in; stepping the engine is what moves the load forward.
  while (!analyzer->songReady() && !analyzer->songFailed()) {
    engine.Step();
    if (analyzer->songReady() || analyzer->songFailed()) break;
    if (progress) {
      // workerProgress() is atomic and may be read while the worker runs, unlike the results. With
      // 1350 of 5400 frames done this gives 25; a clip shorter than one frame shows 100 instead of
      // dividing by zero.
      const int percent = totalFrames > 0 ? analyzer->workerProgress() * 100 / totalFrames : 100;
      if (percent != shown) std::fprintf(stderr, "\ranalysing %s %3d%%", options.path.c_str(), percent);
      shown = percent;
    }
    // Leaves the processor to the worker between steps, while keeping the wait short enough to add
    // little to the measured analysis time.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double analysisSeconds = SecondsSince(analysisStart);
  if (progress) std::fputs("\r\033[K", stderr);
  if (analyzer->songFailed()) {
    std::fprintf(stderr, "beatbrawl-analyze: Cannot analyse %s: %s\n", options.path.c_str(),
                 analyzer->failure().c_str());
    return 2;
  }

  const Report report{clip->name(), clip->frequency(), clip->channels(), analyzer, decodeSeconds, analysisSeconds};
  if (options.json) {
    PrintJson(report);
  } else {
    PrintText(report);
  }
  warnings();
  // The game refuses a song without beats (it keeps time by them).
  if (analyzer->beats().Count() == 0) {
    std::fprintf(stderr, "beatbrawl-analyze: no beat found in %s: the game will not play it\n", options.path.c_str());
  }
  // A song without beats still counts as success here: the report is complete, and only the note
  // on stderr tells the difference.
  return 0;
}
