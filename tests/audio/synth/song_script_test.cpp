/*
 * Feeds song and sound scripts to their parsers as plain text and checks either the parsed values
 * or the error strings, which start with the path and, for a bad line, its number. Most song tests
 * begin with one valid twelve-line song, copy it, change a line or two, join the lines and parse
 * the result. A parse returns both an optional song and a list of errors, and a song is read only
 * after an assertion has shown that it is there. The sound test follows the same pattern with
 * short scripts written out whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/synth/song_script.h"
#include "audio/synth/sound_script.h"

namespace bb::synth {
namespace {

// A small valid song; the error cases below change one line of it.
const std::vector<std::string> kSong = {
    "title \"Small Test\"",                            // 1
    "bpm 120",                                         // 2
    "seed 5",                                          // 3
    "key A minor   # comment after a blank",           // 4
    "length 16 beats",                                 // 5
    "instrument kick kick",                            // 6
    "instrument bass bass gain=0.5 cutoff=1.2",        // 7
    "chords main Am F*2 C#m",                          // 8
    "pattern four kick x... x... x... x...",           // 9
    "pattern low bass 1-.5 8... |3--- 7...",           // 10
    "section intro beat 0 bars 2 chords=main four",    // 11
    "section drop beat 8 bars 2 chords=main four low", // 12
};

// Ends each entry with a newline, so entry i of the vector becomes line i + 1 of the text. The
// line numbers in the expected errors rely on this.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

TEST(SongScript, ReadsAValidSong) {
  const SongParse parse = SongScript::Parse(Join(kSong), "small.song");
  // This has to be a fatal assertion, because the next line dereferences parse.song. The streamed
  // errors.front() is evaluated only on failure, when the list has an entry.
  ASSERT_TRUE(parse.errors.empty()) << parse.errors.front();
  const Song& song = *parse.song;
  EXPECT_EQ(song.title, "Small Test");
  // The tempo is held in thousandths of a beat per minute, so 120 becomes 120000.
  EXPECT_EQ(song.bpmMilli, 120000);
  EXPECT_EQ(song.lengthBeats, 16);
  // Pitches count in semitones up from C = 0, which makes A 9 and the C# root of the fourth bar 1.
  EXPECT_EQ(song.key.tonic, 9);
  ASSERT_EQ(song.progressions.size(), 1u);
  ASSERT_EQ(song.progressions[0].bars.size(), 4u);  // Am F F C#m: '#' inside a word is a sharp
  EXPECT_EQ(song.progressions[0].bars[3].root, 1);
  EXPECT_EQ(song.patterns[1].steps, "1-.58...3---7...");  // blanks and bar marks dropped
  ASSERT_EQ(song.sections.size(), 2u);
  EXPECT_EQ(song.sections[1].startBeat, 8);
  // The section names two patterns, four and low; chords=main does not count as a use.
  EXPECT_EQ(song.sections[1].uses.size(), 2u);
  // 16 beats at 120 beats per minute take 16 * 60 / 120 = 8 seconds.
  EXPECT_DOUBLE_EQ(song.Seconds(), 8.0);
}

TEST(SongScript, ErrorsNameTheFileAndLine) {
  struct Case {
    int line;            // line replaced (1-based), 0 = appended
    std::string text;    // its new text
    int errorLine;       // line the error names
    std::string message; // part of the message
  };
  // Some neighbouring cases reach different checks. A length of 100000 beats is under the cap of
  // 1600000 but lasts 100000 * 60 / 120 = 50000 s, so the time limit refuses it, while 2147483647
  // beats already fail the cap. In the same way 'nan' and 'inf' are read as numbers and refused as
  // not finite, whereas 1e999 does not count as a number at all. A bar has four beats, so a
  // two-bar intro ends at beat 8.
  const std::vector<Case> cases = {
      {2, "bpm fast", 2, "bpm must be a number, not 'fast'"},
      {2, "bpm 500", 2, "bpm must lie between 40 and 300"},
      {2, "bpm 120.1234", 2, "bpm may have at most three decimals"},
      {0, "tempo 120", 13, "unknown command 'tempo'"},
      {4, "key H minor", 4, "unknown key 'H minor'"},
      {5, "length 20 beats", 5, "length says 20 beats but the sections add up to 16"},
      {6, "instrument kick cowbell", 6, "unknown instrument kind 'cowbell'"},
      {7, "instrument bass bass wobble=3", 7, "unknown instrument setting 'wobble'"},
      {8, "chords main Am Hm", 8, "unknown chord 'Hm'"},
      {9, "pattern four kik x...", 9, "pattern 'four' uses unknown instrument 'kik'"},
      {9, "pattern four kick x..c", 9, "step 'c' cannot be played by drum or effect instrument 'kick'"},
      {10, "pattern low bass -1..", 10, "starts with a hold"},
      {11, "section intro beat 0 bars 2 chords=main fours", 11, "section 'intro' uses unknown pattern 'fours'"},
      {12, "section drop beat 12 bars 2 chords=main four", 12, "starts at beat 12 but the sections before it end at beat 8"},
      {12, "section drop beat 8 bars 2 four low", 12, "plays pattern 'low' over chords but names no chords="},
      {12, "section drop beat 8 bars 2 chords=main four@2", 12, "pattern start bar 2 lies outside section 'drop'"},
      {1, "title \"Unclosed", 1, "unclosed quote"},
      {5, "length 100000 beats", 5, "the song would last 50000 s; at most 1200 s"},
      {2, "# no tempo", 1, "the song has no bpm line"},
      // Numbers that parse but mean nothing, and sizes that would overflow the beat grid.
      {2, "bpm nan", 2, "bpm must be a finite number, not 'nan'"},
      {2, "bpm -inf", 2, "bpm must be a finite number, not '-inf'"},
      {7, "instrument bass bass gain=nan", 7, "gain must be a finite number, not 'nan'"},
      {7, "instrument bass bass cutoff=inf", 7, "cutoff must be a finite number, not 'inf'"},
      {9, "pattern four kick gain=NaN x...", 9, "gain must be a finite number, not 'NaN'"},
      {10, "pattern low bass gain=1e999 1-.5", 10, "gain must be a number, not '1e999'"},
      {5, "length 2147483647 beats", 5, "length must be at most 1600000 beats"},
      {12, "section drop beat 8 bars 2147483647 chords=main four", 12, "section 'drop' lies beyond the longest song"},
      {12, "section drop beat -8 bars 2 chords=main four", 12, "section 'drop' lies beyond the longest song"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so no change carries over into the next one.
    std::vector<std::string> lines = kSong;
    if (c.line == 0) lines.push_back(c.text);
    else lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    const SongParse parse = SongScript::Parse(Join(lines), "songs/test.song");
    // One error is enough to withhold the whole song; no half-read song is returned.
    EXPECT_FALSE(parse.song) << c.text;
    const std::string prefix = "songs/test.song:" + std::to_string(c.errorLine) + ": ";
    bool found = false;
    // rfind with position 0 can match only at the start, which makes it a starts-with test. The
    // whole list is searched because one changed line may cause further errors.
    for (const std::string& e : parse.errors) found = found || (e.rfind(prefix, 0) == 0 && e.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << c.text << "\n  expected " << prefix << c.message << "\n  got "
                       << (parse.errors.empty() ? "no error" : parse.errors.front());
  }
}

// Fractions such as 92.1 have no exact binary form, and multiplying by 1000 may land just beside
// the whole number. Comparing integers catches a result that is off by one thousandth.
TEST(SongScript, TempoKeepsItsDecimalsExactly) {
  for (const auto& [text, milli] : std::vector<std::pair<std::string, std::int64_t>>{
           {"92.1", 92100}, {"133.333", 133333}, {"99.9", 99900}, {"156", 156000}}) {
    std::vector<std::string> lines = kSong;
    lines[1] = "bpm " + text;
    const SongParse parse = SongScript::Parse(Join(lines), "t.song");
    ASSERT_TRUE(parse.song) << text;
    EXPECT_EQ(parse.song->bpmMilli, milli) << text;
  }
}

TEST(SongScript, ReportsEveryErrorNotJustTheFirst) {
  std::vector<std::string> lines = kSong;
  lines[1] = "bpm x";
  lines[8] = "pattern four kik x...";
  const SongParse parse = SongScript::Parse(Join(lines), "a.song");
  ASSERT_GE(parse.errors.size(), 2u);
  EXPECT_EQ(parse.errors[0].rfind("a.song:2: ", 0), 0u);
  EXPECT_EQ(parse.errors[1].rfind("a.song:9: ", 0), 0u);
}

TEST(SongScript, MissingFileIsReportedWithItsPath) {
  const SongParse parse = SongScript::Load("/nonexistent/none.song");
  EXPECT_FALSE(parse.song);
  ASSERT_EQ(parse.errors.size(), 1u);
  // No line could be read, so the message has the path but no line number.
  EXPECT_EQ(parse.errors[0], "/nonexistent/none.song: cannot be read");
}

TEST(SoundScript, ReadsSoundsAndReportsBadLayers) {
  const SoundParse good = SoundScript::Parse(
      "sound hit length=0.1\nlayer preset=kick tune=1.2\nlayer wave=noise filter=hp cutoff=5000 decay=0.01\n"
      "sound ping\nlayer preset=pluck note=E5\n",
      "fx.sound");
  ASSERT_TRUE(good.errors.empty()) << good.errors.front();
  ASSERT_EQ(good.sounds.size(), 2u);
  EXPECT_EQ(good.sounds[0].layers.size(), 3u);  // the kick's two layers and the noise
  EXPECT_DOUBLE_EQ(good.sounds[0].length, 0.1);

  struct Case {
    std::string text;
    // The whole text of the first error, not just a part of it, so a changed wording fails the
    // case too. A sound defined twice is reported at its second definition, and one without layers
    // at its own "sound" line.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"layer wave=sine freq=100", "fx.sound:1: layer before any sound"},
      {"sound a\nlayer preset=bass", "fx.sound:2: preset 'bass' is pitched and needs note="},
      {"sound a\nlayer wave=square decay=0.1", "fx.sound:2: a tone layer needs freq="},
      {"sound a\nlayer wave=sine freq=100 wobble=1", "fx.sound:2: unknown layer setting 'wobble'"},
      {"sound a\nlayer wave=sine freq=100 q=50", "fx.sound:2: q=50 is out of range"},
      {"sound a\nlayer wave=sine freq=100\nsound a\nlayer wave=sine freq=90", "fx.sound:3: sound 'a' is defined twice"},
      {"sound a\nlayer preset=pluck note=X9", "fx.sound:2: unknown note 'X9'"},
      {"sound a", "fx.sound:1: sound 'a' has no layers"},
      {"sound a length=nan\nlayer wave=sine freq=100", "fx.sound:1: length must be a finite number, not 'nan'"},
      {"sound a gain=inf\nlayer wave=sine freq=100", "fx.sound:1: gain must be a finite number, not 'inf'"},
      {"sound a\nlayer wave=sine freq=nan", "fx.sound:2: freq must be a finite number, not 'nan'"},
      {"sound a\nlayer preset=kick tune=nan", "fx.sound:2: tune must be a finite number, not 'nan'"},
      {"sound a\nlayer preset=kick gain=1e30", "fx.sound:2: gain=1e30 is out of range"},
      {"sound a\nlayer preset=kick pan=-7", "fx.sound:2: pan=-7 is out of range"},
  };
  for (const Case& c : cases) {
    const SoundParse parse = SoundScript::Parse(c.text, "fx.sound");
    // One error empties the whole result: in the duplicate case the first sound 'a' is well formed
    // and is still not returned.
    EXPECT_TRUE(parse.sounds.empty()) << c.text;
    ASSERT_FALSE(parse.errors.empty()) << c.text;
    EXPECT_EQ(parse.errors[0], c.error) << c.text;
  }
}

}  // namespace
}  // namespace bb::synth
