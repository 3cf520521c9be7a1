/*
 * Does the untemplated work behind the header's Load: fetching resource text, logging parse
 * failures and writing files.
 */
#include "level/level_document.h"

#include "platform/files.h"
#include "platform/log.h"

namespace bb::level_document {

using platform::Log;

std::optional<std::string> LoadText(const std::string& resourceName, Missing missing) {
  auto text = platform::Resources::LoadText(resourceName);
  // Only absence is reported here; text that exists but does not parse goes through LogReadError.
  if (!text && missing == Missing::Log) Log::Error("Not Load:" + resourceName);
  return text;
}

void LogReadError(const std::string& source, const platform::XmlError& error) {
  Log::Error("Cannot read " + source + ": " + error.Message());
}

bool Write(const std::filesystem::path& path, const std::string& text) {
  return platform::Files::WriteAtomic(path, text);  // which logs a failure
}

}  // namespace bb::level_document
