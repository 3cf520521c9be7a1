#pragma once
// A clip: keyframed tracks for the parts of a cut-out figure, read from a JSON
// data file. A track names a part by its path below the animated object
// ("body/arm_l"; "" for the object itself) and a property:
//   "x", "y", "rotation", "scaleX", "scaleY", "scale"   numbers, interpolated linearly
//   "color" [r, g, b, a], "alpha"                       interpolated (on the part's graphic)
//   "picture" "sprites/demo/head_blink"                 swapped (held until the next key)
//   "active" true / false                               switched
// Keys are [time, value] pairs in seconds, sorted by time. Events are named
// points in time the animator announces when it passes them.
//
//   {"length": 1.0, "loop": true,
//    "tracks": [{"path": "body/arm_l", "property": "rotation", "keys": [[0, 0], [0.5, 40], [1, 0]]}],
//    "events": [{"time": 1.0, "name": "OnWaveEnd"}]}

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace bb::platform {

class GameObject;

struct ClipKey {
  float time = 0;
  std::variant<float, Color, std::string, bool> value;
};

struct ClipTrack {
  std::string path;
  std::string property;
  std::vector<ClipKey> keys;
};

struct ClipEvent {
  float time = 0;
  std::string name;
};

class AnimationClip {
 public:
  std::string name;
  // Seconds, kMinLength to kMaxLength.
  float length = 1;
  bool loop = true;
  static constexpr float kMinLength = 0.001f;
  static constexpr float kMaxLength = 3600.0f;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;

  // Parses a clip; on failure returns nothing and says why in `error`.
  static std::optional<AnimationClip> Parse(std::string_view json, std::string* error);
  // A clip from the resources ("animations/demo/wave" finds animations/demo/wave.json),
  // loaded once; failures are logged and give nothing.
  static std::shared_ptr<const AnimationClip> Load(std::string_view resourcePath);

  // Sets every track's value at `time` on the parts below `root`.
  void Apply(GameObject& root, float time) const;

 private:
  static std::optional<AnimationClip> ParseDocument(const nlohmann::json& doc, std::string* error);
};

// The object at a slash-separated path of child names below `root`.
GameObject* FindPath(GameObject& root, std::string_view path);

}  // namespace bb::platform
