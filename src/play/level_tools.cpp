/*
 * Runs the two developer commands and turns their outcome into the process exit code. Each stops
 * at the first step that fails and reports it through Fail; otherwise it prints the paths it wrote
 * to stdout.
 */
#include "play/level_tools.h"

#include <cstdio>
#include <string>

#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "platform/files.h"
#include "play/level_manager.h"

namespace bb {
namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "beatbrawl: %s\n", why.c_str());
  return 2;
}

}  // namespace

int RunSerializationTest() {
  std::string error;
  if (!LevelManager::SerializationTest(&error)) return Fail(error);
  // Used only for the message, so the name has to match the one SerializationTest saves under.
  const auto written = platform::Paths::DataFolder() / "default_enemy_set_new.xml";
  std::printf("wrote %s\n", written.string().c_str());
  return 0;
}

int RunWriteSamples(const std::filesystem::path& folder) {
  const auto enemies = folder / "sample_enemy_set.xml";
  const auto chunks = folder / "sample_chunk_set.xml";
  if (!LevelEnemySet::WriteSample(enemies)) return Fail("cannot write " + enemies.string());
  if (!LevelChunkSet::WriteSample(chunks)) return Fail("cannot write " + chunks.string());
  std::printf("wrote %s\nwrote %s\n", enemies.string().c_str(), chunks.string().c_str());
  return 0;
}

}  // namespace bb
