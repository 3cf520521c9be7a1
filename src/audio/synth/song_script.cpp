/*
 * Turns the text of a song script into a Song or a list of errors. Lines are handled once, top to
 * bottom, and the commands fill in one song under construction. Names become vector indices as
 * they are read, so an instrument, chord list or pattern has to stand above the line that uses it,
 * and the meter above the sections it measures. Errors gather in the script reader while parsing
 * goes on, so one run can report several mistakes. A closing check compares tempo, length and
 * sections, and the song is handed out only when no error was recorded.
 */
#include "audio/synth/song_script.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "audio/synth/instrument_presets.h"
#include "audio/synth/layer_options.h"
#include "audio/synth/script_reader.h"
#include "platform/files.h"
#include "platform/log.h"

namespace bb::synth {
namespace {

// Keeps a mistyped length from asking for gigabytes of samples.
constexpr double kMaxSongSeconds = 1200.0;
// 1200 s at 300 bpm in 1/4 is 1500 bars.
constexpr int kMaxBars = 100000;

// '0' is in neither step set: digits run from 1 to 9 and silence is written as '.'. Digits, '.'
// and '-' pass both tests, so x, o and g against c are what tell the two kinds apart.
bool IsDrumStep(char c) { return c == 'x' || c == 'o' || c == 'g' || c == '.' || c == '-' || (c >= '1' && c <= '9'); }
bool IsPitchedStep(char c) { return c == 'c' || c == '-' || c == '.' || (c >= '1' && c <= '9'); }

// Holds the state of one parse and serves a single Build call, which moves the song out. The
// handlers return void, as does the reader's Error, so "return reader_.Error(...)" records a
// message and leaves in one statement.
class SongBuilder {
 public:
  SongBuilder(std::string_view text, const std::string& fileName) : reader_(text, fileName) {
    song_.file = fileName;
  }

  // Finish has to run before the errors are copied, because it adds its own and may be the one
  // that withholds the song.
  SongParse Build() {
    for (const ScriptLine& line : reader_.Lines()) Line(line);
    Finish();
    SongParse result;
    result.errors = reader_.Errors();
    if (result.errors.empty()) result.song = std::move(song_);
    return result;
  }

 private:
  // A repeated title, bpm, seed, key, meter or length line replaces the earlier value, while
  // instruments, chords and patterns refuse a second definition of a name. all[0] is read
  // unchecked, which relies on the reader delivering lines with at least one word.
  void Line(const ScriptLine& line) {
    const std::string& command = line.all[0];
    const int n = line.number;
    if (command == "title") return Title(line);
    if (command == "bpm") return Bpm(line);
    if (command == "seed") return Seed(line);
    if (command == "key") return Key(line);
    if (command == "meter") return Meter(line);
    if (command == "length") return Length(line);
    if (command == "loop") {
      song_.loop = true;
      return;
    }
    if (command == "instrument") return AddInstrument(line);
    if (command == "layer") return AddLayer(line);
    if (command == "chords") return AddChords(line);
    if (command == "pattern") return AddPattern(line);
    if (command == "section") return AddSection(line);
    reader_.Error(n, "unknown command '" + command + "'");
  }

  // The count includes the command word, so "bpm 124" has two words. A key=value option also fails
  // the test, since the commands that call this take none.
  bool Arity(const ScriptLine& line, std::size_t words, const std::string& usage) {
    if (line.words.size() == words && line.options.empty()) return true;
    reader_.Error(line.number, "expected: " + usage);
    return false;
  }

  void Title(const ScriptLine& line) {
    if (Arity(line, 2, "title \"Name\"")) song_.title = line.words[1];
  }

  void Bpm(const ScriptLine& line) {
    if (!Arity(line, 2, "bpm NUMBER")) return;
    const auto v = reader_.Number(line.number, line.words[1], "bpm");
    if (!v) return;
    if (*v < 40.0 || *v > 300.0) return reader_.Error(line.number, "bpm must lie between 40 and 300");
    // Decimals are counted in the text, because the parsed double no longer shows how many were
    // typed. For 120.1234 the dot is at 3 and the size is 8, which leaves 4 digits and is refused
    // rather than rounded away.
    const std::size_t dot = line.words[1].find('.');
    if (dot != std::string::npos && line.words[1].size() - dot - 1 > 3)
      return reader_.Error(line.number, "bpm may have at most three decimals");
    // The tempo is kept in whole thousandths: 124.5 becomes 124500. Adding 0.5 before floor rounds
    // to nearest, so a product that lands a hair below a whole number is not cut to the one
    // beneath it.
    song_.bpmMilli = static_cast<std::int64_t>(std::floor(*v * 1000.0 + 0.5));
    haveBpm_ = true;
  }

