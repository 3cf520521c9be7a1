/*
 * Picks the English or localized text, then fills its numbered marks one argument at a time.
 */
#include "level/play_text.h"

#include "platform/localization.h"

namespace bb {

std::string PlayText(std::string_view key, std::string_view english, std::initializer_list<std::string_view> args) {
  using platform::Localization;
  std::string text = Localization::CurrentLanguage().empty() ? std::string(english) : Localization::Get(key);
  std::size_t index = 0;
  for (std::string_view arg : args) {
    const std::string mark = "{" + std::to_string(index++) + "}";
    // Searching resumes past the inserted text, so an argument containing its own mark cannot loop
    // forever.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + arg.size())) {
      text.replace(at, mark.size(), arg);
    }
  }
  return text;
}

}  // namespace bb
