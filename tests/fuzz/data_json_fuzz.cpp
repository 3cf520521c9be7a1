// Any bytes through every reader of the game's JSON files (clips, graphs,
// figures, arenas, the play scene's settings, the level list): an error or a
// value, never a crash, a hang or an allocation the document cannot justify.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "combat/arena_template.h"
#include "meta/builtin_levels.h"
#include "platform/animation_clip.h"
#include "platform/animation_graph.h"
#include "platform/figure_rig.h"
#include "platform/log.h"
#include "play/main_action_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    bb::platform::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)bb::platform::AnimationClip::Parse(text, &error);
  (void)bb::platform::AnimationGraph::Parse(text, &error);
  (void)bb::platform::FigureRig::Parse(text, &error);
  (void)bb::ArenaArt::FromText(text, &error);
  (void)bb::MainActionConfig::FromText(text, &error);
  (void)bb::BuiltinLevelList::FromText(text, &error);
  return 0;
}
