/*
 * Builds the files of one event from a song on disk: an enemy set, a chunk sequence, an info
 * document and the list that names the event. Make checks the plan, then runs the custom-song
 * preparation in a headless engine, which leaves tempo, clip and analysis in the level manager's
 * current track. SequenceFromLoudness walks that analysis from start to end and turns it into a
 * fixed order of difficulties. The first failure ends the run with its reason in `why`.
 */
#include "meta/tournament_maker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "analysis/song_analyzer.h"
#include "level/level_document.h"
#include "meta/builtin_levels.h"
#include "meta/tournament.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/xml_record.h"
#include "play/custom_song.h"
#include "play/level_manager.h"

namespace bb {
namespace {

// Mean number of spawn entries in a level's chunks, each entry counting as one beat: chunks of 4
// and 8 entries give 6. A level without chunks gives 0 instead of dividing by zero.
double ChunkBeats(const IntensityLevel& level) {
  std::size_t beats = 0;
  for (const EnemyChunk& chunk : level.enemyChunkList) beats += chunk.spawnList.size();
  return level.enemyChunkList.empty() ? 0 : static_cast<double>(beats) / level.enemyChunkList.size();
}

// The intensity levels a custom run of the song would visit, chunk by chunk:
// at each chunk's start the loudness of its next 30 frames picks the level
// whose range holds it (the last such), and a stretch no level holds keeps
// the level before it.
LevelChunkSet SequenceFromLoudness(const LevelEnemySet& set, std::span<const float> smooth, float frameSeconds,
                                   float bpm, double songSeconds) {
  LevelChunkSet chunks;
  const IntensityLevel* current = nullptr;
  double t = 0;
  // The cap bounds the sequence when the step is tiny against the song's length, as with an
  // extreme tempo.
  while (t < songSeconds && chunks.difficultySequence.size() < 100000) {
    const float magnitude =
        NextChunkLoudness(smooth, static_cast<int>(t / frameSeconds), static_cast<int>(smooth.size()));
    for (const IntensityLevel& level : set.intesityLevelList)
      if (level.Contains(magnitude) && !level.enemyChunkList.empty()) current = &level;
    // Before the first match there is no earlier level to keep, so the first level that has chunks
    // stands in.
    if (!current) {
      for (const IntensityLevel& level : set.intesityLevelList)
        if (!level.enemyChunkList.empty()) {
          current = &level;
          break;
        }
    }
    if (!current) break;
    chunks.difficultySequence.push_back(current->difficulty);
    const double beatSeconds = 60.0 / bpm / (current->doubleTempo ? 2.0 : 1.0);
    // At 120 bpm a beat is 0.5 s, or 0.25 s in double tempo, so a level averaging 8 beats moves t
    // on by 4 s or 2 s. The floor of one beat keeps t moving when the spawn lists are empty.
    t += std::max(1.0, ChunkBeats(*current)) * beatSeconds;
  }
  return chunks;
}

}  // namespace

std::string TournamentMaker::EventName(const std::string& title) {
  std::string name;
  for (const char c : title) {
    // The character classification functions are undefined for negative values, hence the unsigned
    // char; the 0x80 test drops non-ASCII letters whatever the locale.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      name += static_cast<char>(std::tolower(u));
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // A title with no ASCII letter or digit leaves nothing, and the files still need a prefix.
  return name.empty() ? "tournament" : name;
}

bool TournamentMaker::Make(const TournamentPlan& plan, std::string* why) {
  const auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (plan.title.empty()) return fail("the tournament needs a title (--title)");
  if (!tournament::ParseEndTime(plan.endTime))
    return fail("the end time \"" + plan.endTime + "\" is not dd/MM/yyyy H:mm (for example 31/01/2027 18:00)");
  if (plan.outFolder.empty()) return fail("the tournament needs a folder to write to (--out)");
  std::error_code error;
  // The return value is false for a folder that already exists, so only the error code tells a
  // failure.
  std::filesystem::create_directories(plan.outFolder, error);
  if (error) return fail("cannot make the folder " + plan.outFolder.string() + ": " + error.message());

  const auto list = BuiltinLevelList::Load();
  if (!list) return fail("the built-in level list cannot be read");
  const bool hard = plan.difficulty == Difficulty::Hard || plan.difficulty == Difficulty::Terror;
  const auto enemies = LevelEnemySet::Load(hard ? list->customTrack.enemySetFileHard : list->customTrack.enemySetFile);
  if (!enemies) return fail("the custom track's enemy set cannot be read");

  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 60.0));
  auto* level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
  int shown = -1;
  const bool ready = CustomSong::Prepare(
      engine, plan.songPath,
      [&shown](float done) {
        const int percent = static_cast<int>(done * 100);
        // Prints once per ten percent: after 20, 23 is skipped and 31 is shown. The starting -1
        // divides to 0, so nothing is printed below 10%.
        if (percent / 10 == shown / 10) return;
        shown = percent;
        std::fprintf(stderr, "Analysing the song: %d%%\n", percent);
      },
      why);
  // Prepare was given `why` itself, so going through fail here would overwrite its reason.
  if (!ready) return false;
  const TrackInfo& track = level->currentTrack;
  const auto* analysisObject = engine.Find("CustomSongAnalysis");
  const auto* analyzer = analysisObject ? analysisObject->GetComponent<analysis::SongAnalyzer>() : nullptr;
  if (!analyzer || !track.clip || !track.analysis) return fail("the song's analysis did not finish");
  const double seconds = track.clip->length();
  const LevelChunkSet chunks =
      SequenceFromLoudness(*enemies, track.analysis->magnitudeSmooth(), analyzer->frameLength(), track.bpm, seconds);
  if (chunks.difficultySequence.empty()) return fail("the custom track's enemy set has no chunks to play");