  void Seed(const ScriptLine& line) {
    if (!Arity(line, 2, "seed NUMBER")) return;
    const auto v = reader_.Integer(line.number, line.words[1], "seed");
    // The step through 32 bits keeps a negative seed from sign-extending: -1 becomes 4294967295,
    // not a value with all 64 bits set.
    if (v) song_.seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(*v));
  }

  void Key(const ScriptLine& line) {
    if (!Arity(line, 3, "key TONIC MODE (e.g. key A minor)")) return;
    const auto key = MusicTheory::Key(line.words[1], line.words[2]);
    if (!key) return reader_.Error(line.number, "unknown key '" + line.words[1] + " " + line.words[2] + "'");
    song_.key = *key;
  }

  void Meter(const ScriptLine& line) {
    if (!Arity(line, 2, "meter BEATS")) return;
    const auto v = reader_.Integer(line.number, line.words[1], "meter");
    if (v && (*v < 1 || *v > 16)) return reader_.Error(line.number, "meter must lie between 1 and 16");
    if (v) song_.beatsPerBar = *v;
  }

  void Length(const ScriptLine& line) {
    // A wrong word count has been reported by Arity, while a wrong unit passes it with three words
    // and gets its message here.
    if (!Arity(line, 3, "length N beats") || line.words[2] != "beats") {
      if (line.words.size() == 3) reader_.Error(line.number, "length is counted in beats: length N beats");
      return;
    }
    const auto v = reader_.Integer(line.number, line.words[1], "length");
    if (v && *v < 1) return reader_.Error(line.number, "length must be at least one beat");
    if (v && *v > kMaxBars * 16) return reader_.Error(line.number, "length must be at most " + std::to_string(kMaxBars * 16) + " beats");
    if (v) {
      song_.lengthBeats = *v;
      // Doubles as the sign that a valid length was read: Finish takes 0 to mean none and attaches
      // its mismatch and duration errors to this line.
      lengthLine_ = line.number;
    }
  }

  void AddInstrument(const ScriptLine& line) {
    if (line.words.size() != 3) return reader_.Error(line.number, "expected: instrument NAME KIND [setting=value ...]");
    const std::string& name = line.words[1];
    if (instruments_.count(name)) return reader_.Error(line.number, "instrument '" + name + "' is defined twice");
    std::optional<Instrument> instrument;
    // These two start from a bare Instrument instead of a preset. They differ in being pitched or
    // not, which later decides the step characters AddPattern accepts.
    if (line.words[2] == "custom" || line.words[2] == "tone") {
      instrument = Instrument{};
      instrument->pitched = line.words[2] == "tone";
      instrument->kind = line.words[2];
    } else {
      instrument = InstrumentPresets::Make(line.words[2]);
    }
    if (!instrument) {
      std::string kinds;
      for (const auto& k : InstrumentPresets::Kinds()) kinds += (kinds.empty() ? "" : ", ") + k;
      return reader_.Error(line.number, "unknown instrument kind '" + line.words[2] + "' (" + kinds + ", custom, tone)");
    }
    instrument->name = name;
    // Macros act on the layers present at this moment, which for a preset are its own. Layers
    // added by the layer lines that follow are not touched by these settings.
    for (const auto& [key, value] : line.options) InstrumentOption(*instrument, key, value, line.number);
    // The size before push_back is the index the new instrument is about to get. An index stays
    // valid when the vector grows, which a pointer would not.
    instruments_[name] = static_cast<int>(song_.instruments.size());
    song_.instruments.push_back(std::move(*instrument));
  }

