// A player's song in any of the formats the game takes: decoded to the 44.1 kHz
// clip the game plays and analyses, whatever the container; anything else
// refused with the reason.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_cache.h"
#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "audio/mp3_loader.h"
#include "audio/song_formats.h"
#include "audio/song_reader.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::AudioClip;

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// One 20 s song at 120 bpm (a kick on every beat, a hat between), written by the
// encoders players use: lame, flac, oggenc, opusenc, and as it stands (WAV).
class SongFiles {
 public:
  SongFiles() {
    Shell("sox -n -r 44100 -c 1 " + Q("kick.wav") + " synth 0.12 sine 60 fade h 0 0.12 0.11 pad 0 0.38");
    Shell("sox -n -r 44100 -c 1 " + Q("hat.wav") + " synth 0.03 whitenoise vol 0.3 fade 0 0.03 0.028 pad 0.25 0.22");
    Shell("sox -m " + Q("kick.wav") + " " + Q("hat.wav") + " -c 2 " + Q("beat.wav"));
    Shell("sox " + Q("beat.wav") + " -b 16 " + Q("song.wav") + " repeat 39");
  }
  std::string Wav() const { return (folder_ / "song.wav").string(); }
  std::string Mp3() const { return Make("song.mp3", "lame --quiet -b 128 " + Q("song.wav") + " " + Q("song.mp3")); }
  std::string Flac(const std::string& name = "song.flac") const {
    return Make(name, "flac -s -f " + Q("song.wav") + " -o " + Q(name));
  }
  std::string Ogg() const { return Make("song.ogg", "oggenc -Q " + Q("song.wav") + " -o " + Q("song.ogg")); }
  std::string Opus() const { return Make("song.opus", "opusenc --quiet " + Q("song.wav") + " " + Q("song.opus")); }
  const test::TempFolder& folder() const { return folder_; }

 private:
  std::string Q(const std::string& name) const { return "'" + (folder_ / name).string() + "'"; }
  std::string Make(const std::string& name, const std::string& command) const {
    Shell(command);
    return (folder_ / name).string();
  }
  test::TempFolder folder_{"formats"};
};

struct Analysed {
  std::shared_ptr<AudioClip> clip;
  float bpm = 0;               // the tempo most beats carry
  std::vector<int> beatFrames;
  std::string why;
};

Analysed Analyse(const std::string& path, bool cache = false) {
  Analysed a;
  a.clip = DecodeSong(path, &a.why);
  if (!a.clip) return a;
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0));
  platform::GameObject* object = engine.CreateObject("analysis");
  object->AddComponent<platform::AudioSource>();
  auto* analyzer = object->AddComponent<analysis::SongAnalyzer>();
  analyzer->SetAnalyzeWholeSong(true);
  analyzer->SetCacheAnalysis(cache);
  engine.StepWithDelta(0);
  analyzer->NewSong(a.clip);
  for (int i = 0; i < 60000 && !analyzer->songReady() && !analyzer->songFailed(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.StepWithDelta(0);
  }
  if (!analyzer->songReady()) {
    a.why = "analysis did not finish: " + analyzer->failure();
    return a;
  }
  std::map<float, int> votes;
  int best = 0;
  for (const auto& [frame, beat] : analyzer->beats().Items()) {
    a.beatFrames.push_back(frame);
    if (const int n = ++votes[beat.bpm]; n > best) {
      best = n;
      a.bpm = beat.bpm;
    }
  }
  return a;
}

// How many of `want` have a beat of `got` within one analysis frame.
int Matched(const std::vector<int>& want, const std::vector<int>& got) {
  int matched = 0;
  for (const int frame : want)
    for (const int other : got)
      if (std::abs(other - frame) <= 1) {
        ++matched;
        break;
      }
  return matched;
}