  const std::string name = EventName(plan.title);
  TournamentInfo info;
  info.title = plan.title;
  info.trackName = std::filesystem::path(plan.songPath).stem().string();
  info.bpm = track.bpm;
  info.songLength = static_cast<float>(seconds);
  info.leaderboardName = "tournament_" + name;
  info.endTime = plan.endTime;
  info.cardImage = "Cards/tournament";
  info.cardIcon = "Cards/icon_star";
  info.difficulty = plan.difficulty;
  info.minRank = plan.minRank;
  info.maxRank = plan.maxRank;
  info.firstBadge = "gold";
  info.secondBadge = "silver";
  info.thirdBadge = "bronze";

  const auto write = [&](const std::string& file, const std::string& text) {
    if (level_document::Write(plan.outFolder / file, text)) return true;
    if (why) *why = "cannot write " + (plan.outFolder / file).string();
    return false;
  };
  TournamentList names;
  names.names.push_back(name);
  // The list goes last and the chain stops at the first failed write, so this run lists the event
  // only after its three documents were written. Files written before a failure stay in the
  // folder.
  if (!write(name + "_enemy_set.xml", platform::WriteXml(*enemies)) ||
      !write(name + "_chunk_set.xml", platform::WriteXml(chunks)) ||
      !write(name + "_info.xml", platform::WriteXml(info)) || !write(kListFile, platform::WriteXml(names)))
    return false;
  std::fprintf(stderr, "Tournament \"%s\": %s, %.3f s at %s bpm, %zu chunks, ends %s UTC\n", plan.title.c_str(),
               info.trackName.c_str(), seconds, platform::FormatXmlFloat(track.bpm).c_str(),
               chunks.difficultySequence.size(), plan.endTime.c_str());
  std::fprintf(stderr, "Serve %s and set the tournament list address to <where it is served>/%s\n",
               plan.outFolder.string().c_str(), kListFile);
  return true;
}

}  // namespace bb