  void InstrumentOption(Instrument& instrument, const std::string& key, const std::string& value, int n) {
    if (key == "gain" || key == "pan" || key == "send") {
      const auto v = reader_.Number(n, value, key);
      if (!v) return;
      if ((key == "pan" && (*v < -1 || *v > 1)) || (key != "pan" && (*v < 0 || *v > 4)))
        return reader_.Error(n, key + "=" + value + " is out of range");
      (key == "gain" ? instrument.gain : key == "pan" ? instrument.pan : instrument.send) = *v;
      return;
    }
    if (key == "octave" || key == "variations") {
      const auto v = reader_.Integer(n, value, key);
      if (!v) return;
      if ((key == "octave" && (*v < 0 || *v > 8)) || (key == "variations" && (*v < 1 || *v > 16)))
        return reader_.Error(n, key + "=" + value + " is out of range");
      (key == "octave" ? instrument.octave : instrument.variations) = *v;
      return;
    }
    // Keys not handled above are offered to the macros shared with sound scripts; a false result
    // is taken to mean that the key is unknown.
    if (!LayerOptions::ApplyMacro(instrument.layers, key, value, reader_, n))
      reader_.Error(n, "unknown instrument setting '" + key + "'");
  }

  void AddLayer(const ScriptLine& line) {
    // The layer joins the newest instrument. If the instrument line above it was refused, it lands
    // on an earlier one, which does not change the outcome because that error already withholds
    // the song.
    if (song_.instruments.empty()) return reader_.Error(line.number, "layer before any instrument");
    if (line.words.size() != 1) return reader_.Error(line.number, "expected: layer setting=value ...");
    VoiceLayer layer;
    for (const auto& [key, value] : line.options) LayerOptions::ApplyField(layer, key, value, reader_, line.number);
    song_.instruments.back().layers.push_back(layer);
  }

  void AddChords(const ScriptLine& line) {
    if (line.words.size() < 3 || !line.options.empty())
      return reader_.Error(line.number, "expected: chords NAME CHORD [CHORD*N ...]");
    const std::string& name = line.words[1];
    if (progressions_.count(name)) return reader_.Error(line.number, "chords '" + name + "' are defined twice");
    ChordProgression progression{name, {}};
    // Repeats are written out so that the list holds one entry per bar: "Am F C G*2" gives the
    // five bars Am F C G G.
    for (std::size_t i = 2; i < line.words.size(); ++i) {
      std::string word = line.words[i];
      int repeat = 1;
      // In "G*2" the star is at 1, so "2" is read as the count and ParseChord gets "G" alone.
      if (const auto star = word.find('*'); star != std::string::npos) {
        const auto r = reader_.Integer(line.number, word.substr(star + 1), "chord repeat");
        if (!r) return;
        if (*r < 1 || *r > 64) return reader_.Error(line.number, "chord repeat must lie between 1 and 64");
        repeat = *r;
        word = word.substr(0, star);
      }
      const auto chord = MusicTheory::ParseChord(word);
      if (!chord) return reader_.Error(line.number, "unknown chord '" + word + "'");
      for (int r = 0; r < repeat; ++r) progression.bars.push_back(*chord);
    }
    progressions_[name] = static_cast<int>(song_.progressions.size());
    song_.progressions.push_back(std::move(progression));
  }

