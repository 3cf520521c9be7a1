#pragma once
// Reading and writing shared by the two level documents: built-in ones are
// looked up by the level-file rule and their failures logged.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "level/level_resource.h"
#include "platform/xml_record.h"

namespace bb::level_document {

enum class Missing { Log, Quiet };

// The resource's text; nothing when it does not exist, with "Not Load:" and
// the resource name logged unless `missing` is Quiet.
std::optional<std::string> LoadText(const std::string& resourceName, Missing missing);
void LogReadError(const std::string& source, const platform::XmlError& error);
// Atomic; a failure is logged with its reason.
bool Write(const std::filesystem::path& path, const std::string& text);

template <platform::Record T>
std::optional<T> Load(std::string_view fileName, Missing missing, platform::XmlError* error) {
  const std::string resource = LevelResourceName(fileName);
  const auto text = LoadText(resource, missing);
  if (!text) {
    if (error) *error = {0, "no resource " + resource};
    return std::nullopt;
  }
  platform::XmlError local;
  platform::XmlError& err = error ? *error : local;
  auto record = platform::ReadXml<T>(*text, &err);
  if (!record) LogReadError(resource, err);
  return record;
}

}  // namespace bb::level_document
