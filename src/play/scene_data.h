#pragma once
// A scene's designer data, data/scenes/<file> among the resources, read into
// its record; a missing or malformed file is logged and gives nothing.

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/json_record.h"
#include "platform/log.h"

namespace bb {

template <class T>
std::optional<T> LoadSceneData(const std::string& file) {
  const auto path = platform::Paths::ResourcesFolder() / "scenes" / file;
  const auto text = platform::Files::ReadText(path);
  if (!text) {
    platform::Log::Error("Not Load: " + path.string());
    return std::nullopt;
  }
  std::string error;
  auto data = platform::ReadJson<T>(*text, &error);
  if (!data) platform::Log::Error(file + ": " + error);
  return data;
}

}  // namespace bb