  void AddPattern(const ScriptLine& line) {
    if (line.words.size() < 4) return reader_.Error(line.number, "expected: pattern NAME INSTRUMENT [options] STEPS");
    const std::string& name = line.words[1];
    if (patterns_.count(name)) return reader_.Error(line.number, "pattern '" + name + "' is defined twice");
    const auto inst = instruments_.find(line.words[2]);
    if (inst == instruments_.end())
      return reader_.Error(line.number, "pattern '" + name + "' uses unknown instrument '" + line.words[2] + "'");
    Pattern pattern;
    pattern.name = name;
    pattern.instrument = inst->second;
    // A bad option value is reported without leaving, so the other options and the steps are still
    // checked and one line can show several errors.
    for (const auto& [key, value] : line.options) {
      if (key == "steps") {
        const auto v = reader_.Integer(line.number, value, "steps");
        if (v && (*v < 1 || *v > 64)) reader_.Error(line.number, "steps must lie between 1 and 64");
        else if (v) pattern.stepsPerBar = *v;
      } else if (key == "rel") {
        if (value != "key" && value != "chord") reader_.Error(line.number, "rel must be key or chord");
        pattern.keyRelative = value == "key";
      } else if (key == "octave") {
        const auto v = reader_.Integer(line.number, value, "octave");
        if (v && (*v < -4 || *v > 4)) reader_.Error(line.number, "octave shift must lie between -4 and 4");
        else if (v) pattern.octaveShift = *v;
      } else if (key == "once") {
        if (value != "yes" && value != "no") reader_.Error(line.number, "once must be yes or no");
        pattern.once = value == "yes";
      } else if (key == "gain") {
        const auto v = reader_.Number(line.number, value, "gain");
        if (v && (*v < 0 || *v > 4)) reader_.Error(line.number, "gain must lie between 0 and 4");
        else if (v) pattern.gain = static_cast<float>(*v);
      } else {
        reader_.Error(line.number, "unknown pattern setting '" + key + "'");
      }
    }
    // The instrument decides the step alphabet, which is why it must be defined by now: x is
    // refused for a pitched one and c for a drum or effect.
    const bool pitched = song_.instruments[pattern.instrument].pitched;
    // The remaining words are joined and '|' is dropped, so "x... x..." and "x...|x..." give the
    // same eight steps.
    for (std::size_t i = 3; i < line.words.size(); ++i) {
      for (char c : line.words[i]) {
        if (c == '|') continue;
        if (pitched ? !IsPitchedStep(c) : !IsDrumStep(c)) {
          return reader_.Error(line.number, std::string("step '") + c + "' cannot be played by " +
                                                (pitched ? "pitched" : "drum or effect") + " instrument '" +
                                                line.words[2] + "'");
        }
        pattern.steps += c;
      }
    }
    if (pattern.steps.empty()) return reader_.Error(line.number, "pattern '" + name + "' has no steps");
    // Grouping marks are gone by now, so a pattern written as "|-" is caught as well.
    if (pattern.steps[0] == '-')
      return reader_.Error(line.number, "pattern '" + name + "' starts with a hold: there is no note to hold");
    patterns_[name] = static_cast<int>(song_.patterns.size());
    // Must stay parallel to song_.patterns: both gain one entry per accepted pattern, and
    // AddSection indexes both with the same number.
    patternPitched_.push_back(pitched);
    song_.patterns.push_back(std::move(pattern));
  }

  void AddSection(const ScriptLine& line) {
    // section NAME beat N bars N [chords=NAME] USES...
    if (line.words.size() < 6 || line.words[2] != "beat" || line.words[4] != "bars")
      return reader_.Error(line.number, "expected: section NAME beat START bars COUNT [chords=NAME] PATTERN[@BAR] ...");
    // Six words are enough to get here, so a section may list no patterns and still take up its
    // bars.
    SongSection section;
    section.name = line.words[1];
    const auto start = reader_.Integer(line.number, line.words[3], "section start");
    const auto bars = reader_.Integer(line.number, line.words[5], "section bars");
    if (!start || !bars) return;
    if (*bars < 1) return reader_.Error(line.number, "a section needs at least one bar");
    // Far beyond the longest song, and small enough that beat sums cannot overflow.
    if (*bars > kMaxBars || *start < 0 || *start > kMaxBars * 16)
      return reader_.Error(line.number, "section '" + section.name + "' lies beyond the longest song");
    section.startBeat = *start;
    section.bars = *bars;
    // Sections follow each other without gap or overlap, the first one at beat 0. After a mismatch
    // the count goes on from the start this line states, so one wrong start does not make the
    // later sections fail too.
    if (section.startBeat != nextBeat_) {
      reader_.Error(line.number, "section '" + section.name + "' starts at beat " + std::to_string(section.startBeat) +
                                     " but the sections before it end at beat " + std::to_string(nextBeat_));
    }
    // With 4 beats per bar, 16 bars from beat 64 end at 128. The meter read so far is used, so a
    // meter line belongs above the first section. At the limits checked above the sum is 1600000 +
    // 100000 * 16 = 3200000, well inside an int.
    nextBeat_ = section.startBeat + section.bars * song_.beatsPerBar;
    // chords= is resolved before the patterns because the check on each use reads
    // section.progression.
    for (const auto& [key, value] : line.options) {
      if (key != "chords") {
        reader_.Error(line.number, "unknown section setting '" + key + "'");
        continue;
      }
      const auto it = progressions_.find(value);
      if (it == progressions_.end()) reader_.Error(line.number, "section '" + section.name + "' uses unknown chords '" + value + "'");
      else section.progression = it->second;
    }
    for (std::size_t i = 6; i < line.words.size(); ++i) {
      std::string name = line.words[i];
      PatternUse use;
      if (const auto at = name.find('@'); at != std::string::npos) {
        const auto bar = reader_.Integer(line.number, name.substr(at + 1), "pattern start bar");
        if (!bar) continue;
        // Bars count from 0 within the section: of 16 bars, @15 is the last valid start and @16 is
        // refused.
        if (*bar < 0 || *bar >= section.bars) {
          reader_.Error(line.number, "pattern start bar " + std::to_string(*bar) + " lies outside section '" + section.name + "'");
          continue;
        }
        use.fromBar = *bar;
        name = name.substr(0, at);
      }
      const auto it = patterns_.find(name);
      if (it == patterns_.end()) {
        reader_.Error(line.number, "section '" + section.name + "' uses unknown pattern '" + name + "'");
        continue;
      }
      use.pattern = it->second;
      // Chord-relative degrees have no pitch without a progression; a negative index means none
      // was set. Drum patterns and rel=key patterns do not need one, so a section made of those
      // may leave out chords=.
      if (patternPitched_[use.pattern] && section.progression < 0 && !song_.patterns[use.pattern].keyRelative) {
        reader_.Error(line.number, "section '" + section.name + "' plays pattern '" + name +
                                       "' over chords but names no chords=");
      }
      section.uses.push_back(use);
    }
    song_.sections.push_back(std::move(section));
  }

