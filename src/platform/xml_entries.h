#pragma once
// The elements of one name anywhere in an XML document, each as the value of
// its first attribute and its text exactly as written (entities left as they
// stand, so the caller decides how to decode them). Language files use it.
// Takes the same hostile-input limits as the record reader: at most 16 MiB,
// no DTD, valid UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::platform {

struct XmlEntry {
  std::string key;   // first attribute's value; empty when the element has none
  std::string text;  // the element's text content, undecoded
};

// Nothing, with the reason in `error`, when the document does not parse.
std::optional<std::vector<XmlEntry>> ReadXmlEntries(std::string_view text, std::string_view elementName,
                                                    std::string* error = nullptr);

}  // namespace bb::platform
