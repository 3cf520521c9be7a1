#pragma once
// XML documents of records (level documents, replays, track descriptions, the
// ability list, score tables): one reader and one writer for every record
// declared with BB_RECORD (record.h), in the one form all the game's files share.
//
//   struct PositionStamp {
//     std::string id;
//     float x = 0;
//     BB_RECORD(PositionStamp, id, x)
//   };
//   struct ActionSnapshot {
//     float playerX = 0;
//     std::vector<PositionStamp> positions;
//     BB_RECORD(ActionSnapshot, playerX, positions)
//   };
//
//   std::string text = WriteXml(snapshot);
//   XmlError error;
//   std::optional<ActionSnapshot> back = ReadXml<ActionSnapshot>(text, &error);
//   if (!back) Log::Error(error.Message());          // "line 4: ..."
//
// Field kinds: std::string, bool, int, float, enums declared with BB_ENUM,
// records, std::vector of any of these, and std::optional of any of these.
//
// Writing: `<?xml version="1.0" encoding="utf-16"?>`, the root named after the
// record with the xsi and xsd namespace declarations, one element per line,
// two blanks per level, "\n" between lines and none at the end. Every field is
// written in declaration order, defaults too; an empty string or list is
// `<name />`; an empty std::optional is left out. A list holds one element per
// item, named after the item's record or enum, or "int", "float", "boolean",
// "string". Text escapes & < > and writes CR as &#xD; (LF stays as it is).
// Floats take the shortest form that reads back to the same value (0.1, 130,
// 1E-05, 1.5E+20, NaN, INF, -INF); bools "true"/"false"; enums by value name.
//
// Reading takes hostile input: at most 16 MiB, elements nested at most 256
// deep (checked before any tree is built), no DTD, valid UTF-8 only, an
// optional byte-order mark, the declared encoding ignored. Children may come in
// any order; unknown ones are skipped, missing ones keep the record's defaults;
// CR LF and a lone CR in text read as LF. Any fault (malformed document, wrong
// root, a value that does not parse as its field's type) gives no record and an
// XmlError with the line and the reason.

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"

namespace pugi {
struct xml_node_struct;
}

namespace bb::platform {

inline constexpr std::size_t kXmlMaxBytes = 16u * 1024u * 1024u;
inline constexpr int kXmlMaxDepth = 256;

struct XmlError {
  int line = 0;  // 1-based; 0 when the document as a whole is refused (size, unreadable file)
  std::string reason;
  // "line 3: reason", or the reason alone without a line.
  std::string Message() const;
};

// The value forms, shared with anything else that stores numbers as text.
std::string FormatXmlFloat(float value);
std::optional<float> ParseXmlFloat(std::string_view text);
std::optional<int> ParseXmlInt(std::string_view text);
std::optional<bool> ParseXmlBool(std::string_view text);

namespace xml_detail {

// Builds the text of a document in the game's layout.
class Writer {
 public:
  Writer();
  void OpenRoot(std::string_view name);
  void Open(std::string_view name);
  void Close(std::string_view name);
  void TextElement(std::string_view name, std::string_view text);
  std::string Finish() { return std::move(out_); }

 private:
  void NewLine();
  std::string out_;
  int depth_ = 0;
  bool openTagPending_ = false;
};

class Document;

// A parsed element, valid while its Document lives.
class Element {
 public:
  Element() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string_view Name() const;
  Element FirstChild() const;  // elements only
  Element Next() const;
  // The element's text; an element holding elements is a read fault.
  std::string Text() const;
  int Line() const;

