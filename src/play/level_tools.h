#pragma once
// The level documents' developer tools behind the game's command line. Each
// returns the process exit code (0, or 2 with the reason on stderr).

#include <filesystem>

namespace bb {

// --serialization-test: the resource Rating/default_enemy_set read and written
// back as default_enemy_set_new.xml in the data folder.
int RunSerializationTest();
// --write-samples DIR: DIR/sample_enemy_set.xml and DIR/sample_chunk_set.xml.
int RunWriteSamples(const std::filesystem::path& folder);

}  // namespace bb
