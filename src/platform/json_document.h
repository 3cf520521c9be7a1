#pragma once
// Reading of the engine's own JSON data files (clips, graphs, figures): each is
// one object; a malformed document or a field of the wrong type gives no value
// and the reason.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bb::platform {

template <class T, class Read>
std::optional<T> ReadJsonObject(std::string_view text, std::string* error, Read read) {
  std::string scratch;
  if (!error) error = &scratch;
  try {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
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
