#pragma once
// Shows the localized text of `key` on the Label, Button or Toggle of its object, at
// start and on every language switch; `prefix` and `suffix` go around it as
// they stand (a number after "level_rank", say).

#include <string>

#include "platform/game_object.h"
#include "platform/language_listener.h"

namespace bb::platform {

class LocalizedText : public Behaviour, public LanguageListener {
 public:
  std::string key;
  std::string prefix;
  std::string suffix;

  // Adds one to `object` and shows its text at once.
  static LocalizedText* Bind(GameObject& object, std::string key, std::string prefix = {},
                             std::string suffix = {});
  void Refresh();
  void ChangedLanguage(const std::string& language) override;

 protected:
  void Start() override { Refresh(); }
};

// A picture bound to a name: the Image `target` shows the resource
// "Languages/Assets/<language>/<name>" at start and on every switch.
class LocalizedAsset : public Behaviour, public LanguageListener {
 public:
  std::string name;
  Component* target = nullptr;

  void Refresh();
  void ChangedLanguage(const std::string& language) override;

 protected:
  void Start() override { Refresh(); }
};

}  // namespace bb::platform
