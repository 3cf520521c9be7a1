// A player's song imported as the game imports it (DecodeSong, then the
// whole-song analysis): the spectra the part decoders work out beside the
// decoding give exactly the analysis of the finished clip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analysis/analysis_bits.h"
#include "analysis/frame_spectra.h"
#include "analysis/song_world.h"
#include "audio/decode_to_clip.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using analysis::SongAnalyzer;
using analysis::test::AnalysisBits;
using analysis::test::BitsOf;
using analysis::test::SongWorld;

// A beat of noise bursts over a sweep, as long as a song, encoded by `encoder`
// (its command up to the input and output files).
std::string MakeSong(const test::TempFolder& folder, const std::string& name, int rate, int channels, int seconds,
                     const std::string& encoder) {
  const auto f = folder.path().string() + "/";
  const std::string sox = "sox -R -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 ";
  const std::string beats = std::to_string(seconds * 2 - 1);
  const std::string length = std::to_string(seconds);
  const std::string command = sox + f + "beat.wav synth 0.06 pinknoise fade 0 0.06 0.05 pad 0 0.44 repeat " + beats +
                              " && " + sox + f + "tones.wav synth " + length + " sine 220-880 vol 0.3 && sox -m " + f +
                              "beat.wav " + f + "tones.wav " + f + "song.wav && " + encoder + " " + f + "song.wav " + f +
                              name + " && rm -f " + f + "song.wav " + f + "beat.wav " + f + "tones.wav";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return f + name;
}

AnalysisBits Analyse(const std::shared_ptr<platform::AudioClip>& clip, bool oneFrameAtATime) {
  SongAnalyzer::analyseOneFrameAtATime = oneFrameAtATime;
  SongWorld w;
  w.Load(clip);
  SongAnalyzer::analyseOneFrameAtATime = false;
  EXPECT_TRUE(w.analyzer->songReady());
  return BitsOf(*w.analyzer);
}

TEST(ImportAnalysis, SpectraWorkedOutBesideTheDecodingGiveTheAnalysisOfTheFinishedClip) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    int rate, channels, seconds;
    const char* encoder;
    bool splits;  // decoded in parts (44.1 kHz); else decoded whole and resampled
  };
  for (const Case c : {Case{"stereo_vbr.mp3", 44100, 2, 180, "lame --quiet -V 2", true},
                       Case{"mono_cbr.mp3", 44100, 1, 100, "lame --quiet -b 96", true},
                       Case{"stereo_48k.mp3", 48000, 2, 30, "lame --quiet -V 4", false},
                       Case{"stereo.flac", 44100, 2, 150, "sox", true},
                       Case{"mono.ogg", 44100, 1, 90, "sox", true}}) {
    const std::string path = MakeSong(folder, c.name, c.rate, c.channels, c.seconds, c.encoder);
    std::string error;
    auto clip = DecodeSong(path, &error);
    ASSERT_TRUE(clip) << error;
    const auto spectra = std::dynamic_pointer_cast<const analysis::FrameSpectra>(clip->data()->derived.load());
    EXPECT_EQ(spectra != nullptr, c.splits) << c.name;
    if (spectra) {
      EXPECT_TRUE(spectra->Complete()) << c.name;
    }
    const AnalysisBits reference = Analyse(clip, true);
    const AnalysisBits imported = Analyse(clip, false);
    EXPECT_GT(reference.beats.size() / 4, static_cast<std::size_t>(c.seconds)) << c.name;
    EXPECT_TRUE(imported == reference) << c.name << ": they part at "
                                       << analysis::test::FirstDifference(imported, reference);
  }
}

}  // namespace
}  // namespace bb
