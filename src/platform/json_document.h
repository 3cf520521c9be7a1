#pragma once
// Reading of the engine's own JSON data files (clips, graphs, figures): each is
// one object; a malformed document or a field of the wrong type gives no value
// and the reason.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bb::platform {

// The one parser of every JSON text the game reads (data files, records,
// answers of web services): at most 16 MiB (kJsonMaxBytes), nested at most
// 256 deep (kJsonMaxDepth, checked before the parser runs), and every number
// finite and within the float range. False with the reason otherwise.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

template <class T, class Read>
std::optional<T> ReadJsonObject(std::string_view text, std::string* error, Read read) {
  std::string scratch;
  if (!error) error = &scratch;
  try {
    nlohmann::json doc;
    if (!ParseJsonText(text, doc, *error)) return std::nullopt;
    if (!doc.is_object()) {
      *error = "not a JSON object";
      return std::nullopt;
    }
    return read(doc, error);
  } catch (const nlohmann::json::exception& e) {
    *error = e.what();  // a field of the wrong type
    return std::nullopt;
  }
}

}  // namespace bb::platform
