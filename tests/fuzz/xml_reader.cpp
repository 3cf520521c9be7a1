// Feeds arbitrary bytes to the XML record reader. Besides never crashing or
// hanging, whatever it accepts must write out and read back to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "meta/custom_track_info.h"
#include "meta/replay.h"
#include "platform/xml_record.h"
#include "play/local_score_table.h"

namespace {

template <class T>
void RoundTrip(std::string_view text) {
  const auto record = bb::platform::ReadXml<T>(text);
  if (!record) return;
  const std::string written = bb::platform::WriteXml(*record);
  bb::platform::XmlError error;
  const auto back = bb::platform::ReadXml<T>(written, &error);
  // NaN never equals itself, so compare the written forms.
  if (!back || bb::platform::WriteXml(*back) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<bb::Replay>(text);
  RoundTrip<bb::LevelEnemySet>(text);
  RoundTrip<bb::CustomTrackInfo>(text);
  // The game's own readers, with their range checks.
  (void)bb::LevelChunkSet::FromText(text);
  (void)bb::LevelEnemySet::FromText(text);
  const auto scores = bb::platform::ReadXmlList<bb::LocalScoreEntry>(text, "items");
  if (scores && !bb::platform::ReadXmlList<bb::LocalScoreEntry>(
                    bb::platform::WriteXmlList("items", *scores), "items")) {
    std::abort();
  }
  return 0;
}
