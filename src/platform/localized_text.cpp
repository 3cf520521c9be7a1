/*
 * Two components that follow the current language: one writes a looked-up text into the text
 * widgets on its own object, the other points an image at the language's picture. Both do their
 * work in Refresh, which start-up and language switches share, so it can run repeatedly.
 */
#include "platform/localized_text.h"

#include <typeinfo>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"
#include "platform/localization.h"

namespace bb::platform {

void LocalizedText::Refresh() {
  if (key.empty()) return;
  const std::string text = prefix + Localization::Get(key) + suffix;
  if (auto* label = gameObject().GetComponent<Label>()) label->text = text;
  if (auto* button = gameObject().GetComponent<Button>()) button->text = text;
  if (auto* toggle = gameObject().GetComponent<Toggle>()) toggle->text = text;
}

void LocalizedText::ChangedLanguage(const std::string&) { Refresh(); }

LocalizedText* LocalizedText::Bind(GameObject& object, std::string key, std::string prefix,
                                   std::string suffix) {
  auto* text = object.AddComponent<LocalizedText>();
  text->key = std::move(key);
  text->prefix = std::move(prefix);
  text->suffix = std::move(suffix);
  // Needed here because the key is set after the component is added; a Refresh before that sees an
  // empty key and does nothing.
  text->Refresh();
  return text;
}

void LocalizedAsset::Refresh() {
  if (!target) {
    Log::Warning("LocalizedAsset target is null");
    return;
  }
  auto* image = dynamic_cast<Image*>(target);
  if (!image) {
    Log::Warning(std::string("Could not localize this object type: ") + typeid(*target).name());
    return;
  }
  const std::string path = "Languages/Assets/" + Localization::CurrentLanguage() + "/" + name;
  // Without a picture for this language the image keeps the one it has.
  if (Resources::FindPicture(path)) image->picture = path;
}

void LocalizedAsset::ChangedLanguage(const std::string&) { Refresh(); }

}  // namespace bb::platform