TEST(SongFormats, TheSameSongInEveryFormatAnalysesToTheSameTempoAndBeats) {
  SongFiles songs;
  const Analysed wav = Analyse(songs.Wav());
  ASSERT_TRUE(wav.clip) << wav.why;
  ASSERT_NEAR(wav.bpm, 120, 1);
  ASSERT_GE(wav.beatFrames.size(), 16u);
  for (const std::string& path : {songs.Mp3(), songs.Flac(), songs.Ogg(), songs.Opus()}) {
    SCOPED_TRACE(path);
    const Analysed a = Analyse(path);
    ASSERT_TRUE(a.clip) << a.why;
    EXPECT_EQ(a.clip->name(), "song");
    EXPECT_EQ(a.clip->frequency(), 44100);  // Opus decodes at 48 kHz: brought down like any other rate
    EXPECT_EQ(a.clip->channels(), 2);
    EXPECT_NEAR(a.clip->length(), wav.clip->length(), 0.06);
    EXPECT_FLOAT_EQ(a.bpm, wav.bpm);
    // Every beat where the WAV has one, give or take one frame (the lossy coders smear onsets a little).
    EXPECT_EQ(a.beatFrames.size(), wav.beatFrames.size());
    EXPECT_EQ(Matched(wav.beatFrames, a.beatFrames), static_cast<int>(wav.beatFrames.size()));
  }
}

