#pragma once
// Scripts that show localized things derive from this as well as from
// Behaviour: a language switch calls ChangedLanguage on every component of the
// scene's objects that has it; the rest ignore the switch.

#include <string>

namespace bb::platform {

class LanguageListener {
 public:
  virtual ~LanguageListener() = default;
  virtual void ChangedLanguage(const std::string& language) = 0;
};

}  // namespace bb::platform
