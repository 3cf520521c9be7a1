/*
 * Reads keyframed clips from JSON and poses a figure's parts from them at a given time. Load finds
 * the file, Parse checks it and puts keys and events in time order, and the finished clip is
 * shared as const through a cache. Apply walks the tracks, looks up each part below the root and
 * writes the sampled value to its transform, graphic or active flag. Sampling relies on what
 * parsing ensures: a track has at least one key, its keys are sorted, and each value has the type
 * its property calls for.
 */
#include "platform/animation_clip.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_document.h"
#include "platform/game_object.h"
#include "platform/graphic.h"
#include "platform/log.h"

namespace bb::platform {
namespace {

using nlohmann::json;

const char* const kNumberProperties[] = {"x", "y", "rotation", "scaleX", "scaleY", "scale", "alpha"};

bool IsNumberProperty(const std::string& p) {
  return std::find(std::begin(kNumberProperties), std::end(kNumberProperties), p) != std::end(kNumberProperties);
}

// The property decides which alternative of the variant is stored, and ApplyTrack asks for that
// same one with std::get, which throws on a mismatch. A new property therefore needs a branch in
// both places. The comma expressions set the message and yield false, so `error` must not be null.
bool ReadValue(const std::string& property, const json& v, ClipKey& key, std::string* error) {
  if (IsNumberProperty(property)) {
    if (!v.is_number()) return (*error = property + " needs numbers", false);
    key.value = v.get<float>();
  } else if (property == "color") {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return (*error = "color needs [r, g, b] or [r, g, b, a]", false);
    for (const auto& c : v)
      if (!c.is_number()) return (*error = "color needs numbers", false);
    // Three numbers mean an opaque colour: [1, 0.5, 0] is read with alpha 1.
    key.value = Color{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
  } else if (property == "picture") {
    if (!v.is_string()) return (*error = "picture needs a resource path", false);
    key.value = v.get<std::string>();
  } else if (property == "active") {
    if (!v.is_boolean()) return (*error = "active needs true or false", false);
    key.value = v.get<bool>();
  } else {
    return (*error = "unknown property '" + property + "'", false);
  }
  return true;
}

// Index of the last key at or before t (keys sorted), or -1.
int KeyAt(const std::vector<ClipKey>& keys, float t) {
  // upper_bound finds the first key later than t, and the one before it is wanted. With keys at 0,
  // 0.5 and 1, t = 0.5 finds index 2 and gives 1, while t = -0.1 finds index 0 and gives -1.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const ClipKey& k) { return x < k.time; });
  return static_cast<int>(it - keys.begin()) - 1;
}

// Only the float and Color versions are defined; properties of other types go through StepKey,
// since a path or a flag has no values in between.
template <class T>
T Interpolate(const std::vector<ClipKey>& keys, float t);

// Before the first key its value holds, and from the last key on the last value does, so a single
// key gives a constant. With keys [0, 0], [0.5, 40], [1, 0] and t = 0.25, i is 0, the span 0.5 and
// the fraction 0.5, which gives 20.
template <>
float Interpolate<float>(const std::vector<ClipKey>& keys, float t) {
  const int i = KeyAt(keys, t);
  if (i < 0) return std::get<float>(keys.front().value);
  if (i + 1 >= static_cast<int>(keys.size())) return std::get<float>(keys.back().value);
  const ClipKey& a = keys[static_cast<size_t>(i)];
  const ClipKey& b = keys[static_cast<size_t>(i + 1)];
  const float span = b.time - a.time;
  return Lerp(std::get<float>(a.value), std::get<float>(b.value), span > 0 ? (t - a.time) / span : 1.0f);
}

template <>
Color Interpolate<Color>(const std::vector<ClipKey>& keys, float t) {
  const int i = KeyAt(keys, t);
  if (i < 0) return std::get<Color>(keys.front().value);
  if (i + 1 >= static_cast<int>(keys.size())) return std::get<Color>(keys.back().value);
  const ClipKey& a = keys[static_cast<size_t>(i)];
  const ClipKey& b = keys[static_cast<size_t>(i + 1)];
  const float span = b.time - a.time;
  const float u = span > 0 ? (t - a.time) / span : 1.0f;
  const Color ca = std::get<Color>(a.value), cb = std::get<Color>(b.value);
  return {Lerp(ca.r, cb.r, u), Lerp(ca.g, cb.g, u), Lerp(ca.b, cb.b, u), Lerp(ca.a, cb.a, u)};
}

const ClipKey& StepKey(const std::vector<ClipKey>& keys, float t) {
  const int i = KeyAt(keys, t);
  // A time before the first key gives -1, which is raised to 0 so that the first key applies
  // early.
  return keys[static_cast<size_t>(std::max(0, i))];
}

void ApplyTrack(const ClipTrack& track, GameObject& part, float t) {
  Transform& tr = part.transform();
  const std::string& p = track.property;
  if (p == "x") tr.localPosition.x = Interpolate<float>(track.keys, t);
  else if (p == "y") tr.localPosition.y = Interpolate<float>(track.keys, t);
  else if (p == "rotation") tr.localRotation = Interpolate<float>(track.keys, t);
  else if (p == "scaleX") tr.localScale.x = Interpolate<float>(track.keys, t);
  else if (p == "scaleY") tr.localScale.y = Interpolate<float>(track.keys, t);
  else if (p == "scale") tr.localScale.x = tr.localScale.y = Interpolate<float>(track.keys, t);
  else if (p == "active") part.SetActive(std::get<bool>(StepKey(track.keys, t).value));
  else if (auto* g = part.GetComponent<Graphic>()) {
    // A part without a graphic ignores these three. "color" also sets the alpha, so an "alpha"
    // track on the same part has an effect only when it comes after the "color" track in the clip.
    if (p == "color") g->color = Interpolate<Color>(track.keys, t);
    else if (p == "alpha") g->color.a = Interpolate<float>(track.keys, t);
    else if (p == "picture") g->picture = std::get<std::string>(StepKey(track.keys, t).value);
  }
}

}  // namespace

GameObject* FindPath(GameObject& root, std::string_view path) {
  GameObject* at = &root;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    at = at->FindChild(path.substr(0, slash));
    // "body/arm_l" looks up "body" in the first turn and leaves "arm_l" for the second. After the
    // last name the path becomes empty, which ends the loop; a name that is not found ends it with
    // null.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

std::optional<AnimationClip> AnimationClip::Parse(std::string_view text, std::string* error) {
  return ReadJsonObject<AnimationClip>(text, error, &AnimationClip::ParseDocument);
}

std::optional<AnimationClip> AnimationClip::ParseDocument(const json& doc, std::string* error) {
  AnimationClip clip;
  clip.length = doc.value("length", 1.0f);
  clip.loop = doc.value("loop", true);
  // The range is tested in negated form so that a NaN, which fails every comparison, is refused
  // too.
  if (!(clip.length >= kMinLength && clip.length <= kMaxLength)) {
    *error = "length must lie between 0.001 and 3600 s";
    return std::nullopt;
  }
  for (const auto& t : doc.value("tracks", json::array())) {
    ClipTrack track;
    track.path = t.value("path", "");
    track.property = t.value("property", "");
    const json keys = t.value("keys", json::array());
    // A track without "keys" ends here like one with an empty list. Interpolate and StepKey read
    // the first key unchecked, so no empty track may get past this point.
    if (!keys.is_array() || keys.empty()) {
      *error = "track '" + track.path + "' " + track.property + " has no keys";
      return std::nullopt;
    }
    for (const auto& k : keys) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
        *error = "a key is [time, value]";
        return std::nullopt;
      }
      ClipKey key;
      key.time = k[0].get<float>();
      if (!ReadValue(track.property, k[1], key, error)) return std::nullopt;
      track.keys.push_back(std::move(key));
    }
    // KeyAt's binary search needs this order. Keys of equal time stay in file order, and the last
    // of them wins from that time on, so two keys at 0.5 make a sudden jump.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    clip.tracks.push_back(std::move(track));
  }
  for (const auto& e : doc.value("events", json::array())) {
    if (!e.is_object() || !e.contains("name")) {
      *error = "an event needs a name";
      return std::nullopt;
    }
    clip.events.push_back({e.value("time", 0.0f), e.value("name", "")});
  }
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view resourcePath) {
  // Keyed by the file found (or the asked path when none is), failures too, so
  // a missing clip is reported once and not at every state change.
  static std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> cache;
  const auto path = Resources::FindText(resourcePath);
  // The "?" keeps a path that was asked for and not found apart from the paths of real files.
  const std::string key = path ? path->string() : "?" + std::string(resourcePath);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const AnimationClip> result;
  const auto text = path ? Files::ReadText(*path) : std::nullopt;
  if (!text) {
    Log::Error("Animation clip not found: " + std::string(resourcePath));
  } else {
    std::string error;
    if (auto clip = Parse(*text, &error)) {
      // The name has to be set before the clip moves into the shared pointer, which is const from
      // then on.
      clip->name = std::string(resourcePath);
      result = std::make_shared<const AnimationClip>(std::move(*clip));
    } else {
      Log::Error("Animation clip " + std::string(resourcePath) + " is unreadable: " + error);
    }
  }
  cache.emplace(key, result);
  return result;
}

// Neither `length` nor `loop` is looked at here: the caller wraps the time, and a time past the
// end simply holds the last keys. Paths are looked up anew in each call, and a track whose part is
// missing is skipped.
void AnimationClip::Apply(GameObject& root, float time) const {
  for (const auto& track : tracks)
    if (GameObject* part = FindPath(root, track.path)) ApplyTrack(track, *part, time);
}

}  // namespace bb::platform