 private:
  friend class Document;
  Element(pugi::xml_node_struct* node, const Document* doc) : node_(node), doc_(doc) {}
  pugi::xml_node_struct* node_ = nullptr;
  const Document* doc_ = nullptr;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  // Checks and parses; false with `error` filled when the text is refused or
  // its root element is not `rootName`.
  bool Parse(std::string_view text, std::string_view rootName, XmlError& error);
  Element Root() const;
  int LineAt(std::ptrdiff_t offset) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Thrown inside the reader only; ReadXml turns it into an XmlError.
struct ReadFault {
  XmlError error;
};
[[noreturn]] void Fail(const Element& element, std::string reason);
[[noreturn]] void FailValue(const Element& element, std::string_view type, std::string_view text);

template <class T>
constexpr std::string_view ItemName() {
  if constexpr (Record<T>) {
    return T::RecordName();
  } else if constexpr (NamedEnum<T>) {
    return EnumNames(T{}).typeName;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_same_v<T, int>) {
    return "int";
  } else if constexpr (std::is_same_v<T, float>) {
    return "float";
  } else {
    static_assert(sizeof(T) == 0, "lists hold records, enums, strings, bools, ints or floats");
  }
}

template <Record T>
void WriteFields(Writer& w, const T& record);

template <class T>
void WriteValue(Writer& w, std::string_view name, const T& value) {
  if constexpr (IsOptional<T>::value) {
    if (value) WriteValue(w, name, *value);
  } else if constexpr (IsVector<T>::value) {
    static_assert(!IsOptional<typename T::value_type>::value && !IsVector<typename T::value_type>::value,
                  "list items cannot be optional or lists");
    w.Open(name);
    for (const auto& item : value) WriteValue(w, ItemName<typename T::value_type>(), item);
    w.Close(name);
  } else if constexpr (Record<T>) {
    w.Open(name);
    WriteFields(w, value);
    w.Close(name);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.TextElement(name, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.TextElement(name, value ? "true" : "false");
  } else if constexpr (std::is_same_v<T, int>) {
    w.TextElement(name, std::to_string(value));
  } else if constexpr (std::is_same_v<T, float>) {
    w.TextElement(name, FormatXmlFloat(value));
  } else if constexpr (NamedEnum<T>) {
    const std::string_view text = EnumName(value);
    // A value outside the declared names is written as its number, which the
    // reader refuses: the fault shows up instead of turning into another value.
    w.TextElement(name, text.empty() ? std::to_string(static_cast<long long>(value)) : std::string(text));
  } else {
    static_assert(!std::is_enum_v<T>, "declare the enum's value names with BB_ENUM");
    static_assert(sizeof(T) == 0, "a field is a std::string, bool, int, float, BB_ENUM enum or BB_RECORD record, "
                                  "or a std::vector or std::optional of one");
  }
}

template <Record T>
void WriteFields(Writer& w, const T& record) {
  ForEachField<T>([&](const auto& field) { WriteValue(w, field.name, record.*field.member); });
}

template <Record T>
void ReadFields(const Element& element, T& record);

template <class T>
void ReadValue(const Element& e, T& value) {
  if constexpr (IsOptional<T>::value) {
    typename T::value_type inner{};
    ReadValue(e, inner);
    value = std::move(inner);
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    value.clear();
    for (Element child = e.FirstChild(); child; child = child.Next()) {
      if (child.Name() != ItemName<Item>()) continue;
      Item item{};
      ReadValue(child, item);
      value.push_back(std::move(item));
    }
  } else if constexpr (Record<T>) {
    ReadFields(e, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = e.Text();
  } else if constexpr (std::is_same_v<T, bool>) {
    const std::string text = e.Text();
    const auto parsed = ParseXmlBool(text);
    if (!parsed) FailValue(e, "boolean", text);
    value = *parsed;
  } else if constexpr (std::is_same_v<T, int>) {
    const std::string text = e.Text();
    const auto parsed = ParseXmlInt(text);
    if (!parsed) FailValue(e, "int", text);
    value = *parsed;
  } else if constexpr (std::is_same_v<T, float>) {
    const std::string text = e.Text();
    const auto parsed = ParseXmlFloat(text);
    if (!parsed) FailValue(e, "float", text);
    if (!std::isfinite(*parsed)) Fail(e, "'" + text + "' is not a finite number");
    value = *parsed;
  } else if constexpr (NamedEnum<T>) {
    const std::string text = e.Text();
    const auto parsed = EnumFromName<T>(text);
    if (!parsed) FailValue(e, EnumNames(T{}).typeName, text);
    value = *parsed;
  } else {
    static_assert(!std::is_enum_v<T>, "declare the enum's value names with BB_ENUM");
    static_assert(sizeof(T) == 0, "a field is a std::string, bool, int, float, BB_ENUM enum or BB_RECORD record, "
                                  "or a std::vector or std::optional of one");
  }
}

template <Record T>
void ReadFields(const Element& element, T& record) {
  for (Element child = element.FirstChild(); child; child = child.Next()) {
    const std::string_view name = child.Name();
    bool matched = false;
    ForEachField<T>([&](const auto& field) {
      if (!matched && field.name == name) {
        matched = true;
        ReadValue(child, record.*field.member);
      }
    });
  }
  CheckRanges(record, [&](std::string_view name, const RangeFault& fault) {
    Element at = element;
    for (Element child = element.FirstChild(); child; child = child.Next())
      if (child.Name() == name) at = child;
    // A list's item: the item's own line.
    std::size_t index = 0;
    for (Element item = at.FirstChild(); item && fault.item != RangeFault{}.item; item = item.Next(), ++index) {
      if (index == fault.item) {
        at = item;
        break;
      }
    }
    Fail(at, fault.message);
  });
}

// Reads the file's text, refusing oversized files before reading them.
bool ReadDocumentFile(const std::filesystem::path& path, std::string& text, XmlError& error);
bool WriteDocumentFile(const std::filesystem::path& path, const std::string& text, std::string* error);

template <class Fill>
bool ReadDocument(std::string_view text, std::string_view rootName, XmlError* error, Fill&& fill) {
  XmlError local;
  XmlError& err = error ? *error : local;
  Document doc;
  if (!doc.Parse(text, rootName, err)) return false;
  try {
    fill(doc.Root());
  } catch (const ReadFault& fault) {
    err = fault.error;
    return false;
  }
  return true;
}

}  // namespace xml_detail

template <Record T>
std::string WriteXml(const T& record) {
  static_assert(CheckRecord<T>());
  xml_detail::Writer w;
  w.OpenRoot(T::RecordName());
  xml_detail::WriteFields(w, record);
  w.Close(T::RecordName());
  return w.Finish();
}

template <Record T>
std::optional<T> ReadXml(std::string_view text, XmlError* error = nullptr) {
  static_assert(CheckRecord<T>());
  T record{};
  if (!xml_detail::ReadDocument(text, T::RecordName(), error,
                                [&](const xml_detail::Element& root) { xml_detail::ReadFields(root, record); })) {
    return std::nullopt;
  }
  return record;
}

// A document whose root is itself a list of records, e.g. the local score
// table: root `rootName`, one child element per item.
template <Record T>
std::string WriteXmlList(std::string_view rootName, const std::vector<T>& items) {
  static_assert(CheckRecord<T>());
  xml_detail::Writer w;
  w.OpenRoot(rootName);
  for (const T& item : items) xml_detail::WriteValue(w, T::RecordName(), item);
  w.Close(rootName);
  return w.Finish();
}

template <Record T>
std::optional<std::vector<T>> ReadXmlList(std::string_view text, std::string_view rootName,
                                          XmlError* error = nullptr) {
  static_assert(CheckRecord<T>());
  std::vector<T> items;
  if (!xml_detail::ReadDocument(text, rootName, error,
                                [&](const xml_detail::Element& root) { xml_detail::ReadValue(root, items); })) {
    return std::nullopt;
  }
  return items;
}

// Files: written atomically (files.h); read with the size limit applied first.
template <Record T>
std::optional<T> ReadXmlFile(const std::filesystem::path& path, XmlError* error = nullptr) {
  XmlError local;
  std::string text;
  if (!xml_detail::ReadDocumentFile(path, text, error ? *error : local)) return std::nullopt;
  return ReadXml<T>(text, error);
}

template <Record T>
bool WriteXmlFile(const std::filesystem::path& path, const T& record, std::string* error = nullptr) {
  return xml_detail::WriteDocumentFile(path, WriteXml(record), error);
}

}  // namespace bb::platform
