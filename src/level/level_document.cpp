#include "level/level_document.h"

#include "platform/files.h"
#include "platform/log.h"

namespace bb::level_document {

using platform::Log;

std::optional<std::string> LoadText(const std::string& resourceName, Missing missing) {
  auto text = platform::Resources::LoadText(resourceName);
  if (!text && missing == Missing::Log) Log::Error("Not Load:" + resourceName);
  return text;
}

void LogReadError(const std::string& source, const platform::XmlError& error) {
  Log::Error("Cannot read " + source + ": " + error.Message());
}

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::string error;
  if (platform::Files::WriteAtomic(path, text, &error)) return true;
  Log::Error("Cannot write " + path.string() + ": " + error);
  return false;
}

}  // namespace bb::level_document