TEST(SongFormats, TheFormatIsTakenFromTheExtensionWhateverItsCase) {
  struct Case {
    const char* path;
    bool known;
    SongFormat format;
  };
  const Case cases[] = {
      {"a/Song.mp3", true, SongFormat::Mp3},     {"a/Song.MP3", true, SongFormat::Mp3},
      {"Song.FLAC", true, SongFormat::Flac},     {"Song.Ogg", true, SongFormat::OggVorbis},
      {"Song.oga", true, SongFormat::OggVorbis}, {"Song.OPUS", true, SongFormat::Opus},
      {"Song.wav", true, SongFormat::Wav},       {"Song.flac.part", false, SongFormat::Mp3},
      {"Song.aiff", false, SongFormat::Mp3},     {"Song", false, SongFormat::Mp3},
      {"a.flac/Song", false, SongFormat::Mp3},   {".flac", false, SongFormat::Mp3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SongFormat format = SongFormat::Mp3;
    EXPECT_EQ(SongFormatOf(c.path, &format), c.known);
    if (c.known) {
      EXPECT_EQ(format, c.format);
    }
  }
  // The browser's list and the readers agree: every listed extension opens a reader.
  for (const auto ext : SupportedSongExtensions()) {
    SongFormat format{};
    EXPECT_TRUE(SongFormatOf("x" + std::string(ext), &format)) << ext;
  }
}

TEST(SongFormats, AnUpperCaseExtensionIsReadLikeALowerCaseOne) {
  SongFiles songs;
  const auto upper = songs.folder() / "LOUD.FLAC";
  std::filesystem::rename(songs.Flac(), upper);
  std::string why;
  auto clip = DecodeSong(upper.string(), &why);
  ASSERT_TRUE(clip) << why;
  EXPECT_EQ(clip->name(), "LOUD");
  EXPECT_EQ(clip->samples(), 20 * 44100);
}

TEST(SongFormats, ASongWhoseNameDoesNotTellItsFormatIsKnownByItsFirstBytes) {
  SongFiles songs;
  const std::string flac = songs.Flac(), mp3 = songs.Mp3(), ogg = songs.Ogg();
  for (const auto& [from, to] : {std::pair{flac, "track"}, std::pair{mp3, "track.audio"}, std::pair{ogg, "take 2"}}) {
    SCOPED_TRACE(to);
    const auto path = songs.folder() / to;
    std::filesystem::rename(from, path);
    std::string why;
    auto clip = DecodeSong(path.string(), &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_NEAR(clip->length(), 20.0, 0.06);
  }
}

TEST(SongFormats, FilesThatAreNoSongTheGameReadsAreRefusedWithTheReason) {
  SongFiles songs;
  const std::string flac = songs.Flac();
  const auto bytes = platform::Files::ReadBytes(flac);
  ASSERT_TRUE(bytes);
  auto write = [&](const std::string& name, std::span<const std::uint8_t> data) {
    const auto path = songs.folder() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
    return path.string();
  };
  const std::string cut = write("cut.flac", std::span(*bytes).first(bytes->size() / 3));
  const std::string text = "these are my notes, not a song";
  const std::string notFlac = write("notes.flac", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  const std::string aiff = songs.folder() / "song.aiff";
  Shell("sox '" + songs.Wav() + "' '" + aiff + "'");  // a real song, in a format the game does not take

  struct Case {
    std::string path;
    std::vector<std::string> said;  // in the message, beside the file's path
  };
  const Case cases[] = {
      {aiff, {"\".aiff\" files are not a song format", ".mp3, .flac, .ogg, .oga, .opus, .wav"}},
      {cut, {"cut short"}},
      {notFlac, {"Cannot open"}},
      {(songs.folder() / "gone.flac").string(), {"no such file"}},
      {songs.folder().path().string() + "/", {"not a file"}},
      {write("notes", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
       {"a file without an extension is not a song format"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::LogCapture log;
    std::string why;
    EXPECT_EQ(DecodeSong(c.path, &why), nullptr);
    EXPECT_NE(why.find(c.path), std::string::npos) << why;
    for (const auto& part : c.said) EXPECT_NE(why.find(part), std::string::npos) << why;
    EXPECT_TRUE(log.Contains(why));
    // The loaders give the same answer.
    platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0));
    auto* loader = engine.CreateObject("loader")->AddComponent<Mp3Loader>();
    std::string loaderWhy;
    EXPECT_EQ(loader->LoadNow(c.path, &loaderWhy), nullptr);
    EXPECT_EQ(loaderWhy, why);
  }
}

TEST(SongFormats, AStreamedLoadOfAFlacFileFillsTheClipOverFramesAtTheFilesRate) {
  SongFiles songs;
  const std::string opus = songs.Opus();  // decoded at 48 kHz, kept so by a streamed load
  for (const std::string& path : {songs.Flac(), opus}) {
    SCOPED_TRACE(path);
    platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0));
    auto* loader = engine.CreateObject("loader")->AddComponent<Mp3Loader>();
    std::vector<std::shared_ptr<AudioClip>> loaded;
    loader->ClipLoaded.Add([&](std::shared_ptr<AudioClip> c) { loaded.push_back(std::move(c)); });
    loader->LoadStreamed(path, 1);
    ASSERT_TRUE(loader->clip);
    const int rate = loader->clip->frequency();
    EXPECT_EQ(rate, path == opus ? 48000 : 44100);
    engine.StepFrames(3);
    EXPECT_TRUE(loaded.empty());  // 20 s is far more than the first part's ten blocks
    engine.StepFrames(400);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NEAR(loaded[0]->length(), 20.0, 0.02);
    // The song's end is decoded too: the last beat's kick is there.
    const auto samples = loaded[0]->Samples();
    float loudest = 0;
    for (size_t i = samples.size() - static_cast<size_t>(rate) * 2; i < samples.size(); ++i)
      loudest = std::max(loudest, std::abs(samples[i]));
    EXPECT_GT(loudest, 0.3f);
  }
}

TEST(SongFormats, EachFormatOfASongKeepsItsOwnAnalysisInTheCache) {
  SongFiles songs;
  const auto before = platform::Paths::DataFolder();
  const auto data = songs.folder() / "data";
  platform::Paths::SetDataFolder(data);
  const std::string flac = songs.Flac(), ogg = songs.Ogg();
  // The cache files of the song, each with the time it was written.
  auto written = [&] {
    std::map<std::string, std::filesystem::file_time_type> files;
    for (const auto& entry : std::filesystem::directory_iterator(data))
      if (entry.path().extension() == ".kvad") files[entry.path().filename().string()] = entry.last_write_time();
    return files;
  };
  const Analysed flac1 = Analyse(flac, true);
  ASSERT_TRUE(flac1.clip) << flac1.why;
  ASSERT_EQ(written().size(), 1u);
  // The same name, other samples: analysed on its own, not given the FLAC's analysis.
  const Analysed ogg1 = Analyse(ogg, true);
  ASSERT_TRUE(ogg1.clip) << ogg1.why;
  const auto both = written();
  ASSERT_EQ(both.size(), 2u);
  for (const auto& [name, time] : both) EXPECT_EQ(name.rfind("song.", 0), 0u) << name;
  // Seen again, each is read back (an analysis would have written its file anew).
  const Analysed flac2 = Analyse(flac, true);
  const Analysed ogg2 = Analyse(ogg, true);
  EXPECT_EQ(written(), both);
  EXPECT_EQ(flac2.beatFrames, flac1.beatFrames);
  EXPECT_EQ(ogg2.beatFrames, ogg1.beatFrames);
  EXPECT_FLOAT_EQ(ogg2.bpm, ogg1.bpm);
  platform::Paths::SetDataFolder(before);
}

}  // namespace
}  // namespace bb