  void Finish() {
    // Missing sections are reported at the end of the script. A script without lines has no last
    // one to ask, hence the 1.
    const int last = reader_.Lines().empty() ? 1 : reader_.Lines().back().number;
    if (!haveBpm_) reader_.Error(1, "the song has no bpm line");
    if (song_.sections.empty()) reader_.Error(last, "the song has no sections");
    if (lengthLine_ == 0) {
      reader_.Error(1, "the song has no length line");
    } else if (!song_.sections.empty() && nextBeat_ != song_.lengthBeats) {
      reader_.Error(lengthLine_, "length says " + std::to_string(song_.lengthBeats) + " beats but the sections add up to " +
                                     std::to_string(nextBeat_));
    }
    // The duration is tested only once both a tempo and a length were read; otherwise the errors
    // above already explain the failure.
    if (lengthLine_ != 0 && haveBpm_ && song_.Seconds() > kMaxSongSeconds) {
      reader_.Error(lengthLine_, "the song would last " + std::to_string(static_cast<int>(song_.Seconds())) +
                                     " s; at most " + std::to_string(static_cast<int>(kMaxSongSeconds)) + " s");
    }
    // A script without a title is named after its file: songs/neon.song gives "neon".
    if (song_.title.empty()) song_.title = std::filesystem::path(song_.file).stem().string();
  }

  ScriptReader reader_;
  Song song_;
  bool haveBpm_ = false;
  int lengthLine_ = 0;
  // The beat at which the next section must start; after the last section, the total that length
  // has to match.
  int nextBeat_ = 0;
  // Name to index in the matching vector of song_. The maps are separate, so a pattern may share
  // its name with an instrument.
  std::map<std::string, int> instruments_, progressions_, patterns_;
  std::vector<bool> patternPitched_;
};

}  // namespace

SongParse SongScript::Parse(std::string_view text, const std::string& fileName) {
  return SongBuilder(text, fileName).Build();
}

// The path serves as the file name, so parse messages carry it. An unreadable file gives one error
// and no song, and goes through the same logging as parse errors.
SongParse SongScript::Load(const std::filesystem::path& path) {
  const auto text = platform::Files::ReadText(path);
  SongParse result;
  if (!text) {
    result.errors.push_back(path.string() + ": cannot be read");
  } else {
    result = Parse(*text, path.string());
  }
  for (const std::string& error : result.errors) platform::Log::Error(error);
  return result;
}

}  // namespace bb::synth
