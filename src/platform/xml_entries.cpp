/*
 * Checks the size, encoding and markup of an XML document, parses it with pugixml and copies each
 * element of the wanted name into a key and a text. ReadXmlEntries runs the cheap checks on the
 * raw text first, then parses, gathers the matching nodes and builds the entries. The nodes belong
 * to the local document, so their contents are copied into strings before it goes away.
 */
#include "platform/xml_entries.h"

#include <pugixml.hpp>

#include "platform/xml_record.h"

namespace bb::platform {
namespace {

bool Refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so 3 bytes. A stray
    // continuation byte gives 0 and is refused, as are a NUL and a sequence cut off by the end of
    // the text.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || c == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

// Runs only after CollectEntries has bounded the depth.
void AppendText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      AppendText(child, out);
    }
  }
}

// Document order; an entry inside an entry counts too.
// False when elements nest deeper than the record reader allows.
bool CollectEntries(pugi::xml_node node, std::string_view name, std::vector<pugi::xml_node>& out, int depth = 0) {
  // The root's children are read at depth 1, so an element at level kXmlMaxDepth passes and one a
  // level deeper fails.
  if (depth > kXmlMaxDepth) return false;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (name == child.name()) out.push_back(child);
    if (!CollectEntries(child, name, out, depth + 1)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<XmlEntry>> ReadXmlEntries(std::string_view text, std::string_view elementName,
                                                    std::string* error) {
  if (text.size() > kXmlMaxBytes) return Refuse(error, "the document is larger than 16 MiB"), std::nullopt;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!ValidUtf8(text)) return Refuse(error, "the document is not valid UTF-8"), std::nullopt;
  // A plain search over the whole text, so these words are refused inside a comment or CDATA
  // section too.
  if (text.find("<!DOCTYPE") != std::string_view::npos || text.find("<!ENTITY") != std::string_view::npos) {
    return Refuse(error, "a DTD is not allowed"), std::nullopt;
  }
  pugi::xml_document doc;
  // No parse_escapes: entity references stay in the text as written.
  const pugi::xml_parse_result result = doc.load_buffer(
      text.data(), text.size(), pugi::parse_eol | pugi::parse_cdata | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!result) return Refuse(error, result.description()), std::nullopt;
  std::vector<pugi::xml_node> nodes;
  if (!CollectEntries(doc, elementName, nodes)) {
    return Refuse(error, "elements are nested deeper than " + std::to_string(kXmlMaxDepth) + " levels"), std::nullopt;
  }
  // No match gives an empty list, not nullopt, and entries that share a key are all kept.
  std::vector<XmlEntry> entries;
  entries.reserve(nodes.size());
  for (pugi::xml_node node : nodes) {
    XmlEntry entry;
    if (pugi::xml_attribute first = node.first_attribute()) entry.key = first.value();
    AppendText(node, entry.text);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace bb::platform
