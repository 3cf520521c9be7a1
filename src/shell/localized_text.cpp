/*
 * Puts translated texts and pictures on objects. Refresh looks up the current language and
 * overwrites what the widget shows; a language change simply runs it again.
 */
#include "shell/localized_text.h"

#include <typeinfo>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"
#include "shell/localization.h"

namespace bb {

void LocalizedText::Refresh() {
  // Without a key nothing is written, not even the prefix and suffix.
  if (key.empty()) return;
  const std::string text = prefix + Localization::Get(key) + suffix;
  if (auto* label = gameObject().GetComponent<platform::Label>()) label->text = text;
  if (auto* button = gameObject().GetComponent<platform::Button>()) button->text = text;
  if (auto* toggle = gameObject().GetComponent<platform::Toggle>()) toggle->text = text;
}

void LocalizedText::ChangedLanguage(const std::string&) { Refresh(); }

LocalizedText* LocalizedText::Bind(platform::GameObject& object, std::string key, std::string prefix,
                                   std::string suffix) {
  auto* text = object.AddComponent<LocalizedText>();
  text->key = std::move(key);
  text->prefix = std::move(prefix);
  text->suffix = std::move(suffix);
  // The component is added before its key is known, so the first text is written here, once all
  // three fields are set.
  text->Refresh();
  return text;
}

void LocalizedAsset::Refresh() {
  if (!target) {
    platform::Log::Warning("LocalizedAsset target is null");
    return;
  }
  auto* image = dynamic_cast<platform::Image*>(target);
  if (!image) {
    platform::Log::Warning(std::string("Could not localize this object type: ") + typeid(*target).name());
    return;
  }
  const std::string path = "Languages/Assets/" + Localization::CurrentLanguage() + "/" + name;
  // The path holds the language, as in Languages/Assets/FR/name. If no picture is found there, the
  // image keeps the one it has.
  if (platform::Resources::FindPicture(path)) image->picture = path;
}

void LocalizedAsset::ChangedLanguage(const std::string&) { Refresh(); }

}  // namespace bb
